#pragma once
// The collision geometry a move names: where each capsule end of the
// skeleton's vertex pattern lies in the collision model, which convex
// components of the component pattern it has, and the box of those points,
// written into a character's animated geometry when the move plays.

#include <cfloat>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/links/tracked_link.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/animated_model_view.h"

class CollisionCapsule : public RefCount, public RemoveLinks {
 public:
  static constexpr float kCornerShrink = 0.05f;

  explicit CollisionCapsule(RString shapeName) : shapeName_(std::move(shapeName)) {}

  // Reads the collision model once; false (tried again later) when it has
  // no geometry level.
  bool Init(AnimatedModelLoader& loader, const AutoArray<InternedString>& vertexPattern,
            const AutoArray<int32_t>& componentPattern);
  // Writes the points into the vertices and the components' flags; only
  // reports when not initialised.
  void Update(CapsuleTarget& target, const AutoArray<int32_t>& vertices, const AutoArray<int32_t>& components) const;

  bool IsInitialized() const { return initialized_; }
  const RString& ShapeName() const { return shapeName_; }
  // One per vertex-pattern entry, in the model file's coordinates; zero when
  // the model lacks it.
  const AutoArray<Vector3>& Points() const { return points_; }
  const AutoArray<bool>& Components() const { return components_; }
  const Vector3& MinCorner() const { return minCorner_; }
  const Vector3& MaxCorner() const { return maxCorner_; }

 private:
  bool initialized_ = false;
  AutoArray<bool> components_;
  AutoArray<Vector3> points_;
  RString shapeName_;
  Vector3 minCorner_{FLT_MAX, FLT_MAX, FLT_MAX};
  Vector3 maxCorner_{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};
