#pragma once
// Mission resources by configuration name: music, sounds, sound effects
// and title resources are looked up in the current mission's description
// first, then in the global configuration, so that a mission can add or
// shadow resources without changing the data banks; pictures and models
// are looked up in the mission folder, then in "dtaExt\". Sound files
// named by the mission's own description lie in its folder. Nothing is
// cached: each call looks the name up again.

#include <memory>
#include <string>
#include <vector>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"

class ParamEntry;

// A sound file as the sound system holds it; opaque here.
class SoundFile;

// The sound system's part of the lookups: a handle for a sound file once
// its name is final. Until a sound system is installed every answer is
// null.
class MissionSoundFiles {
 public:
  virtual ~MissionSoundFiles() = default;
  virtual std::shared_ptr<const SoundFile> Open(const RString& fileName) { return nullptr; }
};

// The installed sound files; never null.
MissionSoundFiles& TheMissionSoundFiles();
// Installs one (null: the stand-in again) and returns the previous.
MissionSoundFiles* InstallMissionSoundFiles(MissionSoundFiles* files);

// One sound of a sound effect: the sound parameters, four further numbers
// (read only from an array of exactly 8 items) and the sound file's handle.
struct SoundEntry {
  SoundPars pars;
  float extra[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::shared_ptr<const SoundFile> file;
};

// The member of the class, its base classes searched too; null when absent.
ParamEntryPtr FindConfigMember(const ParamEntry& configClass, const char* name);

// CfgMusic: "Music %s not found" to the report log when absent.
ParamEntryPtr FindMusicSoundPars(const RString& name, SoundPars& pars);
// CfgSounds, a leading "@" dropped: warning "Sound %s not found".
ParamEntryPtr GetSoundParsByName(const RString& name, SoundPars& pars);
// CfgSFX, a leading "@" dropped: the "empty" sound and one entry per name
// of "sounds"; warning "SFX %s not found". The list is left as it was then.
ParamEntryPtr FindSFXSoundPars(const RString& name, SoundEntry& empty,
                               std::vector<SoundEntry>& sounds);
// RscTitles: warning "Resource title %s not found".
ParamEntryPtr FindTitleResource(const RString& name);
// CfgRadio: the message's "sound", its file in the mission folder when the
// mission defines it; warning "Radio message %s not found" unless quiet.
ParamEntryPtr FindRadioMessage(const RString& name, SoundPars& pars, bool quiet);
// A picture: the lower-cased name in the mission folder or "dtaExt\", else
// the texture name; empty (and a level-1 "Picture %s not found") when
// none exists. Empty names and procedural ones ("#...") are returned as
// they are.
std::string FindMissionResourceFile(const std::string& name);
// A model: the name in the mission folder or "dtaExt\" as it is, else the
// normalised model name, with the warning "Shape %s not found" when that
// does not exist either.
std::string FindShapeResource(const std::string& name);
