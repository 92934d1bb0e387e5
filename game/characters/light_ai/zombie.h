#pragma once
// The infected: a light AI character on its animation graph with the
// entity controller and a physics character controller, nothing of its
// own beyond the way it answers its bones and its debug colour.

#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_type.h"

class ZombieType : public LightAIType {
 public:
  ZombieType(const ParamEntryPtr& entry, VehicleTypeBank& bank) : LightAIType(entry, bank) {}
  size_t GetMemorySize() const override { return sizeof(ZombieType); }
  // An infected of the scripts' class of the type when that derives from
  // "Zombie", else a native one.
  Object* CreateObject(bool flag, const CreationRecord& record) override;
};

class Zombie : public LightAI {
 public:
  Zombie(ZombieType& type, bool fullCreate, const CreationRecord& record) : LightAI(type, fullCreate, record) {}
  size_t MemorySize() const override { return sizeof(Zombie); }
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Zombie || LightAI::IsKindOf(kind);
  }
  // The infected graphs' bones have their up and direction axes the other
  // way round: the two are exchanged (the character itself, -1, too).
  using LightAI::GetBoneTransform;
  Matrix4 GetBoneTransform(int32_t bone) const override;
  Color DebugColour() const override { return Color(0.8f, 0.0f, 0.0f, 1.0f); }
};
