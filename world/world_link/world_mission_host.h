#pragma once
// The mission host of a server with a World: the mission lookups, the
// descriptions and the loading stay the inner host's, while switching the
// world, starting the mission, the world's loading state, the mission's end
// and the script parameters go to the process's World. Without a World
// every call is the inner host's.

#include "network/server/mission_host.h"

class WorldMissionHost final : public IMissionHost {
 public:
  explicit WorldMissionHost(IMissionHost& inner) : inner_(inner) {}

  std::vector<MPMissionEntry> EnumerateMPMissions() override { return inner_.EnumerateMPMissions(); }
  MissionLocation Locate(const std::string& name, const std::string& world) override {
    return inner_.Locate(name, world);
  }
  // The World's mission ends first (a restart too), then the inner host
  // loads the description.
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override;
  const MissionDescription& Description() const override { return inner_.Description(); }
  std::string CurrentBankFile() const override { return inner_.CurrentBankFile(); }
  bool LoadMainMission() override { return inner_.LoadMainMission(); }
  bool WorldLoadingDone() override;
  void SwitchWorld(const std::string& world) override;
  // "param1", "param2" and "paramsArray" where the mission's scripts find
  // their global names: the World's mission namespace.
  void SetScriptParameters(float param1, float param2,
                           const std::vector<float>& paramsArray) override;
  // The current mission in the networked mode, then the World's start.
  bool StartMission() override;
  void RunStartScripts() override { inner_.RunStartScripts(); }
  bool MissionEnded() override;
  std::string TakeErrorText(int32_t& level) override { return inner_.TakeErrorText(level); }
  const std::vector<MissionDifficulty>& Difficulties() const override {
    return inner_.Difficulties();
  }
  int32_t CurrentDifficulty() const override { return inner_.CurrentDifficulty(); }
  // The World's clocks, through World::SetDate and GetGameDateTime.
  void SetDate(const ServerStartTime& date) override;
  ServerStartTime Date() const override;
  void DeleteSaveGames() override { inner_.DeleteSaveGames(); }

 private:
  IMissionHost& inner_;
};
