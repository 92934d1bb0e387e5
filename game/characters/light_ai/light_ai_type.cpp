/*
 * Fills a light AI character type from its configuration class and answers lookups on the result.
 * The load runs the base type first, then reads the agent template, the step noises, the damage
 * sphere ammunition and the attacks. Names that serve as keys or are matched later are kept as
 * CalcNameHash values, so a lookup must hash its name the same way. Ammunition for spheres and
 * attacks goes through one helper, which asks the type bank and may answer null. The attacks are
 * sorted once, after the last is read.
 */
#include "game/characters/light_ai/light_ai_type.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "core/name_hash_crc.h"
#include "entities/type_config_reads.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/light_ai/light_ai_brain.h"

namespace light_ai_type {
namespace {

// An entry of that name that is a plain value or an array counts as absent, so callers need only
// test for null.
ParamEntryPtr LightAIMemberClass(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  if (found && found->IsClass()) return found;
  return ParamEntryPtr();
}

bool ClassIn(const ParamEntryPtr& root, const RString& name) {
  if (!root || !root->IsClass()) return false;
  const ParamEntryPtr member = root->FindEntry(name.CStr());
  return member && member->IsClass();
}

// Whole metres; a distance that is no number sorts as 0.
int64_t WholeMetres(float distance) {
  // Infinity takes this path too: such an attack sorts among those below one metre, not last.
  if (!std::isfinite(distance)) return 0;
  // The clamp comes before the cast because converting a float outside the range of int64_t is
  // undefined.
  return static_cast<int64_t>(std::clamp(std::trunc(distance), -1.0e12f, 1.0e12f));
}

// A missing key and an empty text give the same hash.
uint32_t HashOfText(const ParamEntryPtr& cls, const char* key) {
  RString text;
  if (!TryReadText(cls, key, text)) text = "";
  return CalcNameHash(text.CStr());
}

}  // namespace
}  // namespace light_ai_type

void SortAttackActions(AutoArray<LightAIAttackAction>& actions) {
  // A strict weak order: comparing truncated differences is not transitive
  // (1.2 and 1.9 equal, 1.9 and 2.5 equal, 1.2 before 2.5).
  std::stable_sort(actions.begin(), actions.end(), [](const LightAIAttackAction& a, const LightAIAttackAction& b) {
    // Attacks configured at 2.5, 1.9 and 1.2 have the keys 2, 1 and 1 and end as 1.9, 1.2, 2.5:
    // the stable sort leaves the equal pair in its configured order.
    return light_ai_type::WholeMetres(a.distance) < light_ai_type::WholeMetres(b.distance);
  });
}

// The bank is held by reference and used during Load, so it must still exist then.
LightAIType::LightAIType(const ParamEntryPtr& entry, VehicleTypeBank& bank) : ManType(entry), bank_(bank) {}

LightAIType::~LightAIType() = default;

void LightAIType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  ManType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  TryReadBool(entry, "useChangableUp", useChangableUp);
  if (const ParamEntryPtr templateClass = light_ai_type::LightAIMemberClass(*entry, "AIAgentTemplate")) {
    agentTemplate = TheLightAIBrains().AgentTemplateFromConfig(*templateClass);
  }
  ReadStepNoiseTable(*entry);
  TryReadFloat(entry, "wakeDistance", wakeDistance);
  ReadDamageSphereAmmos(*entry);
  ReadAttackActions(*entry);
}

// The type's map keeps the reference; the caller gets a plain pointer that holds nothing alive by
// itself.
const AmmoType* LightAIType::DamageSphereAmmo(uint32_t nameHash) const {
  const Ref<AmmoType>* const ammo = damageSphereAmmos.Find(nameHash);
  return ammo != nullptr ? ammo->Get() : nullptr;
}

void LightAIType::ReadStepNoiseTable(const ParamEntry& entry) {
  const ParamEntryPtr noises = light_ai_type::LightAIMemberClass(entry, "StepNoises");
  if (!noises) return;
  int32_t read = 0;
  // The limit counts classes read, not entries passed: 300 entries with 50 classes among them are
  // all walked.
  for (int32_t i = 0; i < noises->GetEntryCount() && read < kMaxConfigMembers; ++i) {
    const ParamEntryPtr member = noises->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    ++read;
    AINoiseParams noise;
    noise.Load(*member);
    stepNoises.Insert(CalcNameHash(member->GetName().CStr()), noise);
  }
}

// A name found under both roots is refused as well, since the vehicle test comes first.
Ref<AmmoType> LightAIType::AmmoOfName(const RString& name) const {
  if (name.IsEmpty()) return Ref<AmmoType>();
  // Only an ammunition class is made: the name of a vehicle class would
  // make (and load) that type first, and a character type among them may
  // name this one again, without end.
  if (light_ai_type::ClassIn(bank_.Root(kCfgVehicles), name) ||
      !light_ai_type::ClassIn(bank_.Root(kCfgAmmo), name)) {
    return Ref<AmmoType>();
  }
  // The cast gives null when the bank's type is not ammunition.
  return Ref<AmmoType>(dynamic_cast<AmmoType*>(bank_.New(name.CStr())));
}

void LightAIType::ReadDamageSphereAmmos(const ParamEntry& entry) {
  const ParamEntryPtr ammos = entry.FindEntry("DamageSphereAmmos");
  if (!ammos || !ammos->IsArray()) return;
  // Here the limit counts array items, so blank and refused names use it up too.
  const int32_t count = std::min(ammos->GetSize(), kMaxConfigMembers);
  for (int32_t i = 0; i < count; ++i) {
    const RString name = ammos->GetItem(i).GetValue();
    Ref<AmmoType> ammo = AmmoOfName(name);
    if (ammo) damageSphereAmmos.Insert(CalcNameHash(name.CStr()), std::move(ammo));
  }
}

void LightAIType::ReadAttackActions(const ParamEntry& entry) {
  const ParamEntryPtr actions = light_ai_type::LightAIMemberClass(entry, "AttackActions");
  if (!actions) return;
  for (int32_t i = 0; i < actions->GetEntryCount() && attackActions.Size() < kMaxConfigMembers; ++i) {
    const ParamEntryPtr member = actions->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    LightAIAttackAction action;
    action.attackName = light_ai_type::HashOfText(member, "attackName");
    action.stanceName = light_ai_type::HashOfText(member, "stanceName");
    AutoArray<RString> moveNames;
    if (TryReadTexts(member, "moveAnimNames", moveNames)) {
      for (const RString& name : moveNames) {
        // Empty names are skipped without counting towards the limit.
        if (!name.IsEmpty() && action.moveAnimNames.Size() < kMaxConfigMembers) {
          action.moveAnimNames.Add(CalcNameHash(name.CStr()));
        }
      }
    }
    TryReadFloat(member, "distance", action.distance);
    TryReadFloat(member, "minDistance", action.minDistance);
    TryReadFloat(member, "time", action.time);
    TryReadFloat(member, "yawAngle", action.yawAngle);
    TryReadFloat(member, "pitchAngle", action.pitchAngle);
    TryReadFloat(member, "attackWidth", action.attackWidth);
    TryReadFloat(member, "cooldown", action.cooldown);
    TryReadFloat(member, "health", action.health);
    TryReadBool(member, "repeatable", action.repeatable);
    RString ammoName;
    // An attack whose ammunition is not resolved is still added, with a null ammoType.
    if (TryReadText(member, "ammoType", ammoName)) action.ammoType = AmmoOfName(ammoName);
    attackActions.Add(std::move(action));
  }
  attackActions.Realloc(attackActions.Size());
  SortAttackActions(attackActions);
}
