#pragma once
// The names of the vehicle sound controllers, in the order of the values a
// vehicle keeps and of the inputs its compiled sound expressions read.

#include <cstdint>

inline constexpr int32_t kSoundControllerCount = 31;

// The 31 names, "rpm" first; the table lives as long as the program.
const char* const* SoundControllerNames();
