/*
 * Builds a player's identity in layers: defaults from the configuration first, then the values a
 * saved profile holds. SetIdentityDefaults therefore has to run before ApplyProfile, which leaves
 * absent identity values alone. Reading a profile tells a missing file from a damaged one, so that
 * a caller creates a new profile only in the first case.
 */
#include "app/identity.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/report_log.h"
#include "config/param_file.h"
#include "config/param_update.h"
#include "core/diagnostics.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"
#include "platform/system_error.h"

namespace {

// A member of that name that is not a class counts as absent, so callers can go through the
// members of the result without checking its kind.
ParamEntryPtr ClassOf(const ParamClass& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

}  // namespace

std::string GetDefaultVoiceType(const ParamClass& config) {
  if (const ParamEntryPtr voices = ClassOf(config, "CfgVoiceTypes")) {
    for (int i = 0; i < voices->GetEntryCount(); ++i) {
      const ParamEntryPtr voice = voices->GetEntryByIndex(i);
      if (voice->IsClass()) return voice->GetName().CStr();
    }
  }
  return {};
}

void SetIdentityDefaults(const ParamClass& config, bool korean, ProfileIdentity& identity,
                         ProfileOptions& options) {
  identity.face = "Default";
  identity.glasses = "None";
  identity.speaker = GetDefaultVoiceType(config);
  identity.pitch = 1;
  // Without this class, or when it is empty, the mask keeps the value it came in with, whereas the
  // speaker above is overwritten even with an empty name.
  if (const ParamEntryPtr masks = ClassOf(config, "CfgVoiceMask");
      masks && masks->GetEntryCount() > 0) {
    identity.mask = masks->GetEntryByIndex(0)->GetName().CStr();
  }
  options.blood = korean ? 0 : 1;
}

void ApplyProfile(const ParamClass& profile, ProfileIdentity& identity, ProfileOptions& options) {
  if (const ParamEntryPtr saved = ClassOf(profile, "Identity")) {
    const auto text = [&saved](const char* key, std::string& value) {
      if (const ParamEntryPtr entry = saved->FindEntry(key)) value = entry->GetValueString().CStr();
    };
    text("face", identity.face);
    text("glasses", identity.glasses);
    text("speaker", identity.speaker);
    if (const ParamEntryPtr pitch = saved->FindEntry("pitch")) identity.pitch = pitch->GetFloat();
    text("mask", identity.mask);
  }
  // An absent "blood" keeps the value set before. The three options below fall back to fixed
  // values instead, so whatever they held earlier is lost.
  if (const ParamEntryPtr blood = profile.FindEntry("blood")) options.blood = blood->GetInt();
  const ParamEntryPtr headBob = profile.FindEntry("headBob");
  options.headBob = headBob ? headBob->GetFloat() : 1.0f;
  const ParamEntryPtr imperial = profile.FindEntry("useImperialSysteme");
  options.useImperialSysteme = imperial ? imperial->GetInt() : 0;
  const ParamEntryPtr freelook = profile.FindEntry("vehicleFreelook");
  // Out-of-range numbers are pulled in: 5 becomes 1 and -2 becomes 0.
  options.vehicleFreelook = std::clamp(freelook ? freelook->GetInt() : 0, 0, 1);
}

int ProductContentMarker(const ParamClass& config) {
  const ParamEntryPtr patches = ClassOf(config, "CfgPatches");
  if (!patches) return 0;
  // The exact name is tried first, so it wins over a partial match such as a class "vorn_data",
  // which gives 2. An inherited "vorn" does not count here.
  if (patches->FindEntryNoInheritance("vorn")) return 1;
  for (int i = 0; i < patches->GetEntryCount(); ++i) {
    const ParamEntryPtr patch = patches->GetEntryByIndex(i);
    if (patch->IsClass() && std::strstr(patch->GetName().CStr(), "vorn") != nullptr) return 2;
  }
  return 0;
}

ProfileState ParseUserProfile(const std::string& path, ParamFile& profile,
                              GameDataNamespace* space) {
  if (path.empty()) return ProfileState::Missing;
  // A profile is the player's file, not the admin's configuration: a typo in
  // it must not stop the server.
  std::string syntaxError;
  // The profile outlives this local string, so the redirection has to be taken back before the
  // function returns.
  profile.ReturnSyntaxErrorsTo(&syntaxError);
  const LSError parsed = profile.Parse(path.c_str(), nullptr, nullptr, space);
  profile.ReturnSyntaxErrorsTo(nullptr);
  if (parsed == LSNoFile) return ProfileState::Missing;
  if (parsed != LSOK) {
    LstF("User profile %s cannot be read (%s); it is left as it is", path.c_str(),
         syntaxError.empty() ? LoadSaveErrorText(parsed) : syntaxError.c_str());
    return ProfileState::Unreadable;
  }
  return ProfileState::Loaded;
}

bool WriteNewUserProfile(const std::string& path, const ParamClass& config) {
  ParamFile profile;
  const ParamEntryPtr defaults = config.GetEntry("CfgDefaultSettings")->GetEntry("UserInfo");
  // When there is no class to copy, the profile stays empty and is still saved.
  if (const ParamClass* const userInfo = defaults->GetClassInterface()) {
    profile.Update(*userInfo, false, true, true);
  }
  // An unresolvable path only skips making the folder; the save is still tried and its failure is
  // what gets reported.
  if (const std::optional<std::string> disk = platform::DiskPaths().Resolve(path)) {
    platform::CreateFolderPath(std::filesystem::path(*disk).parent_path().string());
  }
  uint32_t systemError = 0;
  const LSError saved = profile.Save(path.c_str(), &systemError);
  if (saved != LSOK) {
    // The system's reason is preferred; a code of 0 means there is none, and the text of the save
    // result is used.
    ReportWriteFailure("Cannot write the user profile " + path + ": " +
                       (systemError != 0 ? platform::SystemErrorDescription(systemError)
                                         : LoadSaveErrorText(saved)));
    return false;
  }
  return true;
}
