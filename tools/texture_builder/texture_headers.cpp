/*
 * Scans a folder tree for PAA and PAC files and saves one index of their headers. Each file is
 * read whole into memory and given its bank name before its levels are scanned by the texture
 * library's own source class. The headers gather in one manager, which is saved after the last
 * file. A failed scan returns before that save, so one bad file means no index is written.
 */
#include "tools/texture_builder/texture_headers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "textures/lower_case_name.h"
#include "textures/texture_header_manager.h"
#include "textures/texture_source_pac.h"

namespace texture_builder {
namespace {

constexpr int kMaxLevels = 16;

bool IsTextureFile(const std::filesystem::path& path) {
  const std::string extension = LowerCaseName(path.extension().string().c_str());
  return extension == ".paa" || extension == ".pac";
}

// With folder "data", the file "data/UI/Wall.PAA" becomes "ui\wall.paa".
std::string BankName(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::string name = std::filesystem::relative(file, folder).generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return LowerCaseName(name.c_str());
}

}  // namespace

bool WriteTextureHeaders(const std::string& folder, const std::string& outputPath,
                         std::string& error) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && IsTextureFile(entry.path())) files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting makes the headers go in by path, the same
  // way on each run.
  std::sort(files.begin(), files.end());
  TextureHeaderManager headers;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    TextureSourcePacMemory source(bytes);
    // The name decides PAA or PAC, as it will in the bank.
    source.SetName(BankName(folder, file).c_str());
    PacLevelMem levels[kMaxLevels];
    if (!source.Init(levels, kMaxLevels)) {
      error = file.string() + ": the texture's header does not scan";
      return false;
    }
    headers.Insert(
        TextureHeaderManager::HeaderOf(source, levels, static_cast<int32_t>(bytes.size())));
  }
  if (!headers.Save(outputPath.c_str())) {
    error = outputPath + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace texture_builder
