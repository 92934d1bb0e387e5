#pragma once
// The program's version texts, as the script command "requiredVersion",
// the addons' required-version check and the scripts' native read them.

#include "core/program_version.h"

inline constexpr const char* kAppVersion = kProgramVersionText;
inline constexpr const char* kAppVersionFull = kProgramVersionFullText;

inline const char* GetAppVersion() { return kAppVersion; }
inline const char* GetAppVersionFull() { return kAppVersionFull; }
