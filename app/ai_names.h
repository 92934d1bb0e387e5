#pragma once
// The names under which scripts, configuration and saves know the AI
// features ("enableAIFeature") and the AI skills ("skill", "setSkill", a
// person's saved skills, "CfgAISkill"). One table of each serves every
// user.

#include <cstdint>

#include "core/strings/enum_name_entry.h"

inline constexpr int32_t kAIFeatureCount = 2;
inline constexpr int32_t kAISkillCount = 10;
// What a name lookup answers for a name no row has.
inline constexpr int32_t kAINameNotFound = INT32_MIN;

// The rows in value order: "AwareFormationSoft", "CombatFormationSoft";
// "AimingSpeed" ... "General".
const EnumNameEntry* GetAIFeatureNames();
const EnumNameEntry* GetAISkillNames();

// The value of the name, case ignored; kAINameNotFound for none.
int32_t GetAIFeatureValue(const char* name);
int32_t GetAISkillValue(const char* name);
// The name of the skill; "" for a value no row has.
const char* GetAISkillName(int32_t value);
