/*
 * Reads whole files through the engine's file system and resolves the test fixture's relative
 * paths against its temporary folder.
 */
#include "tests/src/system/support/engine_files.h"

#include <filesystem>

namespace zrn::test {

std::optional<std::string> ReadThrough(FileSystem& fileSystem, const char* path) {
  VFile* const file = fileSystem.OpenFile(path, kFileOpenRead);
  if (file == nullptr) return std::nullopt;
  std::string contents(file->GetSize(), '\0');
  const uint32_t read = file->Read(contents.data(), static_cast<uint32_t>(contents.size()));
  // A read that delivers less than GetSize promised must not leave zero bytes at the end. An empty
  // file gives an empty string, unlike one that does not open.
  contents.resize(read);
  file->Close();
  return contents;
}

std::string EngineFilesTest::Folder(const std::string& relative) const {
  const std::filesystem::path folder = temp_.Path() / relative;
  // Makes missing parents too and accepts a folder that already exists.
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::string EngineFilesTest::Write(const std::string& relative, const std::string& contents) const {
  return temp_.Write(relative, contents).string();
}

std::string EngineFilesTest::Read(const std::string& relative) const {
  return vorn::test::TempDir::Read(temp_.Path() / relative);
}

bool EngineFilesTest::Exists(const std::string& relative) const {
  return std::filesystem::exists(temp_.Path() / relative);
}

}  // namespace zrn::test
