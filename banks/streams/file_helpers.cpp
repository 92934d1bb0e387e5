/*
 * Answers questions about a file by opening a read handle through GFileServerFunctions, asking,
 * and closing it again; a handle that fails the check is not closed and gives false or 0. Deletion
 * and the read-and-write test go to the platform layer, and the name helpers touch no file.
 */
#include "banks/streams/file_helpers.h"

#include <cstring>

#include "banks/fileserver/file_functions.h"
#include "core/strings/c_string.h"
#include "platform/file.h"

namespace {

constexpr uint64_t kSizeUnknown = 0xFFFFFFFF;
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000;

}  // namespace

bool FileExistsOnDisk(const char* name) {
  _fileServerHandle* const handle = GFileServerFunctions->OpenReadHandle(name);
  if (!GFileServerFunctions->CheckReadHandle(handle)) return false;
  GFileServerFunctions->CloseReadHandle(handle);
  return true;
}

uint64_t FileSizeOnDisk(const char* name) {
  _fileServerHandle* const handle = GFileServerFunctions->OpenReadHandle(name);
  if (!GFileServerFunctions->CheckReadHandle(handle)) return 0;
  const uint64_t size = GFileServerFunctions->GetFileSize(handle);
  GFileServerFunctions->CloseReadHandle(handle);
  return size == kSizeUnknown ? 0 : size;
}

uint32_t FileTimeOnDisk(const char* name) {
  _fileServerHandle* const handle = GFileServerFunctions->OpenReadHandle(name);
  if (!GFileServerFunctions->CheckReadHandle(handle)) return 0;
  const uint32_t time = GFileServerFunctions->GetFileTime(handle);
  GFileServerFunctions->CloseReadHandle(handle);
  return time;
}

uint32_t FileTimeToUnixSeconds(uint64_t fileTime) {
  // Whole seconds, with the fraction dropped: 116444736019999999 gives 1. The time must not lie
  // before 1970, as the subtraction is unsigned.
  return static_cast<uint32_t>((fileTime - kFileTimeOf1970) / kFileTimeUnitsPerSecond);
}

bool DeleteFileForced(const char* name) {
  // Comes first because Windows may refuse to delete a file while a cached handle keeps it open.
  GFileServerFunctions->FlushReadHandle(name);
  return platform::DeleteFileForcedOnDisk(name);
}

bool DeleteFileIfExists(const char* name) {
  return FileExistsOnDisk(name) ? DeleteFileForced(name) : true;
}

bool FileExistsCrt(const char* name) {
  return platform::FileReadableAndWritable(name);
}

int PrefixMatchesNoCase(const char* text, const char* prefix) {
  // 0 means a match, as with strcmp: prefix "abc" gives 0 for "ABCdef" and 1 for "ab".
  return StrNICmp(text, prefix, StrLen(prefix)) == 0 ? 0 : 1;
}

RString ToBackslashPath(const char* name) {
  // The null test must come before strchr, which needs a real string.
  if (name == nullptr || std::strchr(name, '/') == nullptr) return RString(name);
  RString copy;
  const size_t length = std::strlen(name);
  char* const chars = copy.CreateBuffer(length);
  for (size_t i = 0; i < length; ++i) chars[i] = name[i] == '/' ? '\\' : name[i];
  return copy;
}
