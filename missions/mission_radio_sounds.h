#pragma once
// The radio's recorded sounds as the running mission answers them: a
// "CfgRadio" sound (the mission's first, its file in the mission folder)
// with its title, the current profile's folder, the folder players'
// uploaded custom files lie below on this server, and the mission's own
// folder.

#include "unitai/radio/radio_wave.h"

class MissionRadioWaveSounds final : public RadioWaveSounds {
 public:
  bool FindRadioSound(const RString& name, Sound& sound) const override;
  std::string ProfileFolder() const override;
  // The running server's folder of temporary files, where the upload of
  // custom files writes them ("Tmp" without one); empty without a server.
  std::string PlayersRoot() const override;
  std::string MissionFolder() const override;
};
