/*
 * Reads achievement classes from the configuration into a table that lives as long as the process.
 */
#include "network/server/achievements.h"

#include "config/param_class.h"
#include "config/param_entry.h"

int32_t AchievementStatIndex(const std::string& stat) {
  return stat == "characterTimeAlive" ? 0 : -1;
}

void AddAchievements(const ParamEntry& achievements, std::vector<AchievementEntry>& table) {
  const int count = achievements.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = achievements.GetEntryByIndex(i);
    // Plain values beside the classes are passed over.
    if (!entry || !entry->IsClass()) continue;
    AchievementEntry achievement;
    achievement.name = entry->GetName().CStr();
    const ParamClass* const cls = entry->GetClassInterface();
    if (const ParamEntryPtr stat = cls->FindEntry("progressStat")) {
      achievement.progressStat = stat->GetValueString().CStr();
    }
    if (const ParamEntryPtr unlock = cls->FindEntry("unlockValue")) {
      achievement.unlockValue = unlock->GetFloat();
    }
    // This needs progressStat to be read already; a class without that entry keeps an empty name
    // and gets -1.
    achievement.statIndex = AchievementStatIndex(achievement.progressStat);
    // Entries are appended without a search for duplicates, so loading the same classes twice
    // lists them twice.
    table.push_back(std::move(achievement));
  }
}

std::vector<AchievementEntry>& TheAchievements() {
  static std::vector<AchievementEntry> table;
  return table;
}
