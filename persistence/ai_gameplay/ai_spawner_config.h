#pragma once
// The AI spawner's configuration: the class "AISpawnerParams" of the
// world's spawner class, with its economy, herd and ambient entries, and the
// cumulative chance tables that pick agent types and configuration names.
// Class names are matched by case-insensitive prefix.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ParamEntry;
class IAiWorld;

namespace VXSpawner {

// Running sums of relative chances.
struct ChanceTable {
  std::vector<float> sums;

  // n running sums of the chances divided by the smallest normal one (by 1
  // when none is normal); items beyond the chances given count 1 (divided
  // by the same).
  static ChanceTable Build(size_t count, const std::vector<float>& chances);
  // The first index whose running sum is greater than r times the last, r
  // in [0, 1); -1 when the table is empty or no sum is greater.
  int32_t Draw(float r) const;
};

// An economy template's coefficient of the ambient limits.
struct EconomyEntry {
  uint32_t nameHash = 0;
  float spawningCoefficient = 1.0f;
};

struct AgentTypeEntry {
  std::vector<std::string> agentConfigNames;
  ChanceTable chances;
};

struct AmbientEntry {
  int32_t globalCountMax = 0;
  int32_t zoneCountMax = 0;
  int32_t zoneCountMin = 0;
  float playerSpawnRadiusNear = 0.0f;
  float playerSpawnRadiusFar = 0.0f;
  float zoneTouchDisableEditPeriod = 30.0f;
  // The name hash of "economyTemplateName"; 0 without one.
  uint32_t economyTemplate = 0;
  std::vector<uint32_t> usableTerritories;
  // The group behaviour template's name hash when the AI world has it.
  std::optional<uint32_t> groupBehaviourTemplate;
  std::vector<AgentTypeEntry> agentTypes;
  ChanceTable agentTypeChances;
};

struct HerdAgentType {
  std::string name;
  std::vector<std::string> agentConfigNames;
  int32_t countMin = 0;
  int32_t countMax = 10;
};

struct HerdEntry {
  std::string name;
  int32_t herdsCount = 10;
  std::vector<HerdAgentType> agentTypes;
  std::vector<uint32_t> usableTerritories;
  std::string groupBehaviourTemplateName;
  std::optional<uint32_t> groupBehaviourTemplate;
};

// Whether the name begins with the prefix, letters compared without case.
bool HasPrefixNoCase(std::string_view name, std::string_view prefix);

// The entries of one class of "AISpawnerParams"; the AI world resolves the
// group behaviour templates.
EconomyEntry ReadEconomyEntry(const ParamEntry& entry);
HerdEntry ReadHerdEntry(const ParamEntry& entry, const IAiWorld& ai);
AmbientEntry ReadAmbientEntry(const ParamEntry& entry, const IAiWorld& ai);
// The texts of "territoriesFiles", in order.
std::vector<std::string> ReadTerritoryPaths(const ParamEntry& params);

}  // namespace VXSpawner
