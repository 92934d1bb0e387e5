#pragma once
// The program's version texts, as the script command "requiredVersion",
// the addons' required-version check and the scripts' native read them.

inline constexpr const char* kAppVersion = "0.62";
inline constexpr const char* kAppVersionFull = "0.62.142963";

inline const char* GetAppVersion() { return kAppVersion; }
inline const char* GetAppVersionFull() { return kAppVersionFull; }
