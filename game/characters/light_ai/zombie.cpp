/*
 * Creates the infected, script class first, and swaps two axes of their bone transforms.
 */
#include "game/characters/light_ai/zombie.h"

Object* ZombieType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "Zombie", nullptr)) return scripted;
  return new Zombie(*this, flag, record);
}

Matrix4 Zombie::GetBoneTransform(int32_t bone) const {
  Matrix4 transform = LightAI::GetBoneTransform(bone);
  // Saved before column 1 is overwritten, or both columns would hold the direction.
  const Vector3 up = transform.orientation.Up();
  transform.orientation.SetColumn(1, transform.orientation.Direction());
  transform.orientation.SetColumn(2, up);
  return transform;
}
