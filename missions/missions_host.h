#pragma once
// The mission operations the server's mission cycle asks of the missions
// layer: finding a template's mission (a configured class, a mission bank,
// a mission folder below "mpmissions\"), selecting it and reading its
// description, loading its main part, the warning it left and the
// difficulty table. The built-in empty mission still stands in for the
// template "Empty.<world>" when no mission of that name is found.

#include <string>

#include "missions/mission_bank_mount.h"
#include "network/server/mission_host.h"

class DifficultySettings;

class MissionsHost final : public IMissionHost {
 public:
  explicit MissionsHost(const DifficultySettings& difficulties);
  MissionsHost();

  // The missions of CfgMissions >> MPMissions; the four values are the
  // placement, minPlayers, maxPlayers and bandwidthPerClient.
  std::vector<MPMissionEntry> EnumerateMPMissions() override;
  // A name or world with "..", a separator, a drive or more than 79
  // characters is refused with a line and found nowhere.
  MissionLocation Locate(const std::string& name, const std::string& world) override;
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override;
  const MissionDescription& Description() const override { return description_; }
  std::string CurrentBankFile() const override { return bankFile_; }
  bool LoadMainMission() override;
  bool WorldLoadingDone() override { return true; }
  void SwitchWorld(const std::string& world) override { builtIn_.SwitchWorld(world); }
  void SetScriptParameters(float, float, const std::vector<float>&) override {}
  bool StartMission() override { return loaded_; }
  // The mission's init scripts, once the World's start reported success.
  void RunStartScripts() override;
  // The current mission's save slots and "weapons.cfg".
  void DeleteSaveGames() override;
  bool MissionEnded() override { return false; }
  // The last warning text and the highest level raised since the last call.
  std::string TakeErrorText(int32_t& level) override;
  const std::vector<MissionDifficulty>& Difficulties() const override {
    return builtIn_.Difficulties();
  }
  int32_t CurrentDifficulty() const override { return builtIn_.CurrentDifficulty(); }
  void SetDate(const ServerStartTime& date) override { builtIn_.SetDate(date); }
  ServerStartTime Date() const override { return builtIn_.Date(); }

 private:
  enum class Found { None, Configured, Bank, Folder, BuiltIn };

  // Steps of the bring-up: the configured class, the bank, the folder.
  Found Find(const std::string& name, const std::string& world) const;
  void ReadDescription();

  BuiltInEmptyMissionHost builtIn_;
  MissionDescription description_;
  std::string bankFile_;
  // The bank of the mission played from one, mounted as its temporary copy
  // until the next selection.
  MissionBankMount bankMount_;
  bool loaded_ = false;
  bool builtInLoaded_ = false;
};

// Reads the parts of a mission's description tree the server uses:
// "Header", "titleParam1/2", "valuesParam1/2", "textsParam1/2",
// "defValueParam1/2", "Params" (at most 1,024 classes), "disableChannels",
// "disabledAI", "aiKills" and "destroyDisconnected".
class ParamFile;
MissionDescription ReadMissionDescription(const ParamFile& description);
