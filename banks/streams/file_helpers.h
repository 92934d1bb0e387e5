#pragma once
// Small file helpers that go through the file functions: existence, size,
// time and forced deletion, and name helpers of the file layer.

#include <cstdint>

#include "core/strings/rstring.h"

bool FileExistsOnDisk(const char* name);
// 0 when the file cannot be opened, and for a size of 0xFFFFFFFF.
uint64_t FileSizeOnDisk(const char* name);
// Last write, seconds since 1970; 0 when the file cannot be opened.
uint32_t FileTimeOnDisk(const char* name);
// A Windows file time (100 ns units since 1601) as seconds since 1970.
uint32_t FileTimeToUnixSeconds(uint64_t fileTime);
// Lets go of cached handles of the file, makes it writable and deletes it;
// true when it was deleted.
bool DeleteFileForced(const char* name);
// True when the file is gone afterwards (also when there was none).
bool DeleteFileIfExists(const char* name);
// True when the file exists and may be both read and written.
bool FileExistsCrt(const char* name);
// 0 when the text begins with the prefix (A to Z compared without case), 1
// otherwise.
int PrefixMatchesNoCase(const char* text, const char* prefix);
// The name with every '/' turned into '\'.
RString ToBackslashPath(const char* name);
