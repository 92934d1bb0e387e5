#pragma once
// The exact, live view of an entity as a target: it keeps nothing but a
// link to the entity and answers every question from the entity itself.
// The world keeps at most one per object, in the object's entry (a static
// entity's record, a listed entity's bookkeeping), and hands it out when a
// saved reference to a target is resolved.

#include "entities/target.h"

class Entity;
class Object;

class TargetMinimal final : public Target {
 public:
  // A static map object is linked by its id alone, so that the target
  // keeps no cell of the map loaded.
  explicit TargetMinimal(Object& entity);

  // The type an observer of accuracy 4 recognises: the object's own, or
  // its nearest ancestor whose accuracy is below 4.
  EntityType* GetType() const override;
  Vector3 GetSpeed() const override;
  bool IsVanishedOrDestroyed() const override { return IsDestroyed(); }
  bool IsDestroyed() const override;
  bool IsVanished() const override { return false; }
  int32_t GetSide() const override;
  // The object is seen now.
  Time GetLastSeen() const override;
  float DistanceTo(const Vector3& point) const override { return Distance(GetPosition(), point); }
  float DistanceSquaredTo(const Vector3& point) const override { return SquaredDistance(GetPosition(), point); }
  Vector3 GetPosition() const override;
  Vector3 GetDirection() const override;
  bool IsKindOf(const EntityType* type) const override;
  // The object's place is its own.
  void SetPosition(const Vector3&) override {}
  float GetSize() const override;
  Vector3 GetAimPoint() const override;
  // The object has one aim point: both forms answer it.
  Vector3 GetAimPointFor(bool) const override { return GetAimPoint(); }
  Vector3 GetAimPointAlt() const override { return GetAimPoint(); }
  bool IsKnownAlive() const override { return !IsDestroyed(); }
  bool IsExact() const override { return true; }

  // "targetType" "minimal" and the object's "id" (-1, not written, when
  // the link has no object).
  LSError SaveRef(ParamArchive& archive) const override;

 private:
  // The object, bound for as long as the returned link lives (a static
  // object's cell stays in use only that long); reads null once it is gone.
  ObjectLink Live() const { return idExact_; }
};

// The entity's one minimal target, made on first demand and kept in the
// entity's list bookkeeping.
TargetMinimal& MinimalTargetOf(Entity& entity);
