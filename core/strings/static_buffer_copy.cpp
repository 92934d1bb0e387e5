/*
 * Turns a text pointer into one from the buffer, testing null before anything reads the text.
 */
#include "core/strings/static_buffer_copy.h"

const char* StaticBufferStringCopy(const char* source, zrn::StaticTextStore& destination) {
  if (source == nullptr) return nullptr;
  if (!destination.IsLocked() && destination.Contains(source)) return source;
  if (source[0] == 0) return destination.EmptyText();
  return destination.Intern(source);
}
