#pragma once
// An internal entity without a model that keeps stepping another entity's
// animation sources until they rest, then tells the target its animations
// finished and deletes itself. It has no visual-state delay, so the World
// steps it every frame with all of its pending time.

#include "entities/entity.h"

class EntityAnimator final : public Entity {
 public:
  // The target's animator, with the World's animator type.
  explicit EntityAnimator(Entity& target);
  // An animator without target made through the type's simulation word;
  // it deletes itself on its first step.
  explicit EntityAnimator(EntityType* type);

  Entity* Target() const;
  void Simulate(float deltaT, int32_t listIndex) override;
  // The target may keep its animator beyond the World's lists (a house
  // keeps its doors' one): an animator out of the World lets go of it, so
  // the pair holds no link when the landscape's objects go.
  void OnWorldReset() override { target_ = ObjectLink(); }
  void OnRemovedFromWorld() override { target_ = ObjectLink(); }
  void Sound(bool cameraEntity, float deltaT) override;
  // The entity's state, then the target under "active".
  LSError Serialize(ParamArchive& archive) override;
  bool FinishLoadWithoutArchive() override { return false; }
  size_t MemorySize() const override { return sizeof(EntityAnimator); }

 private:
  ObjectLink target_;
};

// The animator type of the stand-in World: an internal type without model.
EntityType* FallbackAnimatorType();
// The internal "animator" row's factory.
Object* MakeEntityAnimator(EntityType& type, bool flag, const CreationRecord& record);
