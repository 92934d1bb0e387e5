#pragma once
// A mission written as one script ("mission.sqf"): loading its main part
// only remembers the script, starting it runs the script to its end in the
// mission namespace.

#include "missions/mission_with_params.h"

class FilePreprocessor;
class GameDataNamespace;

// Preprocesses the file and runs it at once in the namespace, inside a
// context of its own; false (with the preprocessor's error in the
// preprocessor) when it cannot be preprocessed.
bool RunScriptFileNow(const char* path, GameDataNamespace& space, FilePreprocessor& preprocessor);
// The same with a preprocessor of its own.
bool RunScriptFileNow(const char* path, GameDataNamespace& space);

class ScriptedMission final : public MissionWithParams {
 public:
  ScriptedMission() = default;
  explicit ScriptedMission(float uniform) : MissionWithParams(uniform) {}

  // Preprocesses the script and executes it, in a context of its own that
  // is popped again, in the World's mission namespace. Nothing before a
  // successful load or without a World.
  void CreateVehicles(AutoArray<VehicleInit>& inits, int32_t mode) override;
  void PreloadAddons(RString) override {}
  // Stores the mode in the World.
  void SetMode(int32_t mode) override;
  void AddMarkers() override {}
  // Its own addon list, which nothing fills: the parameters file's addons
  // stay with the common part.
  AutoArray<RString> GetAddons() const override { return addonList_; }
  // True exactly for the part "Mission" (letter case aside): the path is
  // kept and the mission counts as loaded.
  bool Load(const char* path, const char* className) override;
  bool IsEmpty() const override { return !loaded_; }

  const RString& ScriptPath() const { return scriptPath_; }

 private:
  RString scriptPath_;
  AutoArray<RString> addonList_;
  bool loaded_ = false;
};
