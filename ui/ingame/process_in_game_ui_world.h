#pragma once
// The in-game UI's view of this process: the input object, the session's
// difficulty, the landscape's heights, the string tables and the units'
// side relations. What no layer
// answers yet keeps the stand-in's answer (see InGameUIWorld).

#include "ui/ingame/in_game_ui_world.h"

class ProcessInGameUIWorld final : public InGameUIWorld {
 public:
  ActionQueries& Input() const override;
  std::optional<float> SurfaceHeight(float x, float z) const override;
  bool DifficultyFlag(const char* name) const override;
  int32_t DifficultyIndex() const override;
  RString Localize(const char* id) const override;
  // The unit's own side relations; a side outside the known ones is
  // neither.
  bool IsFriendly(const AIBrain& unit, int32_t side) const override;
  bool IsEnemy(const AIBrain& unit, int32_t side) const override;
};

// Installs the process's view for the in-game UI; the one of the process.
void InstallProcessInGameUIWorld();
