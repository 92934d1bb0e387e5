/*
 * Holds the process-wide start state behind plain accessors: the published options pointer, the
 * launch settings, the frame tuning value and the source of the platform id.
 */
#include "app/startup_options.h"

namespace {

// Borrowed, not owned: whoever publishes the options has to publish null before they are
// destroyed.
StartupOptions* gPublishedOptions = nullptr;
float gWorldFrameTuning = 0.003f;

}  // namespace

StartupOptions* PublishedStartupOptions() { return gPublishedOptions; }

void PublishStartupOptions(StartupOptions* options) { gPublishedOptions = options; }

LaunchSettings& TheLaunchSettings() {
  static LaunchSettings settings;
  return settings;
}

std::string GetGamertagOption() {
  const StartupOptions* const options = PublishedStartupOptions();
  return options != nullptr ? options->gamertag : std::string();
}

std::string GetPasswordOption() { return TheLaunchSettings().sessionPassword; }

std::string GetConfigOption() { return TheLaunchSettings().serverConfigFile; }

int32_t GetCommandLinePort() { return TheLaunchSettings().configuredPort; }

int32_t GetServerPort() { return TheLaunchSettings().actualPort; }

void SetActualPort(int32_t port) { TheLaunchSettings().actualPort = port; }

std::string GetPidFileName() { return TheLaunchSettings().pidFileName; }

float GetWorldFrameTuning() { return gWorldFrameTuning; }

void SetWorldFrameTuning(float value) { gWorldFrameTuning = value; }

namespace {
ServerPlatformIdSource gPlatformIdSource = nullptr;
}  // namespace

void SetServerPlatformIdSource(ServerPlatformIdSource source) { gPlatformIdSource = source; }

std::string GetInstanceIdentifier() {
  uint64_t id = 0;
  // No registered source and a source that answers false give the same text; the id is used only
  // after the source has answered true.
  if (gPlatformIdSource == nullptr || !gPlatformIdSource(id)) return "ERROR";
  return std::to_string(id);
}
