/*
 * Keeps one settings record for the process and fills in its start-up values, the mode following
 * the processor count.
 */
#include "app/application_settings.h"

ApplicationSettings& TheApplicationSettings() {
  static ApplicationSettings settings;
  return settings;
}

void ApplyStartUpApplicationSettings(ApplicationSettings& settings, int processors) {
  settings.enabled = true;
  settings.overridden = false;
  if (!settings.overridden) settings.modeSet = true;
  settings.mode = processors < 2 ? 1 : 2;
}
