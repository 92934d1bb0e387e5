/*
 * Resets, type-checks and serializes a remembered target. Saving leaves out default values and
 * loading treats a missing entry as normal, so the defaults set by Reset are part of the save
 * format. Loading takes several passes: the base part runs in each, while the fields of this class
 * are read in pass 1 alone.
 */
#include "unitai/targets/target_knowledge.h"

#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_keys.h"
#include "objects/object_type.h"

// These values must agree with the tests in Serialize that leave a field out, because a field left
// out of a save comes back as whatever is set here.
void TargetKnowledge::Reset() {
  idExact_ = ObjectLink();
  position_ = Vector3(0.0f, 0.0f, 0.0f);
  side_ = kSideUnknown;
  type_ = nullptr;
  lastSeen_ = kNeverSeen;
  vanished_ = false;
  destroyed_ = false;
}

bool TargetKnowledge::IsKindOf(const EntityType* type) const {
  return type_ && type != nullptr && TypeDerivesFrom(type_.Get(), type);
}

LSError TargetKnowledge::Serialize(ParamArchive& archive) {
  // Clears leftovers from earlier use, since a missing entry leaves its field untouched. Doing
  // this in a later pass would wipe what pass 1 had read.
  if (archive.IsLoading() && archive.GetPass() == 1) Reset();
  if (const LSError result = Target::Serialize(archive); result != LSOK) return result;
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;

  // A target believed to be exactly at the origin is saved without a position and still loads
  // correctly, as Reset puts it there.
  const bool atOrigin = position_.x == 0.0f && position_.y == 0.0f && position_.z == 0.0f;
  if (archive.IsSaving() ? !atOrigin : true) {
    const LSError result = archive.SerializeVector3("position", position_, 0);
    if (result != LSOK && !(archive.IsLoading() && result == LSNoEntry)) return result;
  }
  if (archive.IsSaving() ? side_ != kSideUnknown : true) {
    const LSError result = archive.SerializeEnum("side", side_, 0, GetSideNames());
    if (result != LSOK && !(archive.IsLoading() && result == LSNoEntry)) return result;
  }
  // The type is stored by class name and looked up again in the type bank on loading. Reset has
  // already cleared type_ by then, so the name starts empty and a missing entry leaves the record
  // without a type.
  RString typeName = type_ ? type_->GetClassName() : RString();
  if (archive.IsSaving() ? !typeName.IsEmpty() : true) {
    const LSError result = archive.SerializeString("type", typeName, 0);
    if (result != LSOK && !(archive.IsLoading() && result == LSNoEntry)) return result;
    if (archive.IsLoading() && !typeName.IsEmpty()) type_ = GVehicleTypeBank().New(typeName.CStr());
  }
  if (archive.IsSaving() ? lastSeen_ != kNeverSeen : true) {
    const LSError result = archive.SerializeTime("lastSeen", lastSeen_, 0);
    if (result != LSOK && !(archive.IsLoading() && result == LSNoEntry)) return result;
  }
  // The pairs hold pointers to the members, so that loading writes into the record itself and not
  // into copies. A false flag is not saved.
  for (const auto& [key, flag] : {std::pair<const char*, bool*>{"vanished", &vanished_},
                                  std::pair<const char*, bool*>{"destroyed", &destroyed_}}) {
    if (archive.IsSaving() && !*flag) continue;
    const LSError result = archive.SerializeBool(key, *flag, 0);
    if (result != LSOK && !(archive.IsLoading() && result == LSNoEntry)) return result;
  }
  return LSOK;
}

LSError TargetKnowledge::SaveRef(ParamArchive& archive) const {
  ErrF("Reference not allowed");
  return archive.OnError(LSStructure, "targetType");
}
