/*
 * Looks resources up by name, the mission's own before the shared ones. For configuration
 * resources, FindMember returns the entry together with the folder its sound files lie in, and the
 * readers put that folder before the file name. Only sound effects go on to ask the installed
 * MissionSoundFiles for handles; the other sound lookups stop at the parameters. Pictures and
 * models skip the configuration and probe folders on disk.
 */
#include "missions/mission_resources.h"

#include "banks/bank_registry.h"
#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/mission_location.h"

namespace {

constexpr const char* kExtraDataFolder = "dtaExt\\";
// A sound entry's array carries its four further numbers only at this size.
constexpr int kSoundEntryItems = 8;

// Uses the base class itself, whose Open answers null, so callers need no check for a missing
// sound system.
MissionSoundFiles& StandInSoundFiles() {
  static MissionSoundFiles files;
  return files;
}

// Not owned: the installed object has to outlive its installation, and whoever replaces it gets
// the old pointer back.
MissionSoundFiles* gSoundFiles = nullptr;

// Drops a single "@": "@alarm" becomes "alarm", "@@alarm" becomes "@alarm".
RString WithoutAt(const RString& name) {
  return name.CStr()[0] == '@' ? RString(name.CStr() + 1) : name;
}

// Where a member was found: the mission's description (with its folder as
// the prefix of sound files) or the global configuration (no prefix).
struct FoundMember {
  // Null when neither tree has the member; the prefix is then empty too.
  ParamEntryPtr member;
  std::string prefix;
};

// The fallback works per member, not per class: a mission whose class lacks the name still gets
// the global entry.
FoundMember FindMember(const char* className, const RString& name) {
  const auto inTree = [&](const ParamEntry& tree) -> ParamEntryPtr {
    const ParamEntryPtr cls = tree.FindEntry(className);
    // An entry of that name that is not a class counts as absent, so the search moves on to the
    // next tree.
    if (!cls || !cls->IsClass()) return {};
    return FindConfigMember(*cls, name.CStr());
  };
  if (ParamEntryPtr member = inTree(CurrentMissionDescription())) {
    return {member, GetMissionDirectory()};
  }
  return {inTree(GlobalConfig()), std::string()};
}

// An empty file name stays empty; with the folder added it would look like a file to open.
// "sound\a.ogg" with "missions\Patrol.Isle\" becomes "missions\Patrol.Isle\sound\a.ogg".
void Prefix(RString& fileName, const std::string& prefix) {
  if (!fileName.IsEmpty() && !prefix.empty()) {
    fileName = RString((prefix + fileName.CStr()).c_str());
  }
}

// The member's array "sound" into the parameters, its file in the folder.
void ReadSound(const FoundMember& found, SoundPars& pars) {
  if (const ParamEntryPtr sound = found.member->FindEntry("sound")) {
    pars.Load(*sound);
  } else {
    LstF("No entry '%s'.", found.member->GetContext("sound").CStr());
    // Resets what the caller passed in, so values of an earlier lookup do not survive. The member
    // still counts as found.
    pars = SoundPars();
  }
  Prefix(pars.name, found.prefix);
}

void ReadSoundEntry(const ParamEntry& owner, const char* name, const std::string& prefix,
                    SoundEntry& entry) {
  // Starts from defaults, so a reused entry keeps no numbers or handle from before when the array
  // is missing or shorter.
  entry = SoundEntry();
  const ParamEntryPtr array = owner.FindEntry(name);
  if (!array) {
    LstF("No entry '%s'.", owner.GetContext(name).CStr());
  } else {
    entry.pars.Load(*array);
    if (array->IsArray() && array->GetSize() == kSoundEntryItems) {
      // Items 4 to 7 of the array become extra[0] to extra[3].
      for (int i = 0; i < 4; ++i) entry.extra[i] = array->GetItem(4 + i).GetFloat();
    }
  }
  Prefix(entry.pars.name, prefix);
  // Has to follow the prefixing, because the handle is asked for by the final name.
  if (!entry.pars.name.IsEmpty()) entry.file = TheMissionSoundFiles().Open(entry.pars.name);
}

// The first of the folder candidates that exists; empty when none does.
std::string InMissionOrExtraFolder(const std::string& name) {
  const std::string directory = GetMissionDirectory();
  if (!directory.empty() && FileExists((directory + name).c_str())) return directory + name;
  const std::string extra = kExtraDataFolder + name;
  if (FileExists(extra.c_str())) return extra;
  return std::string();
}

// Changes ASCII letters only, independent of the locale; other bytes pass through.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

MissionSoundFiles& TheMissionSoundFiles() {
  return gSoundFiles != nullptr ? *gSoundFiles : StandInSoundFiles();
}

MissionSoundFiles* InstallMissionSoundFiles(MissionSoundFiles* files) {
  MissionSoundFiles* const previous = gSoundFiles;
  gSoundFiles = files;
  return previous;
}

ParamEntryPtr FindConfigMember(const ParamEntry& configClass, const char* name) {
  return configClass.FindEntry(name);
}

ParamEntryPtr FindMusicSoundPars(const RString& name, SoundPars& pars) {
  const FoundMember found = FindMember("CfgMusic", name);
  if (!found.member) {
    LstF("Music %s not found", name.CStr());
    return {};
  }
  ReadSound(found, pars);
  return found.member;
}

ParamEntryPtr GetSoundParsByName(const RString& name, SoundPars& pars) {
  const RString key = WithoutAt(name);
  const FoundMember found = FindMember("CfgSounds", key);
  if (!found.member) {
    WarningMessageF("Sound %s not found", key.CStr());
    return {};
  }
  ReadSound(found, pars);
  return found.member;
}

ParamEntryPtr FindSFXSoundPars(const RString& name, SoundEntry& empty,
                               std::vector<SoundEntry>& sounds) {
  const RString key = WithoutAt(name);
  const FoundMember found = FindMember("CfgSFX", key);
  if (!found.member) {
    WarningMessageF("SFX %s not found", key.CStr());
    return {};
  }
  const ParamEntry& member = *found.member;
  ReadSoundEntry(member, "empty", found.prefix, empty);
  const ParamEntryPtr names = member.FindEntry("sounds");
  if (!names) LstF("No entry '%s'.", member.GetContext("sounds").CStr());
  const int count = names && names->IsArray() ? names->GetSize() : 0;
  // The list gets one entry per name, in order. A name whose array is missing keeps its place as
  // an entry without a file, so indices match those of "sounds".
  sounds.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RString soundName = names->GetItem(i).GetValue();
    // Each listed name is itself an array in the same effect class: "sounds" holding "a" and "b"
    // reads the members "a" and "b".
    ReadSoundEntry(member, soundName.CStr(), found.prefix, sounds[static_cast<size_t>(i)]);
  }
  return found.member;
}

ParamEntryPtr FindTitleResource(const RString& name) {
  const FoundMember found = FindMember("RscTitles", name);
  if (!found.member) WarningMessageF("Resource title %s not found", name.CStr());
  return found.member;
}

ParamEntryPtr FindRadioMessage(const RString& name, SoundPars& pars, bool quiet) {
  const FoundMember found = FindMember("CfgRadio", name);
  if (!found.member) {
    // Quiet silences only this warning; a message found without a "sound" array is still logged by
    // ReadSound.
    if (!quiet) WarningMessageF("Radio message %s not found", name.CStr());
    return {};
  }
  ReadSound(found, pars);
  return found.member;
}

std::string FindMissionResourceFile(const std::string& name) {
  if (name.empty()) return name;
  const std::string lower = Lower(name);
  // Procedural names come back lower-cased, with no file check.
  if (lower[0] == '#') return lower;
  // A leading backslash skips the mission and extra folders and goes straight to the texture name.
  if (lower[0] != '\\') {
    const std::string found = InMissionOrExtraFolder(lower);
    if (!found.empty()) return found;
  }
  const RString texture = NormalizeTextureName(lower.c_str());
  if (!texture.IsEmpty() && FileExists(texture.CStr())) return texture.CStr();
  ErrorMessageLevelF(1, "Picture %s not found", name.c_str());
  return std::string();
}

// Unlike pictures, the name keeps its case in the folder probes, and a missing model still returns
// its normalised name, so a non-empty result does not prove that the file exists.
std::string FindShapeResource(const std::string& name) {
  if (!name.empty() && name[0] != '\\') {
    const std::string found = InMissionOrExtraFolder(name);
    if (!found.empty()) return found;
  }
  const RString model = NormalizeModelName(name.c_str());
  if (!FileExists(model.CStr())) WarningMessageF("Shape %s not found", name.c_str());
  return model.CStr();
}
