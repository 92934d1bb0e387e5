#pragma once
// The suspension dampers of a vehicle type: one animation source a model
// animation whose source is "damper", each following the vehicle's
// compression of its damper, bound to the geometry vertices that move with
// it and given spring parameters from the vehicle's mass over them.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/animation_source.h"

class AnimationHolder;
class LODShape;
class ParamEntry;

// What a vehicle with dampers answers: the current position of a damper.
class DamperOwner {
 public:
  virtual ~DamperOwner() = default;
  virtual float GetDamperPosition(int32_t damper) const = 0;
};

class AnimationSourceDamper final : public AnimationSource {
 public:
  AnimationSourceDamper(RString name, int32_t damperIndex, RString selection)
      : AnimationSource(std::move(name)), damperIndex_(damperIndex), selection_(std::move(selection)) {}

  // The owner's position of the damper; 0 without an index or an owner.
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;

  int32_t DamperIndex() const { return damperIndex_; }
  int32_t Bone() const { return bone_; }
  bool HasNoVertices() const { return noVertices_; }
  const RString& Selection() const { return selection_; }

 private:
  friend class DamperSet;
  int32_t damperIndex_;
  int32_t bone_ = -1;
  bool noVertices_ = true;
  RString selection_;
};

// force is the stiffness (N/m) that holds its vertex's share of the
// vehicle's weight at the rest position, damping and dampingRate the
// linear and quadratic damping, travel the damper's whole travel.
struct DampedSpring {
  float force = 0.0f;
  float travel = 0.0f;
  float damping = 0.0f;
  float dampingRate = 0.0f;
};

// Which dampers touch the ground.
struct DamperContacts {
  static void Init(DamperContacts& contacts, const class DamperSet& set);
  AutoArray<bool> touching;
};

class DamperSet {
 public:
  // A source for the animation class (its "selection", when it has one).
  Ref<AnimationSourceDamper> AddSource(const ParamEntry& animation);
  Ref<AnimationSourceDamper> AddSource();
  // damperSize, damperForce and damperDamping of the vehicle type.
  void SetParameters(float size, float force, float damping);

  // Binds the dampers to their bones and the level's vertices to the
  // dampers, then derives each damper's spring from the vertices' share of
  // the model's mass. sources are the type's sources, one a holder
  // animation.
  void BindLevel(const LODShape& shape, int32_t level, const AnimationHolder& holder,
                 const AutoArray<Ref<AnimationSource>>& sources);

  float RestPosition() const;
  void InitPositions(AutoArray<float>& positions) const;
  // One ground contact of the damper's point in a step: the damper moves
  // in by the depth (metres the point, as the damper holds it now, lies in
  // the ground; negative where the ground lies below it, so the wheel
  // follows the ground down) and is marked touched; the depth keeps only
  // what lies beyond its travel. spring is then the damper's force at its
  // new compression from full extension, along the vehicle's up; damping
  // the friction the point's vertical speed (model space, up positive)
  // meets, given along that motion as the body's integration takes
  // friction (it only ever slows the motion). A damper the set does not
  // have takes nothing.
  struct Pressed {
    float spring = 0.0f;
    float damping = 0.0f;
  };
  Pressed Press(AutoArray<float>& positions, DamperContacts& contacts, int32_t damper, float& depth,
                float verticalSpeed) const;
  // Dampers with vertices and no contact ease out at 0.15 a second.
  void Relax(AutoArray<float>& positions, const DamperContacts& contacts, float deltaT) const;

  int32_t Count() const { return dampers_.Size(); }
  // How far a damper reaches either way from its modelled position (none
  // for a size read as negative).
  float DamperSize() const { return size_ > 0.0f ? size_ : 0.0f; }
  const AnimationSourceDamper& Damper(int32_t i) const { return *dampers_[i]; }
  const AutoArray<int32_t>& VertexDampers() const { return vertexDamper_; }
  const AutoArray<DampedSpring>& Springs() const { return springs_; }
  bool HasVertices() const { return hasVertices_; }

 private:
  AutoArray<Ref<AnimationSourceDamper>> dampers_;
  AutoArray<int32_t> vertexDamper_;
  AutoArray<DampedSpring> springs_;
  float size_ = 0.0f;
  float force_ = 1.0f;
  float damping_ = 1.0f;
  bool hasVertices_ = false;
};
