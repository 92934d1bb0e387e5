#include "animation/animation_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zrn {

void AnimLog(uint32_t level, const char* format, ...) {
  std::vector<char> text(kLogPrintCapacity);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  EngineLog(level, kAnimLogChannel, "%s", text.data());
}

}  // namespace zrn
