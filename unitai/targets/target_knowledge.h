#pragma once
// What an AI unit believes about another object: where it was, which side
// and type it seemed to be, when it was last seen and whether it vanished
// or was destroyed. A stored snapshot, never the live object; the agent
// keeps a list of them and the unit save stores them.

#include <cstdint>

#include "config/serialize_class.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "entities/entity_type.h"
#include "objects/object_link.h"

class ParamArchive;

class TargetKnowledge final : public RemoveLLinks, public SerializeClass {
 public:
  static constexpr int32_t kSideUnknown = 4;
  // The earliest time a record can hold: never seen.
  static constexpr Time kNeverSeen = Time(-2147483647);

  TargetKnowledge() { Reset(); }

  // Every field to its default and no object.
  void Reset();

  const ObjectLink& Object() const { return idExact_; }
  void SetObject(const ObjectLink& object) { idExact_ = object; }
  EntityType* GetType() const { return type_.Get(); }
  void SetType(EntityType* type) { type_ = type; }
  Vector3 GetSpeed() const { return Vector3(0.0f, 0.0f, 0.0f); }
  bool IsVanishedOrDestroyed() const { return vanished_ || destroyed_; }
  bool IsDestroyed() const { return destroyed_; }
  bool IsVanished() const { return vanished_; }
  void SetVanished(bool vanished) { vanished_ = vanished; }
  void SetDestroyed(bool destroyed) { destroyed_ = destroyed; }
  int32_t GetSide() const { return side_; }
  void SetSide(int32_t side) { side_ = side; }
  Time GetLastSeen() const { return lastSeen_; }
  void SetLastSeen(Time seen) { lastSeen_ = seen; }
  float DistanceTo(const Vector3& point) const;
  float DistanceSquaredTo(const Vector3& point) const;
  const Vector3& GetPosition() const { return position_; }
  void SetPosition(const Vector3& position) { position_ = position; }
  // A snapshot keeps no facing: always forward.
  Vector3 GetDirection() const { return Vector3(0.0f, 0.0f, 1.0f); }
  // The recognised type is the type or derives from it.
  bool IsKindOf(const EntityType* type) const;
  float GetSize() const { return 1.0f; }
  const Vector3& GetAimPoint() const { return position_; }
  bool IsKnownAlive() const { return !destroyed_ && !vanished_; }
  bool IsExact() const { return false; }

  // The object by its link, then, stopping at the first error and leaving
  // out values equal to their defaults: "position", "side" by name, "type"
  // by class name, "lastSeen", "vanished", "destroyed".
  LSError Serialize(ParamArchive& archive) override;
  // A snapshot cannot be referred to by a saved reference: "Reference not
  // allowed", error 3.
  LSError SaveRef(ParamArchive& archive) const;

 private:
  ObjectLink idExact_;
  Vector3 position_;
  int32_t side_ = kSideUnknown;
  Ref<EntityType> type_;
  Time lastSeen_ = kNeverSeen;
  bool vanished_ = false;
  bool destroyed_ = false;
};
