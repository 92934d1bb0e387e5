#pragma once
// The application's global settings record and its start-up defaults.

#include <cstdint>

struct ApplicationSettings {
  bool enabled = false;
  bool overridden = false;
  bool modeSet = false;
  int32_t mode = 0;
};

ApplicationSettings& TheApplicationSettings();

// Enabled and not overridden; the mode set (unless overridden): 1 with
// fewer than 2 processors, else 2. `processors` honours "cpucount".
void ApplyStartUpApplicationSettings(ApplicationSettings& settings, int processors);
