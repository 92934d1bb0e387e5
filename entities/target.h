#pragma once
// What an AI unit knows of another world object, as one interface over two
// kinds of record: a stored snapshot (TargetKnowledge, the unit layer's) and
// the exact, live view that asks the object itself (TargetMinimal). A
// record is counted, and links to it read null once it dies.

#include <cstdint>
#include <utility>

#include "config/serialize_class.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "objects/object_link.h"

class EntityType;
class ParamArchive;

class Target : public RemoveLLinks, public SerializeClass {
 public:
  // The side a record answers when it knows none.
  static constexpr int32_t kSideUnknown = 4;

  // The object the record is about; a null link when none.
  const ObjectLink& IdExact() const { return idExact_; }

  virtual EntityType* GetType() const = 0;
  virtual Vector3 GetSpeed() const = 0;
  virtual bool IsVanishedOrDestroyed() const = 0;
  virtual bool IsDestroyed() const = 0;
  virtual bool IsVanished() const = 0;
  virtual int32_t GetSide() const = 0;
  virtual Time GetLastSeen() const = 0;
  virtual float DistanceTo(const Vector3& point) const = 0;
  virtual float DistanceSquaredTo(const Vector3& point) const = 0;
  virtual Vector3 GetPosition() const = 0;
  virtual Vector3 GetDirection() const = 0;
  // The record's type is the type or derives from it.
  virtual bool IsKindOf(const EntityType* type) const = 0;
  virtual void SetPosition(const Vector3& position) = 0;
  virtual float GetSize() const = 0;
  virtual Vector3 GetAimPoint() const = 0;
  // The first aim point when the flag is set, else the second.
  virtual Vector3 GetAimPointFor(bool first) const = 0;
  virtual Vector3 GetAimPointAlt() const = 0;
  Vector3 GetAimPointForward(bool first) const { return GetAimPointFor(first); }
  virtual bool IsKnownAlive() const = 0;
  virtual bool IsExact() const = 0;

  // The object's link as "idExact", written only when it has an object and
  // read in the second pass (a missing entry leaves a null link).
  LSError Serialize(ParamArchive& archive) override;
  // The reference form a weak holder saves ("targetType" and "id").
  virtual LSError SaveRef(ParamArchive& archive) const = 0;
  // The record a saved reference names: only "minimal" references resolve,
  // to the one minimal target the world keeps for that object id; null for
  // anything else, a missing id or an id the world does not hold.
  static Ref<Target> LoadRef(ParamArchive& archive);

 protected:
  Target() = default;
  explicit Target(ObjectLink idExact) : idExact_(std::move(idExact)) {}

  // A squared distance this small counts as none.
  static float SquaredDistance(const Vector3& a, const Vector3& b);
  static float Distance(const Vector3& a, const Vector3& b);

  ObjectLink idExact_;
};
