/*
 * Answers the radio's questions from the current mission's state at the moment of each call;
 * nothing is stored here, so a change of mission, profile or server shows in the next answer.
 */
#include "missions/mission_radio_sounds.h"

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "missions/mission_location.h"
#include "missions/mission_resources.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"

bool MissionRadioWaveSounds::FindRadioSound(const RString& name, Sound& sound) const {
  SoundPars pars;
  // Quiet, so an unknown name is told only by the false result, with sound left untouched. The
  // file name already carries the mission folder when the mission defines the message.
  const ParamEntryPtr found = FindRadioMessage(name, pars, true);
  if (!found) return false;
  sound.file = pars.name.CStr();
  sound.volume = pars.volume;
  sound.frequency = pars.frequency;
  sound.distance = pars.distance;
  // The title is optional: an entry without one gives an empty string.
  const ParamEntryPtr title = found->IsClass() ? found->FindEntry("title") : ParamEntryPtr();
  sound.title = title ? title->GetValueString() : RString();
  return true;
}

std::string MissionRadioWaveSounds::ProfileFolder() const { return GetCurrentUserDirectory(); }

std::string MissionRadioWaveSounds::PlayersRoot() const {
  const auto* const server = static_cast<const NetworkServer*>(GetNetworkManager().Server());
  if (server == nullptr) return std::string();
  const std::string& temporary = server->TemporaryFolder();
  return temporary.empty() ? std::string("Tmp") : temporary;
}

std::string MissionRadioWaveSounds::MissionFolder() const { return GetMissionDirectory(); }
