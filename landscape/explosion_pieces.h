#pragma once
// What an explosion throws out of the entities it damages: armour pieces
// out of a crewed vehicle. The effect things that make the pieces live
// above this library, which installs its maker here; without one nothing
// is thrown.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class ExplosionPieces {
 public:
  // The kinds of the effect-entity tables: nothing, or a crewed vehicle's
  // armour pieces.
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kArmor = 1;

  virtual ~ExplosionPieces() = default;
  virtual void Throw(int32_t kind, const Matrix4& transform, const Vector3& speed) = 0;
};

ExplosionPieces& TheExplosionPieces();
// Null puts back the stand-in, which throws nothing; returns the previous.
ExplosionPieces* InstallExplosionPieces(ExplosionPieces* pieces);
