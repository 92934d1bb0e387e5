#pragma once
// The animation system's lines of the engine log: channel 512, levels 2
// (progress), 3 (warnings) and 4 (errors).

#include <cstdint>

#include "core/diagnostics.h"
#include "src/system/engine_log.h"

namespace zrn {

inline constexpr uint32_t kAnimLogChannel = 512;
inline constexpr uint32_t kAnimLogProgress = kLogInformation;
inline constexpr uint32_t kAnimLogWarning = kLogWarning;
inline constexpr uint32_t kAnimLogError = kLogError;

void AnimLog(uint32_t level, const char* format, ...) VORN_PRINTF(2, 3);

}  // namespace zrn
