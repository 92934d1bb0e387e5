/*
 * Builds the options object a script works with, attaches its accessors to the script context and
 * carries the settings to and from the user profile. The constructor records a pointer to each
 * tuple element, and lookup by index, attaching and detaching go through that array.
 */
#include "input/options/game_options.h"

#include <new>

#include "app/difficulty.h"
#include "app/identity.h"
#include "app/settings_file.h"
#include "app/startup_data.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_file.h"
#include "input/input.h"
#include "missions/user_profile.h"
#include "src/script/vm/script_context.h"

namespace game {

namespace {

// A script sees every accessor as a live instance of its kind's class.
const char* KindClassName(OptionsAccess::Kind kind) {
  switch (kind) {
    case OptionsAccess::Kind::kNumeric:
      return "NumericOptionsAccess";
    case OptionsAccess::Kind::kList:
      return "ListOptionsAccess";
    case OptionsAccess::Kind::kSwitch:
      return "SwitchOptionsAccess";
    case OptionsAccess::Kind::kPlain:
      break;
  }
  return "OptionsAccess";
}

// The input, sound, display, difficulty and scene settings.
void WriteProfileSettings(ParamFile& profile) {
  // Input, sound, engine and scene may each be absent; their part of the profile is then left
  // untouched.
  if (const Input* const input = TheInput()) input->SaveProfile(profile);
  const OptionTargets& targets = TheOptionTargets();
  if (targets.sound != nullptr) targets.sound->SaveSettings(profile);
  if (const VideoEngineTarget* const engine = OptionsEngine()) engine->SaveUISettings(profile);
  TheDifficultySettings().SaveDifficultySettings(profile, TheAddonWorldState().options);
  if (targets.scene != nullptr) targets.scene->SaveSettings(profile);
}

zrn::Instance* ConstructGameOptions(void* memory) {
  // Placement new into the memory the factory's caller supplies, which must hold at least
  // sizeof(GameOptions).
  return new (memory) GameOptions();
}

}  // namespace

GameOptions::GameOptions(zrn::Class* cls)
    : zrn::Instance(cls), context_(zrn::ScriptContext::Current()) {
  size_t index = 0;
  // The comma fold runs left to right, so options_[0] is the first tuple element and the array
  // keeps catalogue order.
  std::apply([&](auto&... access) { ((options_[index++] = &access), ...); }, accessors_);
  // Outside a script there is nothing to attach to; the accessors still work through Access.
  if (context_ == nullptr) return;
  for (OptionsAccess* const access : options_) {
    if (zrn::Class* const kind = context_->FindClass(KindClassName(access->AccessKind()), true))
      context_->AttachInstance(*access, *kind);
  }
}

GameOptions::~GameOptions() {
  // Uses the context captured at construction, so that context must outlive this object.
  if (context_ == nullptr) return;
  for (OptionsAccess* const access : options_) context_->DetachInstance(*access);
}

zrn::Instance* GameOptions::Option(size_t index) const {
  return Access(index);
}

OptionsAccess* GameOptions::Access(size_t index) const {
  return index < kOptionCount ? options_[index] : nullptr;
}

void GameOptions::WriteSettings() {
  ParamFile profile;
  // A profile that does not parse is left as it is: saving the part read
  // would lose the rest.
  if (ParseUserProfile(profile)) {
    WriteProfileSettings(profile);
    SaveToOwnFile(profile);
  }
  // Runs even when the profile was not saved, so the language choice is kept regardless.
  UpdateCfgFile(SettingsFilePath(),
                [](ParamFile& settings) { settings.Add("language", CurrentLanguage().CStr()); });
}

void GameOptions::ReloadSettings() {
  ParamFile profile;
  ParseUserProfile(profile);
  // Only the input settings are reloaded from the profile here.
  if (Input* const input = TheInput()) input->LoadProfile(profile);
}

const NativeInstanceFactory& GameOptionsFactory() {
  static const NativeInstanceFactory factory{sizeof(GameOptions), &ConstructGameOptions};
  return factory;
}

}  // namespace game
