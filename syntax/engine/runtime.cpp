#include "syntax/engine/runtime.h"

#include <algorithm>
#include <unordered_map>

#include "syntax/lexers/retype_words.h"
#include "syntax/tables/serialised.h"
#include "syntax/token.h"

namespace murvex::syntax {

uint32_t EngineCompileOptions() {
  // UTF with Unicode properties for \w, \d, \b as Python's str patterns have
  // them. Subjects are checked by the machine, which matches only within
  // valid stretches of the text: PCRE2's own tolerance of invalid UTF-8
  // scans the whole subject on every match.
  // Every match is anchored at the machine's position; said at compile time
  // rather than per match, where JIT-compiled code would not take it.
  // PCRE2's start-of-match optimisations are off: for an anchored match
  // they cost more than they save, scanning ahead of the position for a
  // code unit that the pattern needs later (JIT-compiled code far ahead,
  // tens of kilobytes on every failing try).
  return PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED | PCRE2_NO_START_OPTIMIZE;
}

uint32_t PcreOptions(uint32_t o) {
  uint32_t p = 0;
  if (o & kRuleCaseless) p |= PCRE2_CASELESS;
  if (o & kRuleMultiline) p |= PCRE2_MULTILINE;
  if (o & kRuleDotAll) p |= PCRE2_DOTALL;
  if (o & kRuleExtended) p |= PCRE2_EXTENDED;
  return p;
}

Result<pcre2_code*> CompilePattern(std::string_view pattern, uint32_t rule_options) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    EngineCompileOptions() | PcreOptions(rule_options), &code, &offset, nullptr);
  if (re == nullptr) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(code, buf, sizeof buf);
    return Error{std::string(reinterpret_cast<const char*>(buf)) + " at offset " +
                 std::to_string(offset)};
  }
  return re;
}

LexerRuntime::LexerRuntime(const LexerDef* def)
    : def_(def),
      states_(def->states_count),
      words_(def->retypes_count),
      rule_words_(def->states_count),
      maps_(def->states_count, nullptr),
      candidates_(def->states_count),
      heat_(def->states_count) {}

LexerRuntime::~LexerRuntime() {
  for (auto& s : states_) {
    if (!s) continue;
    for (pcre2_code* re : *s) pcre2_code_free(re);
  }
}

namespace {
using Runtimes = std::unordered_map<const LexerDef*, std::unique_ptr<LexerRuntime>>;
bool jit = false;

Runtimes& AllRuntimes() {
  // Built on first use: a run that lexes nothing pays nothing.
  static auto* runtimes = new Runtimes;
  return *runtimes;
}
}  // namespace

// Bounds that keep any input from running away.
constexpr uint32_t kMatchLimit = 2'000'000;
constexpr uint32_t kDepthLimit = 20'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

pcre2_match_context* MatchContext() {
  static pcre2_match_context* ctx = [] {
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(c, kMatchLimit);
    pcre2_set_depth_limit(c, kDepthLimit);
    pcre2_set_heap_limit(c, kHeapLimitKiB);
    return c;
  }();
  return ctx;
}

pcre2_match_context* FirstTryContext() {
  // The interpreter's frames start at 20 KiB and double when full.
  static pcre2_match_context* ctx = [] {
    pcre2_match_context* c = pcre2_match_context_copy(MatchContext());
    pcre2_set_heap_limit(c, 20);
    return c;
  }();
  return ctx;
}

namespace {
// Deep recursions of JIT-compiled patterns need more than the default
// 32 KiB of stack, and a long token matched by a repeated group (a string
// of a hundred kilobytes) needs stack in proportion to its length: the
// stack starts at 4 MiB and grows when a match runs out of it (GrowJitStack).
// Only the pages a match touches are ever mapped.
constexpr size_t kJitStackStart = 4 * 1024 * 1024;
pcre2_jit_stack* jit_stack = nullptr;
size_t jit_stack_size = 0;

void AssignJitStack() {
  if (jit_stack != nullptr) return;
  jit_stack = pcre2_jit_stack_create(32 * 1024, kJitStackStart, nullptr);
  jit_stack_size = kJitStackStart;
  pcre2_jit_stack_assign(MatchContext(), nullptr, jit_stack);
}
}  // namespace

bool GrowJitStack(size_t len) {
  AssignJitStack();
  const size_t allowed = std::max(kJitStackStart, std::min(kJitStackPerByte * len, kJitStackMost));
  if (jit_stack_size >= allowed) return false;
  const size_t size = std::min(allowed, 2 * jit_stack_size);
  pcre2_jit_stack* grown = pcre2_jit_stack_create(32 * 1024, size, nullptr);
  if (grown == nullptr) return false;
  pcre2_jit_stack_assign(MatchContext(), nullptr, grown);
  pcre2_jit_stack_free(jit_stack);
  jit_stack = grown;
  jit_stack_size = size;
  return true;
}

void LexerRuntime::MakeHot(size_t s, size_t r, bool partial) {
  AssignJitStack();
  pcre2_jit_compile((*states_[s])[r], partial ? PCRE2_JIT_PARTIAL_HARD : PCRE2_JIT_COMPLETE);
}

void LexerRuntime::SetJit(bool on) {
  if (on && !jit) {
    AssignJitStack();
    for (auto& [def, rt] : AllRuntimes()) {
      for (auto& state : rt->states_) {
        if (!state) continue;
        for (pcre2_code* re : *state) {
          pcre2_jit_compile(re, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
        }
      }
    }
  }
  jit = on;
}
bool LexerRuntime::Jit() { return jit; }

void LexerRuntime::Forget(const LexerDef* def) { AllRuntimes().erase(def); }

LexerRuntime& LexerRuntime::For(const LexerDef* def) {
  auto& slot = AllRuntimes()[def];
  if (!slot) slot = std::make_unique<LexerRuntime>(def);
  return *slot;
}

bool LexerRuntime::Decode(size_t s, std::vector<pcre2_code*>& out) {
  if (def_->index < 0) return false;
  const uint8_t* maps = nullptr;
  const std::span<const uint8_t> blob = SerialisedState(static_cast<size_t>(def_->index), s, &maps);
  const uint16_t rules = def_->states[s].rules_count;
  if (blob.empty() || pcre2_serialize_get_number_of_codes(blob.data()) != rules) return false;
  out.resize(rules);
  if (pcre2_serialize_decode(out.data(), rules, blob.data(), nullptr) != rules) {
    out.clear();
    return false;
  }
  if (jit) {
    for (pcre2_code* re : out) pcre2_jit_compile(re, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
  }
  maps_[s] = maps;
  return true;
}

size_t LexerRuntime::MakeCandidates(size_t s, unsigned char b) {
  const size_t at = pool_.size();
  const size_t rules = states_[s]->size();
  for (size_t r = 0; r < rules; ++r) {
    const uint8_t* map = maps_[s] != nullptr ? maps_[s] + 33 * r : nullptr;
    const uint8_t kind = map != nullptr ? map[0] : kStartAnywhere;
    if (kind == kStartAnywhere || (map[1 + b / 8] & (1u << (b % 8)))) {
      pool_.push_back({static_cast<uint16_t>(r), kind == kStartLine});
    }
  }
  pool_.push_back({kEndOfCandidates, false});
  return at;
}

Result<const std::vector<pcre2_code*>*> LexerRuntime::State(size_t s) {
  if (states_[s]) return states_[s].get();
  const StateDef& st = def_->states[s];
  auto compiled = std::make_unique<std::vector<pcre2_code*>>();
  auto candidates = std::make_unique<std::array<int32_t, 256>>();
  candidates->fill(-1);
  candidates_[s] = std::move(candidates);
  if (Decode(s, *compiled)) {
    states_[s] = std::move(compiled);
    MakeHeat(s);
    return states_[s].get();
  }
  compiled->reserve(st.rules_count);
  for (size_t r = 0; r < st.rules_count; ++r) {
    const RuleDef& rule = def_->rules[st.rules_first + r];
    Result<pcre2_code*> re =
        CompilePattern({def_->strings + rule.pattern, rule.pattern_len}, rule.options);
    if (!re.ok()) {
      for (pcre2_code* c : *compiled) pcre2_code_free(c);
      return Error{"the lexer cannot be prepared: " + std::string(def_->name) + " state " +
                   std::string(def_->strings + st.name, st.name_len) + " rule " +
                   std::to_string(r + 1) + ": " + re.message()};
    }
    if (jit) pcre2_jit_compile(re.value(), PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
    compiled->push_back(re.value());
  }
  states_[s] = std::move(compiled);
  MakeHeat(s);
  return states_[s].get();
}

void LexerRuntime::MakeHeat(size_t s) {
  const std::vector<pcre2_code*>& codes = *states_[s];
  auto heat = std::make_unique<std::vector<Heat>>(codes.size());
  for (size_t r = 0; r < codes.size(); ++r) {
    size_t size = 0;
    pcre2_pattern_info(codes[r], PCRE2_INFO_SIZE, &size);
    (*heat)[r].needed =
        static_cast<uint16_t>(std::clamp<size_t>(size / kHotBytesPerTry, kHotTries, UINT16_MAX));
  }
  heat_[s] = std::move(heat);
}

const LexerRuntime::WordSet& LexerRuntime::MakeRuleWords(size_t s, size_t r) {
  auto& sets = rule_words_[s];
  if (!sets)
    sets = std::make_unique<std::vector<std::unique_ptr<WordSet>>>(def_->states[s].rules_count);
  std::unique_ptr<WordSet>& set = (*sets)[r];
  if (!set) {
    set = std::make_unique<WordSet>();
    const RuleDef& rule = def_->rules[def_->states[s].rules_first + r];
    std::string_view all(def_->strings + rule.fast, rule.fast_len);
    for (uint32_t rank = 0; !all.empty(); ++rank) {
      const size_t nl = all.find('\n');
      const std::string_view word = all.substr(0, nl);
      set->rank.emplace(word, rank);
      set->longest = std::max(set->longest, word.size());
      if (word.size() < 64) set->lengths |= uint64_t{1} << word.size();
      if (const size_t space = word.find(' '); space != std::string_view::npos) {
        set->before_space.insert(word.substr(0, space));
      }
      if (nl == std::string_view::npos) break;
      all.remove_prefix(nl + 1);
    }
  }
  return *set;
}

bool LexerRuntime::InWords(size_t r, std::string_view word) {
  const RetypeDef& rd = def_->retypes[r];
  switch (rd.match) {
    case RetypeMatch::kAny:
      return true;
    case RetypeMatch::kContains:
      return word.find(std::string_view(def_->strings + rd.words, rd.words_len - 1)) !=
             std::string_view::npos;
    default:
      break;
  }
  if (!words_[r]) {
    auto set = std::make_unique<RetypeWords>();
    std::string_view all(def_->strings + rd.words, rd.words_len);
    while (!all.empty()) {
      const size_t nl = all.find('\n');
      if (rd.match == RetypeMatch::kVim) {
        set->lines.push_back(all.substr(0, nl));
      } else {
        set->words.insert(all.substr(0, nl));
      }
      if (nl == std::string_view::npos) break;
      all.remove_prefix(nl + 1);
    }
    words_[r] = std::move(set);
  }
  switch (rd.match) {
    case RetypeMatch::kVim:
      return VimAbbreviates(words_[r]->lines, word);
    case RetypeMatch::kLower:
    case RetypeMatch::kMember:
      LowerWord(word, rd.match == RetypeMatch::kMember, folded_);
      return words_[r]->words.count(folded_) != 0;
    default:
      return words_[r]->words.count(word) != 0;
  }
}

void LexerRuntime::Retype(TokenType& t, std::string_view word, uint8_t first, uint8_t last) {
  int decided = -1;  // the layer whose row fitted
  for (uint16_t r = 0; r < def_->retypes_count; ++r) {
    const RetypeDef& rd = def_->retypes[r];
    if (rd.layer < first || rd.layer > last || rd.layer == decided) continue;
    if (rd.from != kRetypeAny && rd.from != static_cast<int32_t>(t)) continue;
    if (InWords(r, word)) {
      t = static_cast<TokenType>(rd.to);
      decided = rd.layer;
    }
  }
}

}  // namespace murvex::syntax
