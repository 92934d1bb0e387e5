#pragma once
// What an AI unit believes about another object: where it was, which side
// and type it seemed to be, when it was last seen and whether it vanished
// or was destroyed. A stored snapshot, never the live object; the agent
// keeps a list of them and the unit save stores them.

#include <cstdint>

#include "entities/entity_type.h"
#include "entities/target.h"

class ParamArchive;

class TargetKnowledge final : public Target {
 public:
  // The earliest time a record can hold: never seen.
  static constexpr Time kNeverSeen = Time(-2147483647);

  TargetKnowledge() { Reset(); }

  // Every field to its default and no object.
  void Reset();

  void SetObject(const ObjectLink& object) { idExact_ = object; }
  EntityType* GetType() const override { return type_.Get(); }
  void SetType(EntityType* type) { type_ = type; }
  Vector3 GetSpeed() const override { return Vector3(0.0f, 0.0f, 0.0f); }
  bool IsVanishedOrDestroyed() const override { return vanished_ || destroyed_; }
  bool IsDestroyed() const override { return destroyed_; }
  bool IsVanished() const override { return vanished_; }
  void SetVanished(bool vanished) { vanished_ = vanished; }
  void SetDestroyed(bool destroyed) { destroyed_ = destroyed; }
  int32_t GetSide() const override { return side_; }
  void SetSide(int32_t side) { side_ = side; }
  Time GetLastSeen() const override { return lastSeen_; }
  void SetLastSeen(Time seen) { lastSeen_ = seen; }
  float DistanceTo(const Vector3& point) const override { return Distance(position_, point); }
  float DistanceSquaredTo(const Vector3& point) const override { return SquaredDistance(position_, point); }
  Vector3 GetPosition() const override { return position_; }
  void SetPosition(const Vector3& position) override { position_ = position; }
  // A snapshot keeps no facing: always forward.
  Vector3 GetDirection() const override { return Vector3(0.0f, 0.0f, 1.0f); }
  bool IsKindOf(const EntityType* type) const override;
  float GetSize() const override { return 1.0f; }
  // Every aim point is where the object was believed to be.
  Vector3 GetAimPoint() const override { return position_; }
  Vector3 GetAimPointFor(bool) const override { return position_; }
  Vector3 GetAimPointAlt() const override { return position_; }
  bool IsKnownAlive() const override { return !destroyed_ && !vanished_; }
  bool IsExact() const override { return false; }

  // The object by its link, then, stopping at the first error and leaving
  // out values equal to their defaults: "position", "side" by name, "type"
  // by class name, "lastSeen", "vanished", "destroyed".
  LSError Serialize(ParamArchive& archive) override;
  // A snapshot cannot be referred to by a saved reference: "Reference not
  // allowed", error 3.
  LSError SaveRef(ParamArchive& archive) const override;

 private:
  Vector3 position_;
  int32_t side_ = kSideUnknown;
  Ref<EntityType> type_;
  Time lastSeen_ = kNeverSeen;
  bool vanished_ = false;
  bool destroyed_ = false;
};
