// Benchmarks of the lexers (run by bench/lexers, which prepares the corpus):
//
//   lexer_bench [benchmark flags] CORPUS.tsv
//
// CORPUS.tsv holds one line per language: the lexer's name, a tab, a file.
// Lex/NAME lexes that file from memory as the engine runs (JIT switched on
// once a rule has been tried 100 times), LexJit/NAME with JIT from the start;
// Prepare/* measure the ways of making the Python lexer's first
// state ready: compiling each rule's pattern on first use (what the engine
// does), decoding patterns serialised at build time, one alternation of all
// rules with (*MARK), and JIT-compiling the patterns.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/runtime.h"
#include "syntax/lexer.h"
#include "syntax/tokenise.h"

namespace murvex::syntax {
namespace {

const Lexer* Named(std::string_view name) {
  for (const Lexer& l : ShippedLexers()) {
    if (LexerName(l) == name) return &l;
  }
  return nullptr;
}

void Lex(benchmark::State& state, const Lexer* lexer, const std::string* text, bool jit) {
  LexerRuntime::SetJit(jit);
  LexerRuntime::Forget(lexer->def);  // prepared again, with or without JIT
  size_t tokens = 0;
  for (auto _ : state) {
    auto stream = Tokenise(*lexer, TextSource::FromString(*text));
    Token t;
    while (stream.value()->Next(t)) ++tokens;
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
  LexerRuntime::SetJit(false);
}

// The patterns of the Python lexer's root state.
std::vector<std::pair<std::string, uint32_t>> RootPatterns() {
  std::vector<std::pair<std::string, uint32_t>> out;
  const LexerDef* def = Named("Python")->def;
  const StateDef& st = def->states[def->root_state];
  for (size_t r = 0; r < st.rules_count; ++r) {
    const RuleDef& rule = def->rules[st.rules_first + r];
    out.emplace_back(std::string(def->strings + rule.pattern, rule.pattern_len), rule.options);
  }
  return out;
}

void PrepareFirstUse(benchmark::State& state) {
  const auto patterns = RootPatterns();
  for (auto _ : state) {
    for (const auto& [p, o] : patterns) pcre2_code_free(CompilePattern(p, o).value());
  }
  state.counters["patterns"] = static_cast<double>(patterns.size());
}

void PrepareSerialised(benchmark::State& state) {
  const auto patterns = RootPatterns();
  std::vector<pcre2_code*> codes;
  for (const auto& [p, o] : patterns) codes.push_back(CompilePattern(p, o).value());
  uint8_t* bytes = nullptr;
  PCRE2_SIZE size = 0;
  pcre2_serialize_encode(const_cast<const pcre2_code**>(codes.data()),
                         static_cast<int32_t>(codes.size()), &bytes, &size, nullptr);
  std::vector<pcre2_code*> decoded(codes.size());
  for (auto _ : state) {
    pcre2_serialize_decode(decoded.data(), static_cast<int32_t>(decoded.size()), bytes, nullptr);
    for (pcre2_code* c : decoded) pcre2_code_free(c);
  }
  state.counters["bytes"] = static_cast<double>(size);
  pcre2_serialize_free(bytes);
  for (pcre2_code* c : codes) pcre2_code_free(c);
}

void PrepareAlternation(benchmark::State& state) {
  // Each rule a branch with its own options, marked with its index. (The
  // rules of this state have no back-references, which an alternation would
  // have to renumber.)
  const auto patterns = RootPatterns();
  std::string alt;
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i) alt += '|';
    std::string flags;
    if (patterns[i].second & kRuleCaseless) flags += 'i';
    if (patterns[i].second & kRuleMultiline) flags += 'm';
    if (patterns[i].second & kRuleDotAll) flags += 's';
    alt += "(?" + flags + ":" + patterns[i].first + ")(*MARK:" + std::to_string(i) + ")";
  }
  for (auto _ : state) {
    Result<pcre2_code*> re = CompilePattern(alt, 0);
    if (!re.ok()) {
      state.SkipWithError(re.message().c_str());
      break;
    }
    pcre2_code_free(re.value());
  }
}

void PrepareJit(benchmark::State& state) {
  const auto patterns = RootPatterns();
  for (auto _ : state) {
    for (const auto& [p, o] : patterns) {
      pcre2_code* re = CompilePattern(p, o).value();
      pcre2_jit_compile(re, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
      pcre2_code_free(re);
    }
  }
}

}  // namespace
}  // namespace murvex::syntax

int main(int argc, char** argv) {
  using namespace murvex::syntax;
  benchmark::Initialize(&argc, argv);
  static std::vector<std::unique_ptr<std::string>> texts;
  if (argc == 2) {
    std::ifstream tsv(argv[1]);
    std::string line;
    while (std::getline(tsv, line)) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string name = line.substr(0, tab);
      const Lexer* lexer = Named(name);
      std::ifstream f(line.substr(tab + 1), std::ios::binary);
      if (lexer == nullptr || !f) continue;
      std::stringstream ss;
      ss << f.rdbuf();
      texts.push_back(std::make_unique<std::string>(ss.str()));
      const std::string* text = texts.back().get();
      benchmark::RegisterBenchmark(("Lex/" + name).c_str(), Lex, lexer, text, false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("LexJit/" + name).c_str(), Lex, lexer, text, true)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("Prepare/first-use", PrepareFirstUse)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Prepare/serialised", PrepareSerialised)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Prepare/alternation", PrepareAlternation)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Prepare/jit", PrepareJit)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
