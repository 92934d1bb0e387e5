#pragma once
// File-system calls that are safe inside a signal handler: they go straight
// to the kernel, without allocation or the C library's directory streams.

#include <cstdint>

namespace platform {

// Opens or creates a file for appending, readable and writable by the owner
// only when created. -1 on failure.
int OpenForAppendingSignalSafe(const char* path);
// Creates a file for writing, or truncates an existing one; new files are
// readable and writable by the owner only. -1 on failure.
int CreateTruncatingSignalSafe(const char* path);
void CloseSignalSafe(int descriptor);
// Pushes a file's written data to the disk.
void FlushSignalSafe(int descriptor);
// The error number of the failure, 0 on success.
int RemoveFileSignalSafe(const char* path);
// Size of a file in bytes, -1 when it cannot be read.
int64_t FileSizeSignalSafe(const char* path);

// Calls `visit` for every entry of a folder other than "." and ".."; a true
// answer stops the walk. False when the folder cannot be read.
using FolderEntryVisitor = bool (*)(const char* name, bool isFolder, void* user);
bool ForEachFolderEntrySignalSafe(const char* folder, FolderEntryVisitor visit, void* user);

}  // namespace platform
