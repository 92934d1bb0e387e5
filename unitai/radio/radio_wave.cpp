/*
 * Turns a wave name into what the channel shows and plays, and finds the voice of a headquarters
 * identity. A leading "#" leads to a file path built from a player's folder; other names are asked
 * of the sound provider passed in. The installed provider is a process-wide pointer that starts at
 * a built-in default.
 */
#include "unitai/radio/radio_wave.h"

#include <strings.h>

#include <atomic>
#include <string_view>

#include "app/user_folders.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace radio_wave {
namespace {

const RadioWaveSounds kNoSounds;
// Never null: installing null stores the default's address instead. The pointer is not owned, so
// an installed object must outlive its use; the atomic covers the pointer and not the object
// behind it.
std::atomic<const RadioWaveSounds*> gSounds{&kNoSounds};

constexpr const char* kSoundExtensions[] = {".wav", ".wss", ".ogg"};

bool HasSoundExtension(std::string_view name) {
  // The last dot decides, without regard to case: "a.b.WAV" passes, while "wav" has no dot and
  // fails.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension(name.substr(dot));
  for (const char* const allowed : kSoundExtensions) {
    if (strcasecmp(extension.c_str(), allowed) == 0) return true;
  }
  return false;
}

// A file directly inside the folder: no separator, no drive, no "..".
bool IsPlainSoundFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Two dots in a row are refused anywhere, so "a..wav" fails as well as "../a.wav". Both slash
  // directions and the colon are refused whatever the platform.
  if (name.find_first_of("/\\:") != std::string_view::npos || name.find("..") != std::string_view::npos) return false;
  return HasSoundExtension(name);
}

// The folder on disk with one trailing '/' (the profile's folder comes in
// engine form, ending in a backslash).
std::string WithSeparator(std::string folder) {
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // An empty folder stays empty instead of becoming "/", because the callers read empty as having
  // no folder.
  return folder.empty() ? folder : folder + "/";
}

// The name without "#", cut to the title's length, without its extension.
RString PlayerSoundTitle(const std::string& name) {
  // The cut comes before the extension is dropped: "my.song.ogg" gives "my.song", and in a name
  // beyond the limit the last dot within the kept part ends the title.
  std::string title = name.substr(0, kMaxRadioWaveTitle);
  if (const size_t dot = title.rfind('.'); dot != std::string::npos) title.erase(dot);
  return RString(title.c_str());
}

RString StringOf(const ParamEntryPtr& entry) { return entry ? entry->GetValueString() : RString(); }

}  // namespace
}  // namespace radio_wave

std::string RadioWaveSounds::PlayersRoot() const { return UserDataFolder(); }

const RadioWaveSounds& TheRadioWaveSounds() { return *radio_wave::gSounds.load(); }

const RadioWaveSounds* InstallRadioWaveSounds(const RadioWaveSounds* sounds) {
  const RadioWaveSounds* const previous =
      radio_wave::gSounds.exchange(sounds != nullptr ? sounds : &radio_wave::kNoSounds);
  // The default is reported as null, so handing the returned value back to this function restores
  // the earlier state.
  return previous == &radio_wave::kNoSounds ? nullptr : previous;
}

std::string PlayerRadioSoundFile(const std::string& fileName, const RString& playerName,
                                 const RadioWaveSounds& sounds) {
  if (!radio_wave::IsPlainSoundFileName(fileName)) return std::string();
  if (playerName.IsEmpty()) {
    // With the profile folder "/p/", "hit.ogg" becomes "/p/sound/hit.ogg".
    const std::string profile = sounds.ProfileFolder();
    const std::string folder = radio_wave::WithSeparator(profile);
    return folder.empty() ? std::string() : folder + "sound/" + fileName;
  }
  const std::string root = radio_wave::WithSeparator(sounds.PlayersRoot());
  if (root.empty()) return std::string();
  // The player's name becomes a folder name here, so it is encoded first.
  return root + "players/" + EncodeFileName(playerName.CStr()) + "/sound/" + fileName;
}

RadioWave ResolveRadioWave(const ParamEntry& root, const RString& wave, bool hasUnit, const RString& identityName,
                           const RString& playerName, const RadioWaveSounds& sounds) {
  RadioWave result;
  if (wave.IsEmpty()) return result;
  if (wave.CStr()[0] == '#') {
    const std::string name(wave.CStr() + 1);
    result.playerSound = true;
    // Set even when the file below comes out empty: the title can still be shown while nothing is
    // played.
    result.found = true;
    result.title = radio_wave::PlayerSoundTitle(name);
    result.sound.file = PlayerRadioSoundFile(name, playerName, sounds);
    return result;
  }
  if (!sounds.FindRadioSound(wave, result.sound)) {
    // The lookup fills the sound in place, so whatever it wrote before failing is thrown away.
    result.sound = RadioWaveSounds::Sound{};
    result.sound.file.clear();
    return result;
  }
  result.found = true;
  result.title = result.sound.title;
  // A unit takes precedence over the identity, whose name is looked up just for sounds said
  // without a unit.
  if (!hasUnit && !identityName.IsEmpty()) {
    const ParamEntryPtr identities = root.FindEntry("CfgHQIdentities");
    const ParamEntryPtr identity =
        identities && identities->IsClass() ? identities->FindEntry(identityName.CStr()) : ParamEntryPtr();
    if (identity && identity->IsClass()) result.senderName = radio_wave::StringOf(identity->FindEntry("name"));
  }
  return result;
}

UnitSpeaker HeadquartersSpeaker(const ParamEntry& root, const RString& identityName) {
  const ParamEntryPtr identities = root.FindEntry("CfgHQIdentities");
  const ParamEntryPtr identity = identities && identities->IsClass() && !identityName.IsEmpty()
                                     ? identities->FindEntry(identityName.CStr())
                                     : ParamEntryPtr();
  if (!identity || !identity->IsClass()) return UnitSpeaker{};
  UnitSpeaker speaker;
  speaker.speaker = Ref<BasicSpeaker>(new BasicSpeaker(root, radio_wave::StringOf(identity->FindEntry("speaker"))));
  const ParamEntryPtr pitch = identity->FindEntry("pitch");
  // A class or an array cannot be read as a number; in that case, or without the entry, the
  // speaker keeps its default pitch.
  if (pitch && !pitch->IsClass() && !pitch->IsArray()) speaker.pitch = pitch->GetFloat();
  return speaker;
}
