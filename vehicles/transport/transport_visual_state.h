#pragma once
// A crewed vehicle's state at the end of a step, beside the entity's: the
// fuel, how far the driver is hidden, the turrets' states in the tree
// shape of the type, the doors' phases and the driver's limb targets.

#include <array>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "entities/entity_visual_state.h"
#include "vehicles/turret/turret_visual_state.h"

class TransportType;

// One door's phase (0 closed, 1 open; open above 0.99) and whether it is
// asked to open.
struct DoorInfo {
  float phase = 0.0f;
  bool wantedOpen = false;
};

class TransportVisualState : public EntityVisualState {
 public:
  explicit TransportVisualState(const TransportType* type);
  TransportVisualState(const TransportVisualState& other);

  // The entity's blend, then fuel and the driver's hiding linearly, the
  // turrets pairwise, each door's phase linearly (wanted open when either
  // wants it), the limb targets element by element; the blend flag only
  // when both carry it. Every state of a vehicle comes from
  // its type, so the other states are of this class.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;
  // The first damper's compression, which a sound may follow; a vehicle
  // without dampers has none.
  virtual float FirstDamper() const { return 0.0f; }

  int32_t TurretCount() const { return turrets.Size(); }
  TurretVisualState& Turret(int32_t index) const { return *turrets[index]; }

  float fuel = 0.0f;
  float driverHidden = 0.0f;
  AutoArray<Ref<TurretVisualState>> turrets;
  AutoArray<DoorInfo> doors;
  bool blendFlag = true;
  // Left hand, right hand, left leg, right leg.
  std::array<Matrix4, 4> extraTransforms{kIdentityMatrix4, kIdentityMatrix4, kIdentityMatrix4, kIdentityMatrix4};
};
