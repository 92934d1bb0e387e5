#pragma once
// Deterministic inputs for the compression tests: incompressible noise,
// long runs, text with many short repeats, and binary records (a model's or
// a save's fixed-layout rows of counters, floats and flags) whose repeats
// are short matches between a few literals each.

#include <cstdint>
#include <random>
#include <string>

namespace vorn::test {

enum class SampleKind { Random, Runs, Text, Binary };

inline const char* SampleKindName(SampleKind kind) {
  switch (kind) {
    case SampleKind::Random: return "random";
    case SampleKind::Runs: return "runs";
    case SampleKind::Text: return "text";
    case SampleKind::Binary: return "binary";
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
    case SampleKind::Binary: {
      // Rows of 24 bytes: a counting id, three floats near the last row's
      // (the high bytes repeat, the low ones are noise), a flag word from a
      // small set and a material index; now and then a row is copied whole.
      auto append = [&bytes](const void* value, size_t n) {
        bytes.append(static_cast<const char*>(value), n);
      };
      static const uint16_t kFlags[] = {0x0001, 0x0003, 0x0010, 0x0101, 0x8000};
      float position[3] = {100.0f, 20.0f, -300.0f};
      std::string last_row;
      for (uint32_t id = 1; bytes.size() < size; ++id) {
        const size_t row_start = bytes.size();
        if (!last_row.empty() && random() % 8 == 0) {
          bytes += last_row;
        } else {
          append(&id, 4);
          for (float& axis : position) {
            axis += static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 500.0f;
            append(&axis, 4);
          }
          const uint16_t flags = kFlags[random() % 5];
          append(&flags, 2);
          const uint8_t material = static_cast<uint8_t>(random() % 12);
          append(&material, 1);
          const uint8_t lod = static_cast<uint8_t>(random() % 3);
          append(&lod, 1);
          const uint32_t parent = id - 1 - random() % 4;
          append(&parent, 4);
        }
        last_row = bytes.substr(row_start);
      }
      bytes.resize(size);
      break;
    }
  }
  return bytes;
}

}  // namespace vorn::test
