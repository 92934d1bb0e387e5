#pragma once
// What the mission cycle asks of the missions layer and the world: the
// multiplayer missions on offer, finding, describing, loading and starting
// one, whether it has ended, the difficulty table and the world's date.
// Until the missions layer exists, the server runs the built-in empty
// mission: it is found, loads and starts at once, has no content and
// never ends.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/server/server_config.h"

class DifficultySettings;

// One multiplayer mission on offer.
struct MPMissionEntry {
  std::string name;
  std::string world;
  std::string displayName;
  std::array<int32_t, 4> values{};
};

// Where a mission was found.
enum class MissionSource : int32_t { None, BuiltIn, Bank, Folder };

struct MissionLocation {
  MissionSource source = MissionSource::None;
  // The name the mission bank shows; empty for the other sources.
  std::string displayName;
  // The bank that holds the mission, by its own name (without folder or
  // extension), for the header's addon list.
  std::string bankName;
};

// One class of the description's "Params".
struct MissionParamDescription {
  std::string name;
  std::string title;
  std::vector<float> values;
  std::vector<std::string> texts;
  float defaultValue = 0.0f;
};

// The parts of the mission's description ("description.ext" and its
// "Header") the server reads.
struct MissionDescription {
  std::string gameType;
  std::optional<int32_t> maxPlayers;
  // The mission's intel name and the server's own name for it; either may
  // be empty.
  std::string intelName;
  std::string serverName;
  std::string description;
  std::string fileName;
  std::string fileDir;
  std::vector<std::string> addons;
  bool disabledAI = false;
  bool aiKills = false;
  bool destroyDisconnected = true;
  std::string titleParam1;
  std::vector<float> valuesParam1;
  std::vector<std::string> textsParam1;
  std::optional<float> defValueParam1;
  std::string titleParam2;
  std::vector<float> valuesParam2;
  std::vector<std::string> textsParam2;
  std::optional<float> defValueParam2;
  std::vector<MissionParamDescription> params;
  // Chat channels the mission switches off.
  std::vector<int32_t> disableChannels;
};

inline constexpr int kMissionDifficultyFlagCount = 20;

// One row of the game's difficulty table.
struct MissionDifficulty {
  std::string name;
  std::array<uint8_t, kMissionDifficultyFlagCount> flags{};
  uint8_t extendedInfoType = 0;

  friend bool operator==(const MissionDifficulty&, const MissionDifficulty&) = default;
};

class IMissionHost {
 public:
  virtual ~IMissionHost() = default;

  virtual std::vector<MPMissionEntry> EnumerateMPMissions() = 0;
  // Finds the mission `name` of the world `world`.
  virtual MissionLocation Locate(const std::string& name, const std::string& world) = 0;
  // Makes the mission current under `currentName` and reads its
  // description; false when it cannot.
  virtual bool LoadDescription(const std::string& world, const std::string& name,
                               const std::string& currentName) = 0;
  virtual const MissionDescription& Description() const = 0;
  // The current mission's bank file; empty when it has none.
  virtual std::string CurrentBankFile() const = 0;
  // Loads the "Mission" part of the current mission.
  virtual bool LoadMainMission() = 0;
  virtual bool WorldLoadingDone() = 0;
  virtual void SwitchWorld(const std::string& world) = 0;
  // The mission parameters as the scripts see them: "param1", "param2"
  // and "paramsArray" in the global namespace.
  virtual void SetScriptParameters(float param1, float param2,
                                   const std::vector<float>& paramsArray) = 0;
  virtual bool StartMission() = 0;
  virtual void RunStartScripts() = 0;
  virtual bool MissionEnded() = 0;
  // The error text the mission left since the last call, with its level;
  // empty when none.
  virtual std::string TakeErrorText(int32_t& level) = 0;
  virtual const std::vector<MissionDifficulty>& Difficulties() const = 0;
  // The game's current difficulty index.
  virtual int32_t CurrentDifficulty() const = 0;
  virtual void SetDate(const ServerStartTime& date) = 0;
  virtual ServerStartTime Date() const = 0;
  // Deletes the current mission's save slots and its saved weapons file;
  // a host without saves has none to delete.
  virtual void DeleteSaveGames() {}
};

// The name of the built-in empty mission; the configuration's template
// names it with a world: "Empty.<world>".
inline constexpr const char* kBuiltInEmptyMission = "Empty";

// The interim host the server runs until the missions layer exists: one
// built-in empty mission, found in every world, played on the game's own
// difficulty levels.
class BuiltInEmptyMissionHost final : public IMissionHost {
 public:
  // The levels and the current index are the settings' own, read when asked.
  explicit BuiltInEmptyMissionHost(const DifficultySettings& difficulties);
  // The game's difficulty settings.
  BuiltInEmptyMissionHost();

  std::vector<MPMissionEntry> EnumerateMPMissions() override;
  MissionLocation Locate(const std::string& name, const std::string& world) override;
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override;
  const MissionDescription& Description() const override { return description_; }
  std::string CurrentBankFile() const override { return std::string(); }
  bool LoadMainMission() override { return loaded_; }
  bool WorldLoadingDone() override { return true; }
  void SwitchWorld(const std::string& world) override { world_ = world; }
  void SetScriptParameters(float, float, const std::vector<float>&) override {}
  bool StartMission() override { return loaded_; }
  void RunStartScripts() override {}
  bool MissionEnded() override { return false; }
  std::string TakeErrorText(int32_t& level) override {
    level = 0;
    return std::string();
  }
  // One row per level of the settings; rows stay in place while the levels
  // do not change.
  const std::vector<MissionDifficulty>& Difficulties() const override;
  // The settings' selected level.
  int32_t CurrentDifficulty() const override;
  void SetDate(const ServerStartTime& date) override { date_ = date; }
  ServerStartTime Date() const override { return date_; }

 private:
  const DifficultySettings& settings_;
  MissionDescription description_;
  mutable std::vector<MissionDifficulty> difficulties_;
  std::string world_;
  bool loaded_ = false;
  ServerStartTime date_;
};

// The process's interim host, used when the server is given none.
IMissionHost& TheBuiltInMissionHost();
