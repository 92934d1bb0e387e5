// Radio sound names and player names from clients: the bytes up to the
// first zero byte are the sound's name, the rest the player's. Whatever
// they hold, a player's sound is only ever a file directly inside that
// player's own "sound" folder (or the profile's), of a sound kind, and its
// title is never longer than a title may be.

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/user_folders.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "unitai/radio/radio_wave.h"

namespace radio_wave_name_fuzz {
namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Folders final : public RadioWaveSounds {
 public:
  bool FindRadioSound(const RString& name, Sound& sound) const override {
    sound.file = "radio\\said.wss";
    sound.title = name;
    return true;
  }
  std::string ProfileFolder() const override { return "/profile\\"; }
  std::string PlayersRoot() const override { return "/root/"; }
};

bool IsSoundExtension(const std::string& file) {
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = file.substr(dot);
  return strcasecmp(extension.c_str(), ".wav") == 0 || strcasecmp(extension.c_str(), ".wss") == 0 ||
         strcasecmp(extension.c_str(), ".ogg") == 0;
}

void CheckPlayerFile(const std::string& file, const std::string& player) {
  if (file.empty()) return;
  const std::string folder =
      player.empty() ? std::string("/profile/sound/") : "/root/players/" + EncodeFileName(player) + "/sound/";
  Check(file.compare(0, folder.size(), folder) == 0);
  const std::string name = file.substr(folder.size());
  Check(!name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos);
  Check(IsSoundExtension(name));
}

}  // namespace
}  // namespace radio_wave_name_fuzz

extern "C" int VORN_FUZZ_ENTRY(radio_wave_name_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace radio_wave_name_fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find('\0');
  const std::string wave = bytes.substr(0, split);
  const std::string player = split == std::string::npos ? std::string() : bytes.substr(split + 1);
  // Names are texts: a zero byte ends them.
  const std::string playerText = player.substr(0, player.find('\0'));
  static const Folders folders;
  static ParamFile root;
  const RadioWave resolved = ResolveRadioWave(root, RString(wave.c_str()), false, RString("HQ"),
                                              RString(playerText.c_str()), folders);
  Check(resolved.title.GetLength() <= kMaxRadioWaveTitle || !resolved.playerSound);
  if (resolved.playerSound) {
    Check(!wave.empty() && wave[0] == '#');
    CheckPlayerFile(resolved.sound.file, playerText);
  }
  CheckPlayerFile(PlayerRadioSoundFile(wave, RString(playerText.c_str()), folders), playerText);
  return 0;
}
