#pragma once
// A file of the engine file system held in memory, and a file system that
// opens such files by path, for the stream tests.

#include <map>
#include <string>

#include "src/system/file_access.h"

namespace zrn::test {

class FakeFile final : public VFile {
 public:
  explicit FakeFile(std::string bytes = {}) : bytes(std::move(bytes)) {}

  uint32_t Read(void* destination, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  uint32_t GetPos() const override { return position; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(bytes.size()); }
  bool Seek(int64_t offset, int origin) override;
  void Close() override { ++closes; }

  std::string bytes;
  uint32_t position = 0;
  int closes = 0;
};

class FakeFileSystem final : public FileOpener {
 public:
  FakeFileSystem() { SetFileSystem(this); }
  ~FakeFileSystem() { SetFileSystem(nullptr); }
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;

  VFile* OpenFile(const char* path, int mode) override;
  VFile* OpenFileByHandle(int32_t handle, int mode) override;

  std::map<std::string, FakeFile> files;
  std::map<std::string, int> modes;
};

}  // namespace zrn::test
