/*
 * Serves the engine's file interfaces from strings in memory, kept by path so that tests can
 * inspect what was written.
 */
#include "tests/src/system/support/fake_file.h"

#include <algorithm>
#include <cstring>

namespace zrn::test {

uint32_t FakeFile::Read(void* destination, uint32_t count) {
  // With 10 bytes and position 8, a count of 5 reads 2. Testing the position first keeps the
  // unsigned subtraction from wrapping after a seek past the end.
  const uint32_t n = position < bytes.size()
                         ? std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size()) - position)
                         : 0;
  std::memcpy(destination, bytes.data() + position, n);
  position += n;
  return n;
}

uint32_t FakeFile::Write(const void* data, uint32_t count) {
  if (bytes.size() < position + count) bytes.resize(position + count);
  std::memcpy(bytes.data() + position, data, count);
  position += count;
  return count;
}

bool FakeFile::Seek(int64_t offset, int origin) {
  if (origin != 0 || offset < 0) return false;
  position = static_cast<uint32_t>(offset);
  return true;
}

VFile* FakeFileSystem::OpenFile(const char* path, int mode) {
  const auto found = files.find(path);
  if (found == files.end() && mode != kFileOpenWrite) return nullptr;
  modes[path] = mode;
  FakeFile& file = files[path];
  // Reopening rewinds but keeps the contents, even for writing.
  file.position = 0;
  return &file;
}

VFile* FakeFileSystem::OpenFileByHandle(int32_t handle, int mode) {
  // Handle 7 is the file stored as "#7".
  return OpenFile(("#" + std::to_string(handle)).c_str(), mode);
}

}  // namespace zrn::test
