#pragma once
// Writes a fuzz target's seed inputs when VORN_WRITE_FUZZ_SEEDS names a
// folder: into <folder>/<target>_seeds/seed_<n>, the layout of the
// committed corpora beside the targets, n counting from firstIndex (for a
// second writer of the same target). Without the variable nothing is
// written.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorn::test {

inline void WriteFuzzSeedsOnRequest(const std::string& target,
                                    const std::vector<std::vector<uint8_t>>& inputs,
                                    size_t firstIndex = 0) {
  const char* const folder = std::getenv("VORN_WRITE_FUZZ_SEEDS");
  if (folder == nullptr) return;
  const std::filesystem::path path = std::filesystem::path(folder) / (target + "_seeds");
  std::filesystem::create_directories(path);
  for (size_t n = 0; n < inputs.size(); ++n) {
    std::ofstream out(path / ("seed_" + std::to_string(firstIndex + n)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(inputs[n].data()),
              static_cast<std::streamsize>(inputs[n].size()));
  }
}

}  // namespace vorn::test
