// File-name pattern matching against fnmatch, including a pattern of many
// stars that fails only at its last character.

#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <string>

#include "core/strings/text_match.h"

namespace {

const char* const kPath = "dz\\characters\\heads\\data\\male_head_01_co.paa";
// Matches kPath only if case is ignored, because of the capital PAA, and if the first star may
// span a separator, as it has to cover "characters\\heads".
const char* const kPattern = "dz\\*\\data\\*_co.PAA";

// Builds "*a" twelve times and then "b". Against a text of only "a" the stars can be placed in a
// great many ways, yet none matches, which is costly for a matcher that tries them all.
std::string ManyStarsPattern() {
  std::string pattern;
  for (int i = 0; i < 12; ++i) pattern += "*a";
  return pattern + "b";
}

void BM_WildcardMatchPath(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WildcardMatch(kPath, kPattern));
}
BENCHMARK(BM_WildcardMatchPath);

void BM_FnmatchPath(benchmark::State& state) {
  // FNM_NOESCAPE makes the backslashes ordinary characters; without it, the one before a star
  // would turn that star into a literal. FNM_CASEFOLD lets "PAA" match "paa".
  for (auto _ : state)
    benchmark::DoNotOptimize(fnmatch(kPattern, kPath, FNM_CASEFOLD | FNM_NOESCAPE));
}
BENCHMARK(BM_FnmatchPath);

void BM_WildcardMatchManyStars(benchmark::State& state) {
  // The text is 64 or 256 long, so linear matching would take about 4 times as long on the second
  // and quadratic matching about 16 times.
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  const std::string pattern = ManyStarsPattern();
  for (auto _ : state) benchmark::DoNotOptimize(WildcardMatch(text.c_str(), pattern.c_str()));
}
BENCHMARK(BM_WildcardMatchManyStars)->Arg(64)->Arg(256);

void BM_FnmatchManyStars(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  const std::string pattern = ManyStarsPattern();
  for (auto _ : state)
    benchmark::DoNotOptimize(fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD | FNM_NOESCAPE));
}
BENCHMARK(BM_FnmatchManyStars)->Arg(64)->Arg(256);

}  // namespace
