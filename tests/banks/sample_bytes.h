#pragma once
// Deterministic inputs for the compression tests: incompressible noise,
// long runs, and text with many short repeats.

#include <cstdint>
#include <random>
#include <string>

namespace vorn::test {

enum class SampleKind { Random, Runs, Text };

inline const char* SampleKindName(SampleKind kind) {
  switch (kind) {
    case SampleKind::Random: return "random";
    case SampleKind::Runs: return "runs";
    case SampleKind::Text: return "text";
  }
  return "?";
}

inline std::string SampleBytes(SampleKind kind, size_t size, uint32_t seed = 1) {
  std::mt19937 random(seed);
  std::string bytes;
  bytes.reserve(size);
  switch (kind) {
    case SampleKind::Random:
      while (bytes.size() < size) bytes.push_back(static_cast<char>(random() & 0xFF));
      break;
    case SampleKind::Runs:
      while (bytes.size() < size) {
        bytes.append(std::min<size_t>(1 + random() % 300, size - bytes.size()),
                     static_cast<char>(random() & 0xFF));
      }
      break;
    case SampleKind::Text: {
      static const char* const kWords[] = {"class ", "CfgVehicles", " {\n", "};\n", "scope = 2;",
                                           "model = \"", ".p3d\";", "  ", "displayName", " = ",
                                           "weapons[] = {", "}", "\t", "armor = 150;", "0", "1"};
      while (bytes.size() < size) {
        const std::string word = kWords[random() % (sizeof kWords / sizeof kWords[0])];
        bytes.append(word, 0, std::min(word.size(), size - bytes.size()));
      }
      break;
    }
  }
  return bytes;
}

}  // namespace vorn::test
