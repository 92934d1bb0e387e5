#pragma once
// Process facts read without any heap allocation, for code that runs inside
// the allocator or before it is ready (operator new on first use).

#include <cstddef>

namespace platform {

// Copies the raw command line (arguments separated by NUL bytes, program
// name first) into the buffer and returns its length; a command line longer
// than the buffer is cut. 0 when it cannot be read.
size_t ReadRawCommandLine(char* buffer, size_t capacity);
// Writes the folder of the executable (no trailing separator) as a
// zero-terminated text and returns its length; 0 when it cannot be read or
// does not fit.
size_t ReadExecutableFolder(char* buffer, size_t capacity);
// True while a tracer (debugger, strace) is attached.
bool TracerAttached();

}  // namespace platform
