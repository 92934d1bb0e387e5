#pragma once
// Shared libraries loaded at run time by path. No call allocates through the
// program's allocator, so the allocator itself can use them while it starts.

namespace platform {

// An opaque handle of a loaded library; null when none.
using LibraryHandle = void*;

// Loads the library at an absolute or relative path (never searched for by
// name), resolving all its symbols at once. Null on failure.
LibraryHandle OpenLibrary(const char* path);
// The address of an exported symbol, null when the library has none.
void* FindLibrarySymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);
// The file the loaded library came from, written 0-ended into the buffer;
// false when it is unknown or does not fit (the main program's handle has
// no file name of its own).
bool LibraryFilePath(LibraryHandle library, char* buffer, unsigned long size);
// The text of the last failure of the calls above on this thread, or "".
const char* LastLibraryError();

}  // namespace platform
