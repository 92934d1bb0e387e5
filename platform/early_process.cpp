/*
 * Reads facts about the running process from /proc with plain system calls, into buffers of the
 * caller or on the stack. A failed read comes out as length 0 or false.
 */
#include "platform/early_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Reads a whole small /proc file into the buffer; returns the length read.
size_t ReadProcFile(const char* path, char* buffer, size_t capacity) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t length = 0;
  while (length < capacity) {
    const ssize_t got = read(fd, buffer + length, capacity - length);
    // An error ends the loop like the end of the file, keeping what arrived before it.
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  return length;
}

}  // namespace

size_t ReadRawCommandLine(char* buffer, size_t capacity) {
  return ReadProcFile("/proc/self/cmdline", buffer, capacity);
}

size_t ReadExecutableFolder(char* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t length = readlink("/proc/self/exe", buffer, capacity - 1);
  if (length <= 0) return 0;
  buffer[length] = '\0';
  char* slash = std::strrchr(buffer, '/');
  if (slash == nullptr) return 0;
  *slash = '\0';
  // For "/opt/app/run" the cut leaves "/opt/app" and the length is 8.
  return static_cast<size_t>(slash - buffer);
}

bool TracerAttached() {
  char text[4096];
  const size_t length = ReadProcFile("/proc/self/status", text, sizeof text - 1);
  text[length] = '\0';
  const char* field = std::strstr(text, "TracerPid:");
  if (field == nullptr) return false;
  // strtol skips the blank after the colon; a process number of 0 means no tracer.
  return std::strtol(field + std::strlen("TracerPid:"), nullptr, 10) != 0;
}

}  // namespace platform
