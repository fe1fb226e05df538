// The lexers that Pygments' guess_lexer asks, in its order, as
// syntax/gen/guess_order.py writes them (guess_order.cpp of the build tree).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace murvex::syntax::guess {

struct GuessEntry {
  int16_t shipped;     // the shipped lexer's index; -1 for one that does not ship
  uint16_t heuristic;  // the number of its heuristic, for Analyse
};

extern const GuessEntry kGuessOrder[];
extern const size_t kGuessOrderCount;
// The class names of kGuessOrder's entries, each ended by '\n'.
extern const char kGuessClassNames[];

// Heuristic number heuristic on text: its score in [0.0, 1.0].
double Analyse(uint16_t heuristic, std::string_view text);

}  // namespace murvex::syntax::guess
