#pragma once
// The type of the light AI characters (infected and animals): a character
// type with the link to the agent template that drives its characters,
// the noises its steps and animation events make, the ammunition its
// damage spheres apply, and the attacks it chooses from.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "entities/ai_noise.h"
#include "game/characters/light_ai/light_ai_name_map.h"
#include "game/characters/man/man_type.h"
#include "game/weapons/ammunition/ammo_type.h"

class VehicleTypeBank;

namespace zrn {
class AIAgentTemplate;
}  // namespace zrn

// One class of "AttackActions".
struct LightAIAttackAction {
  uint32_t attackName = 0;
  // The attack is possible only in this stance.
  uint32_t stanceName = 0;
  // ... and only while one of these move animations plays; none never matches.
  AutoArray<uint32_t> moveAnimNames;
  // Metres, horizontal, to the target.
  float distance = 0.0f;
  float minDistance = 0.0f;
  float time = 0.0f;
  // Degrees.
  float yawAngle = 0.0f;
  float pitchAngle = 0.0f;
  // Metres sideways from the attack line.
  float attackWidth = 0.0f;
  // Seconds.
  float cooldown = 1.0f;
  // The least remaining health fraction the attack needs.
  float health = 0.0f;
  // When false the attack is not chosen twice in a row.
  bool repeatable = true;
  Ref<AmmoType> ammoType;
};

class LightAIType : public ManType {
 public:
  // Classes of "StepNoises" and "AttackActions", items of
  // "DamageSphereAmmos" and "moveAnimNames" beyond these are not read.
  static constexpr int32_t kMaxConfigMembers = 256;

  // The bank resolves the ammunition names.
  LightAIType(const ParamEntryPtr& entry, VehicleTypeBank& bank);
  ~LightAIType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  size_t GetMemorySize() const override { return sizeof(LightAIType); }
  // A light AI character of this type.
  Object* CreateObject(bool flag, const CreationRecord& record) override;

  const AINoiseParams* StepNoise(uint32_t nameHash) const { return stepNoises.Find(nameHash); }
  // Null when the name is not one of "DamageSphereAmmos".
  const AmmoType* DamageSphereAmmo(uint32_t nameHash) const;

  // Null: the characters of this type get no agent.
  const zrn::AIAgentTemplate* agentTemplate = nullptr;
  LightAINameMap<AINoiseParams> stepNoises;
  LightAINameMap<Ref<AmmoType>> damageSphereAmmos;
  bool useChangableUp = true;
  // Metres.
  float wakeDistance = 500.0f;
  // In ascending whole metres of distance; within one metre in their
  // configuration order.
  AutoArray<LightAIAttackAction> attackActions;

 private:
  void ReadStepNoiseTable(const ParamEntry& entry);
  void ReadDamageSphereAmmos(const ParamEntry& entry);
  void ReadAttackActions(const ParamEntry& entry);
  // The ammunition class of the name, or null (also for a class that is
  // not ammunition).
  Ref<AmmoType> AmmoOfName(const RString& name) const;

  VehicleTypeBank& bank_;
};

// Orders the attacks by whole metres of distance, keeping the configured
// order within one metre.
void SortAttackActions(AutoArray<LightAIAttackAction>& actions);
