#include "animation/animation_log.h"

#include <cstdarg>
#include <cstdio>

namespace zrn {

void AnimLog(uint32_t level, const char* format, ...) {
  // On the stack, as the engine log's own buffer is: a line is written for
  // every file a load reads, and a zero-filled heap block each time showed.
  char text[kLogPrintCapacity];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  EngineLog(level, kAnimLogChannel, "%s", text);
}

}  // namespace zrn
