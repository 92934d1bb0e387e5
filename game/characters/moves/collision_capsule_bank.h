#pragma once
// The program-wide list of the collision capsule sets the moves name, found
// by model name. The list never keeps a set alive: the move records that
// name it do, and a set that died leaves a free place for the next.

#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/links/tracked_link.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/collision_capsule.h"
#include "modelanim/skeletal/skeleton.h"

// Where the capsules read their collision models: the program's model bank
// unless another is installed.
class CapsuleModelSource : public AnimatedModelLoader {
 public:
  // Whether the model is loaded or could be loaded now; false while its
  // file is still being fetched (the request is left running).
  virtual bool IsReady(const RString& name) = 0;
};
CapsuleModelSource& CapsuleModels();
// Null goes back to the model bank; the previous source is returned.
CapsuleModelSource* InstallCapsuleModels(CapsuleModelSource* source);

class CollisionCapsuleBank {
 public:
  // The living set of that model (names compared without case), else a new
  // one built against the skeleton's collision patterns and listed.
  Ref<CollisionCapsule> Get(const RString& name, const Skeleton* skeleton);
  // Null when no living set has that name.
  CollisionCapsule* Find(const RString& name) const;
  // Places in the list, free ones included.
  int32_t Places() const { return links_.Size(); }
  // Forgets every set (at shutdown); living ones stay with their users.
  void Clear() { links_.Clear(); }

 private:
  AutoArray<TrackedLink<CollisionCapsule>> links_;
};

CollisionCapsuleBank& TheCollisionCapsuleBank();
