// The World's mission-state reset after every clean-up, its engine events,
// the loading progress of a mission, warnings, the user-input switch and
// the native conditions.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "banks/bank_registry.h"
#include "config/param_entry.h"
#include "config/readers/world_files.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "landscape/landscape.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_chat.h"
#include "world/world_input.h"
#include "world/world_inventory_actions.h"
#include "world/world_network.h"
#include "world/world_progress.h"
#include "world/world_scene.h"
#include "world/world_script_host.h"

namespace {

// 08:00 of day 130 of 1985.
constexpr float kStartTimeOfDay = 8.0f / 8760.0f;
// This is 130 / 365, the scale on which InitFromIntel stores its zero-based day index.
constexpr float kStartDate = 0.3561644f;
constexpr int32_t kStartYear = 1985;

constexpr double kSlowestServerAcceleration = 0.01;
constexpr float kLowestAcceleration = 0.1f;
constexpr float kHighestAcceleration = 64.0f;

constexpr int kCheatVariables = 10;

float DateClockAcceleration(const std::optional<NetworkComponentSettings>& settings) {
  if (!settings) return 1.0f;
  const float wanted = settings->serverTimeAcceleration;
  if (!(static_cast<double>(wanted) > kSlowestServerAcceleration)) return 1.0f;
  return std::clamp(wanted, kLowestAcceleration, kHighestAcceleration);
}

// Hours and minutes of a time of day, a day's worth above 1 taken off and
// 60 minutes carried into the hour.
std::string ClockTimeText(float timeOfDay) {
  // Converting NaN or infinity to int is undefined, so such a time is shown as midnight.
  float t = std::isfinite(timeOfDay) ? timeOfDay : 0.0f;
  if (t > 1.0f) t -= 1.0f;
  const float hoursExact = 24.0f * t;
  int hours = static_cast<int>(std::floor(hoursExact));
  int minutes = static_cast<int>(std::floor(60.0f * (hoursExact - static_cast<float>(hours))));
  if (minutes >= 60) {
    minutes -= 60;
    ++hours;
  }
  char text[32];
  // The space flag puts a blank before the hour whatever its width: 0.3125 is 7.5 hours and gives
  // ",  7:30", and 0.5625 gives ",  13:30". The leading comma lets the caller append the text
  // straight to a year.
  std::snprintf(text, sizeof text, ", % 2d:%02d", hours, minutes);
  return text;
}

// A missing description, a missing key and a key that is a class all give the empty string, which
// StartLoadingProgress takes as the sign to use its default text.
RString DescriptionText(const ParamEntry* description, const char* key) {
  if (description == nullptr) return RString();
  const ParamEntryPtr entry = description->FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

bool DescriptionFlag(const ParamEntry* description, const char* key, bool fallback) {
  if (description == nullptr) return fallback;
  const ParamEntryPtr entry = description->FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetBool() : fallback;
}

}  // namespace

// Puts the mission-wide state back to its defaults. The order matters in two places: the clocks
// are set before the sun and moon are updated, and the first-person switch is settled before it is
// read to choose the camera.
void World::ResetMissionState(bool finalStep) {
  // 1.
  mode_ = kModeArcade;
  ClearNativeConditions();
  TheWorldProgress().ResetWarningMessages();
  // 2.
  displayWait_ = false;
  forceMap_ = false;
  // 3.
  GameGlobals& globals = TheGameGlobals();
  globals.clock.SetTime(kStartTimeOfDay, kStartDate, kStartYear);
  globals.dateClock.SetTime(kStartTimeOfDay, kStartDate, kStartYear);
  // 4.
  WorldScene& scene = TheWorldScene();
  scene.UpdateSunMoon();
  scene.ResetLightRecords();
  scene.ResetShadowCache(1);
  // 5. and 6.
  const std::optional<NetworkComponentSettings> settings = TheWorldNetwork().GetComponentSettings();
  // The multiplier goes to dateClock alone; clock gets the same start time but no acceleration
  // here.
  globals.dateClock.SetTimeMultiplier(DateClockAcceleration(settings));
  WorldInput& input = TheWorldInput();
  // This can turn the restriction on but not off: with a setting of 0, or no settings, the input
  // keeps the state it already has.
  if (settings && settings->disable3rdPerson != 0) input.SetFirstPersonOnly(true);
  // 7. The camera fields are set directly: no transition runs.
  const bool external = !input.FirstPersonOnly();
  SetCameraType(external ? WorldCameraType::kExternal : WorldCameraType::kInternal);
  cameraExternal_ = external;
  // 8. No camera effect runs on the server: there is none to release.
  // 9.
  playerManual_ = false;
  playerSuspended_ = false;
  accFactor_ = 1.0f;
  lastChatChannelChange_ = -2147483647;
  // 10.
  if (finalStep && missionNamespace_ != nullptr) {
    // Overwrites cheat0 to cheat9, so a value left by an earlier mission does not reach the next
    // one.
    for (int i = 0; i < kCheatVariables; ++i) {
      missionNamespace_->VarSet(("cheat" + std::to_string(i)).c_str(), GameValue(false), false);
    }
  }
}

// All three types become equal and both blend values go to 1, the finished state, so no older view
// is left to blend from.
void World::SetCameraType(WorldCameraType type) {
  camType_ = type;
  camTypeCur_ = type;
  camTypeOld_ = type;
  camTypeBlend_ = 1.0f;
  camTypeProgress_ = 1.0f;
}

void ResetCustomRadioDescriptor(CustomChannel& descriptor, int32_t index) {
  descriptor.active = false;
  // The index counts from 0 and the label from 1: index 0 is "CUSTOM1".
  descriptor.label = RString(("CUSTOM" + std::to_string(index + 1)).c_str());
  descriptor.units.clear();
  descriptor.callSign = RString();
}

// One array for the whole process, not a part of the World, so its contents last until
// ResetCustomChannels runs; StartMission does that.
std::array<CustomChannel, CustomChannel::kCount>& CustomChannels() {
  static std::array<CustomChannel, CustomChannel::kCount> channels;
  return channels;
}

void ResetCustomChannels() {
  std::array<CustomChannel, CustomChannel::kCount>& channels = CustomChannels();
  for (size_t i = 0; i < channels.size(); ++i) {
    ResetCustomRadioDescriptor(channels[i], static_cast<int32_t>(i));
  }
}

// Posts the channel that is current at the time of the call, so a caller has to select the new
// channel first, as EnsureChatChannel does.
void World::RaiseChatChannelEvent() {
  lastChatChannelChange_ = static_cast<int32_t>(GlobalGameTime.Milliseconds());
  TheWorldScene().PostChatChannelEvent(TheWorldChat().CurrentChannel());
}

void World::EnsureChatChannel() {
  WorldChat& chat = TheWorldChat();
  if (chat.IsChannelUsable(chat.CurrentChannel())) return;
  chat.SelectUsableChannel();
  RaiseChatChannelEvent();
}

// The client check is made here and not in PostInventoryActions, which posts for whoever calls it.
void World::RaiseInventoryActionsEvent(const InventoryActionsRequest& request) {
  if (!TheWorldScriptHost().IsGameClient()) return;
  PostInventoryActions(request);
}

void World::PostInventoryActions(const InventoryActionsRequest& request) {
  WorldInventoryActions& layer = TheWorldInventoryActions();
  zrn::Instance* const actions = layer.BuildActions(request);
  TheWorldScene().PostInventoryActionsEvent(request, actions);
  // The instance is released after the post, because the event is given a pointer to it.
  layer.ReleaseActions(actions);
}

void World::StartLoadingProgress(const std::string& worldName, IMission& mission, int32_t kind,
                                 const ParamEntry* description) {
  const bool intro = kind == kModeIntro;
  // 1.
  loadingText_ = DescriptionText(description, intro ? "onLoadIntro" : "onLoadMission");
  if (loadingText_.IsEmpty()) loadingText_ = RString(intro ? "#STR_LOAD_INTRO" : "#STR_LOAD_MISSION");
  loadingDateLine_.clear();
  // 2. Of the intel, the date is the World's; the weather is the
  // landscape's, which applies it itself.
  if (DescriptionFlag(description, intro ? "onLoadIntroTime" : "onLoadMissionTime", !intro)) {
    const ArcadeIntel intel = mission.GetIntel();
    SetDate(intel.year, intel.month, intel.day, intel.hour, intel.minute);
    const Clock& clock = TheGameGlobals().clock;
    char date[64];
    clock.FormatTime("%d %b ", date);
    std::tm tm{};
    clock.GetTm(tm);
    // tm_year counts from 1900, so 85 prints as 1985.
    loadingDateLine_ = std::string(date) + std::to_string(tm.tm_year + 1900) + ClockTimeText(clock.TimeOfDay());
  }
  // 3.
  WorldProgress& progress = TheWorldProgress();
  // The progress has to exist before step 4 adds bytes to its total.
  progress.CreateUntitled();
  // 4. Loading another world file counts its bytes.
  if (landscape_ != nullptr) {
    const RString target = GetWorldFileName(RString(worldName.c_str()));
    const std::string& current = landscape_->WorldFileName();
    // Names that differ just in case mean the file already loaded, which adds nothing to the
    // total; neither does a world without a file name.
    if (!target.IsEmpty() && strcasecmp(current.c_str(), target.CStr()) != 0) {
      progress.AddToTotal(GetFileSizeInBanks(target.CStr()));
    }
  }
}

void World::ShowWarning(std::string text) {
  // The server has no player to show it to.
  if (!TheWorldScriptHost().IsGameClient()) return;
  TheWorldScriptHost().ShowDialog("#menu_warning", text);
}

// Calls nest, so each disable needs its own enable. Pressed keys are forgotten on the step from 0
// to 1; a second disable merely raises the count to 2. ClearMission sets the count back to 0.
void World::DisableUserInput(bool disable) {
  if (!disable) {
    --inputDisableCount_;
    return;
  }
  if (inputDisableCount_++ == 0) TheWorldInput().ForgetPressedKeys();
}

// An index outside the array reads as not set, and SetNativeCondition ignores it, so callers may
// pass an unchecked number.
bool World::IsNativeConditionSet(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= nativeConditions_.size()) return false;
  return nativeConditions_[static_cast<size_t>(index)] != 0;
}

void World::SetNativeCondition(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= nativeConditions_.size()) return;
  nativeConditions_[static_cast<size_t>(index)] = 1;
}

void World::ClearNativeConditions() {
  nativeConditions_.fill(0);
}
