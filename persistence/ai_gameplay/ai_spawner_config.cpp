/*
 * Turns configuration classes into plain entry structs and builds the chance tables for weighted
 * random picks. The small readers at the top share one rule: a member that is absent or of the
 * wrong kind counts as not given, so the entry readers fall back to a default or an empty list
 * instead of failing. Names that are only compared later are stored as hashes, and a group
 * behaviour template is kept only when the AI world has it. Build makes the running sums once at
 * load time, and Draw then needs a single random number for each pick.
 */
#include "persistence/ai_gameplay/ai_spawner_config.h"

#include <cmath>
#include <limits>

#include "ai/ai_world.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/name_hash_crc.h"

namespace ai_spawner_config {

// Chances at or below this value, such as zero, negative or denormal ones, are not used as the
// divisor in ChanceTable::Build.
constexpr float kSmallestNormal = std::numeric_limits<float>::min();

// A member that holds one value (not a class, not an array).
ParamEntryPtr ValueMember(const ParamEntry& owner, const char* name) {
  ParamEntryPtr member = owner.FindEntry(name);
  // An empty pointer covers both an absent member and one of the wrong kind, so the callers need a
  // single test before using their fallback.
  if (!member || member->IsClass() || member->IsArray()) return {};
  return member;
}

int32_t ReadInt(const ParamEntry& owner, const char* name, int32_t fallback) {
  const ParamEntryPtr member = ValueMember(owner, name);
  return member ? member->GetInt() : fallback;
}

float ReadFloat(const ParamEntry& owner, const char* name, float fallback) {
  const ParamEntryPtr member = ValueMember(owner, name);
  return member ? member->GetFloat() : fallback;
}

std::optional<std::string> ReadText(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr member = ValueMember(owner, name);
  if (!member) return std::nullopt;
  return std::string(member->GetValueString().CStr());
}

ParamEntryPtr ArrayMember(const ParamEntry& owner, const char* name) {
  ParamEntryPtr member = owner.FindEntry(name);
  if (!member || !member->IsArray()) return {};
  return member;
}

std::vector<std::string> ReadTexts(const ParamEntry& owner, const char* name) {
  std::vector<std::string> texts;
  const ParamEntryPtr array = ArrayMember(owner, name);
  if (!array) return texts;
  for (int i = 0; i < array->GetSize(); ++i) {
    const IParamArrayValue& item = array->GetItem(i);
    // A nested array is skipped without leaving a gap, so the items after it move up by one index.
    // This matters for lists that are paired by index, such as names and their chances.
    if (!item.IsArrayValue()) texts.emplace_back(item.GetValue().CStr());
  }
  return texts;
}

std::vector<float> ReadNumbers(const ParamEntry& owner, const char* name) {
  std::vector<float> numbers;
  const ParamEntryPtr array = ArrayMember(owner, name);
  if (!array) return numbers;
  for (int i = 0; i < array->GetSize(); ++i) {
    const IParamArrayValue& item = array->GetItem(i);
    if (!item.IsArrayValue()) numbers.push_back(item.GetFloat());
  }
  return numbers;
}

std::vector<uint32_t> ReadNameHashes(const ParamEntry& owner, const char* name) {
  std::vector<uint32_t> hashes;
  for (const std::string& text : ReadTexts(owner, name)) hashes.push_back(CalcNameHash(text.c_str()));
  return hashes;
}

// The template's name hash when the AI world has that template.
std::optional<uint32_t> FindTemplate(const std::string& name, const IAiWorld& ai) {
  const uint32_t hash = CalcNameHash(name.c_str());
  // Only a template known to the AI world gives a hash, so a filled optional also tells that the
  // template existed at load time.
  if (!ai.HasGroupBehaviourTemplate(hash)) return std::nullopt;
  return hash;
}

// The subclasses of the entry whose names begin with the prefix, in order.
template <typename Visit>
void ForEachClass(const ParamEntry& owner, std::string_view prefix, Visit visit) {
  for (int i = 0; i < owner.GetEntryCount(); ++i) {
    const ParamEntryPtr member = owner.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const std::string_view name(member->GetName().CStr());
    // The visitor gets what follows the prefix, in the letter case of the configuration. It is a
    // view into the member's name and has to be copied to outlive the call, as ReadHerdEntry does.
    if (VXSpawner::HasPrefixNoCase(name, prefix)) visit(*member, name.substr(prefix.size()));
  }
}

}  // namespace ai_spawner_config

namespace VXSpawner {

// With a count of 3 and the chances 2 and 4, the smallest is 2 and the steps are 1, 2 and, for the
// item without a chance, 1 / 2 = 0.5. The sums are then 1, 3 and 3.5. Chances beyond the count get
// no sum, but they still take part in the search for the smallest.
ChanceTable ChanceTable::Build(size_t count, const std::vector<float>& chances) {
  float smallest = std::numeric_limits<float>::max();
  for (const float chance : chances) {
    if (chance > ai_spawner_config::kSmallestNormal && chance < smallest) smallest = chance;
  }
  // Without a usable chance every item counts 1. Dividing by the largest
  // float instead gives denormal sums, which the simulation's flush to
  // zero turns into 0: an entry without chances would never be drawn.
  if (smallest == std::numeric_limits<float>::max()) smallest = 1.0f;
  ChanceTable table;
  table.sums.reserve(count);
  float sum = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    // A chance of zero adds nothing, so its sum equals the one before it and Draw passes over that
    // item.
    sum += (i < chances.size() ? chances[i] : 1.0f) / smallest;
    table.sums.push_back(sum);
  }
  return table;
}

// For the sums 1, 3 and 3.5, r = 0.5 gives the threshold 1.75 and so index 1. When all chances are
// zero the last sum is 0, no sum is greater than the threshold, and the result is -1.
int32_t ChanceTable::Draw(float r) const {
  if (sums.empty()) return -1;
  const float threshold = r * sums.back();
  for (size_t i = 0; i < sums.size(); ++i) {
    // The comparison has to be strict: with r = 0 the threshold is 0, and an equal test would pick
    // a first item whose chance is zero.
    if (sums[i] > threshold) return static_cast<int32_t>(i);
  }
  return -1;
}

bool HasPrefixNoCase(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Folds only the ASCII letters, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(name[i]) != lower(prefix[i])) return false;
  }
  return true;
}

EconomyEntry ReadEconomyEntry(const ParamEntry& entry) {
  using namespace ai_spawner_config;
  const std::string_view name(entry.GetName().CStr());
  // The first seven characters are dropped unchecked, so the caller must have matched the prefix.
  // A name with nothing after them gets the hash 0.
  const std::string rest(name.size() > 7 ? name.substr(7) : std::string_view());
  EconomyEntry economy;
  economy.nameHash = rest.empty() ? 0 : CalcNameHash(rest.c_str());
  economy.spawningCoefficient = ReadFloat(entry, "spawningCoefficient", 1.0f);
  return economy;
}

HerdEntry ReadHerdEntry(const ParamEntry& entry, const IAiWorld& ai) {
  using namespace ai_spawner_config;
  const std::string_view name(entry.GetName().CStr());
  HerdEntry herd;
  // Drops the first four characters in the same way; the size test keeps substr within the name.
  herd.name = std::string(name.size() > 4 ? name.substr(4) : std::string_view());
  herd.usableTerritories = ReadNameHashes(entry, "usableTerritories");
  if (std::optional<std::string> behaviour = ReadText(entry, "groupBehaviourTemplateName")) {
    herd.groupBehaviourTemplateName = std::move(*behaviour);
    // The name is kept even when the AI world lacks the template; only the optional stays empty
    // then.
    herd.groupBehaviourTemplate = FindTemplate(herd.groupBehaviourTemplateName, ai);
  }
  herd.herdsCount = ReadInt(entry, "herdsCount", 10);
  ForEachClass(entry, "AgentType", [&herd](const ParamEntry& type, std::string_view rest) {
    HerdAgentType agentType;
    agentType.name = std::string(rest);
    agentType.agentConfigNames = ReadTexts(type, "agentConfigName");
    agentType.countMin = ReadInt(type, "countMin", 0);
    agentType.countMax = ReadInt(type, "countMax", 10);
    herd.agentTypes.push_back(std::move(agentType));
  });
  return herd;
}

AmbientEntry ReadAmbientEntry(const ParamEntry& entry, const IAiWorld& ai) {
  using namespace ai_spawner_config;
  AmbientEntry ambient;
  // With both zone counts left at 0, each zone's target is 0 and the spawner finds nothing missing
  // there.
  ambient.globalCountMax = ReadInt(entry, "globalCountMax", 0);
  ambient.zoneCountMax = ReadInt(entry, "zoneCountMax", 0);
  ambient.zoneCountMin = ReadInt(entry, "zoneCountMin", 0);
  // Read as integers, kept as floats.
  ambient.playerSpawnRadiusNear = static_cast<float>(ReadInt(entry, "playerSpawnRadiusNear", 0));
  ambient.playerSpawnRadiusFar = static_cast<float>(ReadInt(entry, "playerSpawnRadiusFar", 0));
  ambient.zoneTouchDisableEditPeriod =
      static_cast<float>(ReadInt(entry, "zoneTouchDisableEditPeriod", 30));
  ambient.usableTerritories = ReadNameHashes(entry, "usableTerritories");
  if (const std::optional<std::string> economy = ReadText(entry, "economyTemplateName"))
    ambient.economyTemplate = CalcNameHash(economy->c_str());
  if (const std::optional<std::string> behaviour = ReadText(entry, "groupBehaviourTemplateName"))
    ambient.groupBehaviourTemplate = FindTemplate(*behaviour, ai);
  ForEachClass(entry, "AgentType", [&ambient](const ParamEntry& type, std::string_view) {
    AgentTypeEntry agentType;
    agentType.agentConfigNames = ReadTexts(type, "agentConfigName");
    // The table is sized by the names rather than by the chances, so an index drawn from it is
    // valid in agentConfigNames.
    agentType.chances = ChanceTable::Build(agentType.agentConfigNames.size(),
                                           ReadNumbers(type, "agentSpawnChance"));
    ambient.agentTypes.push_back(std::move(agentType));
  });
  // Has to follow the loop above, since the table needs one sum for each agent type that was read.
  ambient.agentTypeChances =
      ChanceTable::Build(ambient.agentTypes.size(), ReadNumbers(entry, "agentTypeSpawnChance"));
  return ambient;
}

std::vector<std::string> ReadTerritoryPaths(const ParamEntry& params) {
  return ai_spawner_config::ReadTexts(params, "territoriesFiles");
}

}  // namespace VXSpawner
