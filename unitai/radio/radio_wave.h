#pragma once
// A whole recorded radio sound said instead of words: a "CfgRadio" sound
// by name, or ("#name") a player's own sound from the folder of his custom
// files. What the channel needs of it: the chat line's title (and the
// headquarters' name when no unit says it), the file and how it sounds.
//
// A player's sound name comes from a client: it only ever names a file
// of a sound kind directly inside that player's "sound" folder.

#include <string>

#include "core/strings/rstring.h"
#include "unitai/radio/basic_speaker.h"

class ParamEntry;

// What the missions layer answers about radio sounds and the profile; the
// composition root installs it. The default finds no sound and knows no
// profile folder.
class RadioWaveSounds {
 public:
  struct Sound {
    std::string file;
    float volume = 1.0f;
    float frequency = 1.0f;
    float distance = 0.0f;
    RString title;
  };

  virtual ~RadioWaveSounds() = default;
  // The "CfgRadio" class of that name (the mission's first): its sound and
  // "title"; false without one.
  virtual bool FindRadioSound(const RString& name, Sound& sound) const { return false; }
  // The current profile's folder with a trailing separator; empty without one.
  virtual std::string ProfileFolder() const { return std::string(); }
  // The folder below which players' custom files lie ("players/<name>/");
  // empty without one.
  virtual std::string PlayersRoot() const;
  // The running mission's folder with a trailing separator, where the
  // sound files a sentence names itself (words that start with a
  // backslash) are looked for first; empty without a mission.
  virtual std::string MissionFolder() const { return std::string(); }
};
const RadioWaveSounds& TheRadioWaveSounds();
// Null puts the default back; returns the previous.
const RadioWaveSounds* InstallRadioWaveSounds(const RadioWaveSounds* sounds);

struct RadioWave {
  // The chat line's text; empty for a sound that is not found.
  RString title;
  // Who the chat line names when no unit says the sound: the headquarters
  // identity's "name".
  RString senderName;
  // Nothing is played for an empty file.
  RadioWaveSounds::Sound sound;
  bool playerSound = false;
  // A player's sound, or a "CfgRadio" class of the name.
  bool found = false;
};

inline constexpr size_t kMaxRadioWaveTitle = 255;

// The wave of that name for a unit (or, without one, the headquarters
// identity of `CfgHQIdentities` under the root) and a player (empty: the
// server's own profile).
RadioWave ResolveRadioWave(const ParamEntry& root, const RString& wave, bool hasUnit, const RString& identityName,
                           const RString& playerName, const RadioWaveSounds& sounds);

// The voice a headquarters identity of `CfgHQIdentities` under the root
// speaks with: its "speaker" (falling back as any voice does) at its
// "pitch" (1 without one). No voice without such an identity.
UnitSpeaker HeadquartersSpeaker(const ParamEntry& root, const RString& identityName);

// The player's own sound file: "<profile>sound/<file>" for an empty player
// name, else "<players root>players/<escaped name>/sound/<file>". Empty
// for a name that is not a plain sound file name or without a folder.
std::string PlayerRadioSoundFile(const std::string& fileName, const RString& playerName,
                                 const RadioWaveSounds& sounds);
