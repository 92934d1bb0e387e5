#pragma once
// The program's one version: the game version (number 62, shown "0.62"),
// the build, and the full text the banner, the platform listing and the
// scripts show. Everything that states the version reads it here, so a new
// build changes one file.

#include <cstdint>

// Macros as well as constants: the banner and other fixed texts join them
// at compile time.
#define VORN_PROGRAM_VERSION_TEXT "0.62"
#define VORN_PROGRAM_VERSION_FULL_TEXT "0.62.142963"

inline constexpr int32_t kProgramVersionMajor = 0;
inline constexpr int32_t kProgramVersionNumber = 62;
inline constexpr int32_t kProgramBuildNumber = 142963;
inline constexpr const char* kProgramVersionText = VORN_PROGRAM_VERSION_TEXT;
inline constexpr const char* kProgramVersionFullText = VORN_PROGRAM_VERSION_FULL_TEXT;
