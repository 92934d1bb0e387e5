// "Sort" of 100,000 ints and of 100,000 strings beside std::sort on the same
// data (the strings by the same case-folding comparison), and
// "ParseStringEx" taking a 1 MB generated text apart one token per call,
// beside the scan alone that finds the same tokens without shortening the
// text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "src/script/natives/core_natives.h"
#include "src/script/natives/string_tokenizers.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

// Times the script sort and the tokenizer against reference loops that work on identical input.
// Ints, Words and Text each build their data once in a function-local static, from a fixed seed or
// a fixed table of lines, so paired benchmarks get the same values on every run. The sort
// benchmarks copy the unsorted data into a work vector inside the timed loop, so both sides of a
// pair carry the same copying cost. The two token benchmarks walk the whole of Text in each pass
// and report tokens and bytes.
constexpr int kSortedElements = 100000;
constexpr size_t kTextBytes = 1 << 20;

const std::vector<int32_t>& Ints() {
  static const std::vector<int32_t> ints = [] {
    std::mt19937 random(7);
    std::vector<int32_t> made(kSortedElements);
    // The cast keeps all 32 random bits, so the data holds negative as well as positive ints.
    for (int32_t& value : made) value = static_cast<int32_t>(random());
    return made;
  }();
  return ints;
}

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::mt19937 random(11);
    std::vector<std::string> made(kSortedElements);
    for (std::string& word : made) {
      // The remainder is 0 to 11, so words have 4 to 15 letters.
      const size_t length = 4 + random() % 12;
      for (size_t n = 0; n < length; ++n) {
        const char letter = static_cast<char>('a' + random() % 26);
        // About one letter in three is made upper case by subtracting 32, such as 'q' (113) to 'Q'
        // (81), so the comparison has to fold case.
        word.push_back(random() % 3 == 0 ? static_cast<char>(letter - 32) : letter);
      }
    }
    return made;
  }();
  return words;
}

// The pointers borrow from the static strings of Words, which stay unchanged until the program
// exits. Sorting therefore moves pointers only, not text.
std::vector<const char*> WordPointers() {
  std::vector<const char*> pointers;
  for (const std::string& word : Words()) pointers.push_back(word.c_str());
  return pointers;
}

void SortIntsNative(benchmark::State& state) {
  std::vector<int32_t> work;
  for (auto _ : state) {
    // Restores the unsorted order. Without it every pass after the first would sort data that is
    // already sorted.
    work = Ints();
    core_natives::SortElements(work.data(), kKindInt, kSortedElements);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kSortedElements);
}
BENCHMARK(SortIntsNative)->Unit(benchmark::kMillisecond);

void SortIntsStd(benchmark::State& state) {
  std::vector<int32_t> work;
  for (auto _ : state) {
    work = Ints();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kSortedElements);
}
BENCHMARK(SortIntsStd)->Unit(benchmark::kMillisecond);

void SortStringsNative(benchmark::State& state) {
  const std::vector<const char*> original = WordPointers();
  std::vector<const char*> work;
  for (auto _ : state) {
    work = original;
    core_natives::SortElements(work.data(), kKindString, kSortedElements);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kSortedElements);
}
BENCHMARK(SortStringsNative)->Unit(benchmark::kMillisecond);

void SortStringsStd(benchmark::State& state) {
  const std::vector<const char*> original = WordPointers();
  std::vector<const char*> work;
  for (auto _ : state) {
    work = original;
    // The test must be a strict "less than": two words that differ only in case give 0 and count
    // as equivalent. Accepting 0 would break the ordering std::sort requires.
    std::sort(work.begin(), work.end(),
              [](const char* a, const char* b) { return StrICmp(a, b) < 0; });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kSortedElements);
}
BENCHMARK(SortStringsStd)->Unit(benchmark::kMillisecond);

// Script-like lines: assignments, calls, literals and comments.
const std::string& Text() {
  static const std::string text = [] {
    static const char* const kLines[] = {
        "int count = 42;\n",
        "float ratio = -0.125 * count;\n",
        "Print(\"value\", count, ratio); // report\n",
        "if (count >= 10 && ratio < 0) /* rare */ count -= 1;\n",
        "name = \"a longer quoted string\";\n",
    };
    std::string made;
    // Whole lines are added until the size reaches at least 1,048,576 bytes, then the resize cuts
    // the excess. The text is exactly kTextBytes long, as the byte rate assumes, but may end
    // inside a line.
    for (size_t n = 0; made.size() < kTextBytes; ++n) made += kLines[n % 5];
    made.resize(kTextBytes);
    return made;
  }();
  return text;
}

void ParseStringExWhole(benchmark::State& state) {
  SetLogsSilenced(true);
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  int64_t tokens = 0;
  for (auto _ : state) {
    // The parse consumes its input, so each pass assigns the full text again before the loop runs
    // until a call returns 0.
    const char* input = context.EmptyString();
    const char* token = context.EmptyString();
    context.AssignString(Text().c_str(), &input, true);
    while (core_natives::ParseStringEx(context, &input, &token) != 0) ++tokens;
    // Both strings are released in each pass, because the next pass starts new variables and would
    // lose these.
    context.FreeString(input);
    context.FreeString(token);
  }
  // The token count already sums over all passes, so it is not multiplied by the iterations as the
  // bytes are.
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(ParseStringExWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

void ScanTokensOnly(benchmark::State& state) {
  int64_t tokens = 0;
  for (auto _ : state) {
    // Only this view shrinks during the scan; the shared text stays whole for the next pass.
    std::string_view rest = Text();
    for (;;) {
      const core_natives::ScannedToken next = core_natives::ScanNextToken(rest);
      // Tested before remove_prefix, so the offset is used only when a token was found.
      if (next.type == core_natives::kStringTokenNone) break;
      benchmark::DoNotOptimize(next.text.data());
      rest.remove_prefix(next.rest);
      ++tokens;
    }
  }
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(ScanTokensOnly)->Unit(benchmark::kMillisecond);

}  // namespace
