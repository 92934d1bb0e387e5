#pragma once
// The program-wide achievements table, filled from the configuration's
// class "CfgAchievements" when the server is made: each achievement names
// the statistic that counts towards it and the value that unlocks it.

#include <cstdint>
#include <string>
#include <vector>

class ParamEntry;

struct AchievementEntry {
  std::string name;
  std::string progressStat;
  float unlockValue = 0.0f;
  // The statistic's index; -1 for a statistic that does not exist, which
  // never unlocks.
  int32_t statIndex = -1;
};

// The index of a statistic by name; "characterTimeAlive" is the only one.
int32_t AchievementStatIndex(const std::string& stat);
// Appends one entry per class of `achievements` (a class entry).
void AddAchievements(const ParamEntry& achievements, std::vector<AchievementEntry>& table);
std::vector<AchievementEntry>& TheAchievements();
