// The tokenizer beside its floors: tokenizing a megabyte of script-like
// source against a plain std::strpbrk split of the same text, and the keyword
// table's MatchSymbol against a std::unordered_map lookup of the same words.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/system/cparser.h"
#include "src/system/parser_keywords.h"

namespace {

// About 1 MB of source in the shape of the game's scripts.
const std::string& ScriptSource() {
  // Built once, so the tokenizer and the plain split work on the same bytes.
  static const std::string source = [] {
    std::string text;
    // The size is tested only between items, so the text ends with a complete class, slightly past
    // 1 MB.
    for (int i = 0; text.size() < (1u << 20); ++i) {
      const std::string n = std::to_string(i);
      text += "// Item " + n + " and its behaviour\n";
      text += "class Item" + n + " extends ItemBase\n{\n";
      text += "\tprotected float m_Weight" + n + " = " + n + ".25;\n";
      // The digits are decimal but still read as a hexadecimal literal: item 4095 gives 0x4095.
      text += "\tstatic const int MAX_STACK = 0x" + std::to_string(i % 4096) + ";\n";
      text += "\toverride void OnUpdate(float delta)\n\t{\n";
      text += "\t\tif (m_Weight" + n + " >= 1.5e-3 && delta != 0) m_Weight" + n + " -= delta;\n";
      text += "\t\tPrint(\"update " + n + "\\n\");\n";
      text += "\t\tfor (int k = 0; k < MAX_STACK; k++) { Count(k << 2); }\n";
      text += "\t}\n};\n";
    }
    return text;
  }();
  return source;
}

void BM_TokenizeScript(benchmark::State& state) {
  const std::string& source = ScriptSource();
  zrn::CParser parser;
  for (auto _ : state) {
    // One parser serves all iterations and is reset before each, so its construction is not timed.
    parser.Reset();
    parser.AddSource(nullptr, source.data(), static_cast<uint32_t>(source.size()));
    benchmark::DoNotOptimize(parser.TokenCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  // Every iteration tokenizes the same source, so the count left by the last one describes them
  // all.
  state.counters["tokens"] = static_cast<double>(parser.TokenCount());
}
BENCHMARK(BM_TokenizeScript);

// The floor: cutting the text at delimiters, without types, symbols,
// comments or line records.
void BM_StrpbrkSplit(benchmark::State& state) {
  const std::string& source = ScriptSource();
  static const char kDelimiters[] = " \t\r\n;,(){}[]<>=!&|+-*/\".";
  for (auto _ : state) {
    size_t pieces = 0;
    const char* p = source.c_str();
    while (const char* const cut = std::strpbrk(p, kDelimiters)) {
      // Text before the delimiter counts as a piece and so does the delimiter, while adjacent
      // delimiters count one each: "a = b;" gives 2 + 1 + 1 + 2 = 6. Nothing is lost after the
      // last cut, because the source ends in a newline.
      pieces += cut != p ? 2 : 1;
      p = cut + 1;
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_StrpbrkSplit);

// Keywords, operators and identifiers in the proportions of script text.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list;
    // Walking the enumeration by number relies on its values running from 0 up to kCount without
    // gaps.
    for (int i = 0; i < static_cast<int>(zrn::Keyword::kCount); ++i) {
      list.emplace_back(zrn::KeywordText(static_cast<zrn::Keyword>(i)));
    }
    // Identifiers make the lookups see more than keywords; "classic" and "format" even begin like
    // the shorter words "class" and "for".
    for (const char* word : {"m_Weight", "delta", "OnUpdate", "ItemBase", "Print", "count",
                             "player", "inventory", "classic", "format"}) {
      list.emplace_back(word);
    }
    return list;
  }();
  return words;
}

void BM_MatchSymbol(benchmark::State& state) {
  const std::vector<std::string>& words = Words();
  for (auto _ : state) {
    for (const std::string& word : words) {
      uint32_t length = 0;
      benchmark::DoNotOptimize(zrn::MatchSymbol(word.data(), word.data() + word.size(), length));
    }
  }
  // An item is one word, so the rate compares directly with the map benchmark, which walks the
  // same list.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_MatchSymbol);

void BM_UnorderedMapKeywordLookup(benchmark::State& state) {
  const std::vector<std::string>& words = Words();
  // The keys are views that do not own their characters, so the keyword texts must outlive the
  // map. Filling it happens before timing.
  std::unordered_map<std::string_view, const char*> keywords;
  for (int i = 0; i < static_cast<int>(zrn::Keyword::kCount); ++i) {
    const char* const text = zrn::KeywordText(static_cast<zrn::Keyword>(i));
    keywords.emplace(text, text);
  }
  for (auto _ : state) {
    for (const std::string& word : words) {
      // The string converts to a view without copying, so the lookup pays for hashing and
      // comparing but not for an allocation.
      const auto found = keywords.find(word);
      benchmark::DoNotOptimize(found != keywords.end() ? found->second : nullptr);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_UnorderedMapKeywordLookup);

}  // namespace
