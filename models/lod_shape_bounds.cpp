// The bounding data of a model, its re-centring on its box, the mass and
// inertia from the geometry level's point masses, the tree crown and the
// default shadow offset.

#include <cfloat>
#include <cmath>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape_bank_hooks.h"

namespace {

constexpr float kEmptyBox = 1e10f;
constexpr uint32_t kKeepHeightHint = 0x100;
constexpr uint32_t kKeepHeightSpecial = 0x2;

// Levels in [20000, 20999) stay out of the model's box.
bool CountsInBox(float resolution) { return !(resolution >= 20000.0f && resolution < 20999.0f); }

// fmin and fmax pass over a NaN operand in favour of the other, so one bad coordinate does not
// wipe out the box.
void Grow(Vector3 box[2], const Vector3& minimum, const Vector3& maximum) {
  for (int axis = 0; axis < 3; ++axis) {
    box[0][axis] = std::fmin(box[0][axis], minimum[axis]);
    box[1][axis] = std::fmax(box[1][axis], maximum[axis]);
  }
}

// The box starts inside out, so the first Grow replaces both corners. Left ungrown, it still has
// its midpoint at zero, and AutoCenter then finds nothing to shift.
void SetEmpty(Vector3 box[2]) {
  box[0] = Vector3(kEmptyBox, kEmptyBox, kEmptyBox);
  box[1] = Vector3(-kEmptyBox, -kEmptyBox, -kEmptyBox);
}

}  // namespace

// The order matters: the visual box may fall back on minMax, and AutoCenter moves both boxes, so
// both must be complete before it runs.
void LODShape::CalculateMinMax(bool rebuildLevelBounds) {
  SetEmpty(minMax);
  ForEachLoadedLevel([&](int32_t i, Shape& level) {
    // A level left out here also keeps its old bounds when rebuildLevelBounds is set, though
    // AutoCenter still shifts them.
    if (!CountsInBox(resolutions[i])) return;
    if (rebuildLevelBounds) level.RecalculateBounds();
    Grow(minMax, level.BoxMinimum(), level.BoxMaximum());
  });
  CalculateVisualMinMax();
  AutoCenter(true);
  UpdateMeanRadius();
}

void LODShape::CalculateVisualMinMax() {
  // When firstSpecialLevel equals levelCount the model has no special levels, and the visual box
  // is simply a copy of minMax.
  if (firstSpecialLevel != levelCount) {
    SetEmpty(minMaxVisual);
    bool grown = false;
    for (int32_t i = 0; i < firstSpecialLevel; ++i) {
      const Shape* const level = LevelShape(i);
      if (level == nullptr) continue;
      Grow(minMaxVisual, level->BoxMinimum(), level->BoxMaximum());
      grown = true;
    }
    // With no visual level loaded the box would stay inside out, hence the fall through to the
    // copy.
    if (grown) return;
  }
  minMaxVisual[0] = minMax[0];
  minMaxVisual[1] = minMax[1];
}

// Moves the whole model by -d and adds d to boundingCenter, so that stored position +
// boundingCenter stays the same point. A box from 2 to 6 in x gives d.x = 4: the box becomes -2 to
// 2 and boundingCenter.x grows by 4. With lockAutoCenter d stays zero.
void LODShape::AutoCenter(bool recomputeSphere) {
  Vector3 d;
  if (!lockAutoCenter) {
    if (autoCenter && levelCount > 0) {
      d = (minMax[0] + minMax[1]) * 0.5f;
      const Shape* const first = LevelShape(0);
      // With both flags set the model is centred only in x and z and keeps its height.
      if (first != nullptr && (first->AndHints() & kKeepHeightHint) && (first->special & kKeepHeightSpecial)) {
        d.y = 0.0f;
      }
    } else {
      // With centring off, this d undoes all earlier shifts and brings boundingCenter back to
      // zero.
      d = -boundingCenter;
    }
  }
  const float squared = d.SquaredSize();
  // A shift shorter than 0.00001 is ignored once a sphere exists. A sphere of 0 means it has not
  // been worked out yet, so then the full pass runs even for a zero shift.
  if (squared < 1e-10f && boundingSphere > 0.0f) {
    if (recomputeSphere) {
      CalculateBoundingSphere();
    } else {
      // No point gets farther from the origin than the length of the shift, so adding that length
      // keeps all points inside without visiting them; the sphere may become larger than needed.
      boundingSphere += std::sqrt(squared);
    }
    return;
  }
  const bool moves = !(d == Vector3());
  if (moves) {
    boundingCenter += d;
    for (Vector3* corner : {&minMax[0], &minMax[1], &minMaxVisual[0], &minMaxVisual[1], &geometryCenter}) {
      *corner -= d;
    }
  }
  ForEachLoadedLevel([&](int32_t, Shape& level) {
    const GeometryHold hold(level.loadSource ? &level : nullptr);
    if (level.IsGeometryLoaded() && level.HasData()) {
      for (Vector3& position : level.Data()->positions) position -= d;
      for (AnimationPhase& phase : level.phases) {
        for (Vector3& point : phase.points) point -= d;
      }
    }
    // Box, sphere and proxies move even when the level has no vertex data at hand, to stay in the
    // same frame as the model's box.
    level.SetBox(level.BoxMinimum() - d, level.BoxMaximum() - d);
    level.SetSphere(level.SphereCenter() - d, level.SphereRadius());
    for (Ref<ProxyObject>& proxy : level.proxies) {
      if (!proxy) continue;
      proxy->transform.position -= d;
      // The stored inverse is derived from the transform and would still undo the old position.
      proxy->invTransform.SetInvertScaled(proxy->transform);
    }
  });
  if (recomputeSphere) {
    CalculateBoundingSphere();
  } else {
    boundingSphere += squared < FLT_MIN ? 0.0f : std::sqrt(squared);
  }
  // The convex components hold values from before the shift and are marked to be worked out again;
  // the crown box has no such mark, so it is moved directly.
  if (moves) {
    for (ConvexComponents* components : {geometryComponents.Get(), viewComponents.Get(), fireComponents.Get(),
                                         viewPilotComponents.Get(), viewGunnerComponents.Get(),
                                         viewCargoComponents.Get()}) {
      if (components != nullptr) components->valid = false;
    }
    if (treeCrown) {
      (*treeCrown)[0] -= d;
      (*treeCrown)[1] -= d;
    }
  }
  // The limit is squared: face planes are worked out again only after a shift of more than 0.1.
  if (squared > 0.01f) {
    ForEachLoadedLevel([&](int32_t, Shape& level) {
      if (!level.IsGeometryLoaded()) return;
      const GeometryHold hold(level.loadSource ? &level : nullptr);
      level.RecalculateFacePlanes(false);
    });
  }
}

// The sphere is centred on the origin, so it has to follow the centring. Points of the animation
// phases count too, or an animated model could leave its sphere. Distances stay squared until the
// end: a farthest point at (3, 0, 4) gives 25, then a radius of 5. Without loaded vertex data the
// radius is 0.
void LODShape::CalculateBoundingSphere() {
  float largest = 0.0f;
  ForEachLoadedLevel([&](int32_t, Shape& level) {
    if (!level.IsGeometryLoaded() || !level.HasData()) return;
    for (const Vector3& position : level.Data()->positions) largest = std::fmax(largest, position.SquaredSize());
    for (const AnimationPhase& phase : level.phases) {
      for (const Vector3& point : phase.points) largest = std::fmax(largest, point.SquaredSize());
    }
  });
  boundingSphere = std::sqrt(largest);
}

namespace {

// Heavier than any one point of a real model (kg): a larger mass is a slip
// whose square would overflow the inertia.
constexpr float kMaxPointMass = 1e8f;

}  // namespace

// Works once for each set of point masses, because they are cleared at the end. A later call for a
// level with points finds the counts unequal, logs that and leaves the earlier mass and inertia in
// place.
void LODShape::CalculateMass() {
  const Shape* const level = LevelShape(geometryLevel);
  if (level == nullptr) return;
  // Masses belong to points, and several vertices can stand for one point; pointToVertex names one
  // vertex for each. When it is empty, points and vertices are the same.
  const int32_t points = level->pointToVertex.Empty() ? level->VertexCount() : level->pointToVertex.Size();
  if (points != pointMasses.Size()) {
    LstF("CalculateMass %s", name.CStr());
    LstF("Cannot recalculate mass");
    return;
  }
  const VertexTableData* const data = level->Data();
  const int32_t vertexCount = data != nullptr ? data->positions.Size() : 0;
  const auto positionOf = [&](int32_t point, Vector3& position) {
    const int32_t vertex = level->pointToVertex.Empty() ? point : level->pointToVertex[point];
    // A point whose vertex is not there is left out of both sums below, so the centre and the
    // inertia rest on the same points.
    if (vertex >= vertexCount) return false;
    position = data->positions[vertex];
    return true;
  };
  // A negative mass or one that is no finite number would spread into the
  // physics of everything the model touches: such a point weighs nothing.
  int32_t badMasses = 0;
  for (int32_t i = 0; i < points; ++i) {
    if (std::isfinite(pointMasses[i]) && pointMasses[i] >= 0.0f && pointMasses[i] <= kMaxPointMass)
      continue;
    if (badMasses++ == 0) {
      LstF(
          "Model %s: point %d has the mass %g, 0 is used for it and for any other point beyond 0 "
          "to %g",
          name.CStr(), i, static_cast<double>(pointMasses[i]), static_cast<double>(kMaxPointMass));
    }
    pointMasses[i] = 0.0f;
  }
  if (badMasses > 1) LstF("Model %s: %d points had such a mass", name.CStr(), badMasses);
  double total = 0.0;
  Vector3 weighted;
  for (int32_t i = 0; i < points; ++i) {
    Vector3 position;
    if (!positionOf(i, position)) continue;
    total += pointMasses[i];
    weighted += position * pointMasses[i];
  }
  const float m = static_cast<float>(total);
  // The average position weighted by mass: 2 at x = 0 and 6 at x = 4 give 24 / 8 = 3.
  centerOfMass = m > 0.0f ? weighted * (1.0f / m) : Vector3();
  Matrix3 tensor;
  for (int32_t i = 0; i < points; ++i) {
    Vector3 position;
    if (!positionOf(i, position)) continue;
    const Vector3 r = position - centerOfMass;
    const float squared = r.SquaredSize();
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Inertia of a point mass about the centre of mass. In the same example r.x is -3 and 1,
        // so the x axis gets 0 and the y and z axes get 2 * 9 + 6 * 1 = 24.
        tensor(row, column) += pointMasses[i] * ((row == column ? squared : 0.0f) - r[row] * r[column]);
      }
    }
  }
  mass = m;
  if (m > 0.0f) {
    inertia = tensor;
    invInertia.SetInvertGeneral(tensor);
    invMass = 1.0f / m;
  } else {
    // Without mass there is nothing to invert; the identity and an inverse mass of 1 keep the
    // inverses finite, while mass itself stays 0.
    inertia = IdentityMatrix();
    invInertia = IdentityMatrix();
    invMass = 1.0f;
  }
  pointMasses.Clear();
}

// Picks the tightest box it can: the view components that have a material, else the view geometry
// level's box, else the whole model's box.
void LODShape::CalculateTreeCrown() {
  auto box = std::make_unique<std::array<Vector3, 2>>();
  (*box)[0] = minMax[0];
  (*box)[1] = minMax[1];
  if (viewGeometryLevel >= 0) {
    Vector3 grown[2];
    SetEmpty(grown);
    bool any = false;
    for (int32_t i = 0; i < viewComponents->Size(); ++i) {
      const ConvexComponent* const component = (*viewComponents)[i];
      if (component == nullptr || !component->material) continue;
      Grow(grown, component->min, component->max);
      any = true;
    }
    if (any) {
      (*box)[0] = grown[0];
      (*box)[1] = grown[1];
    } else if (const Shape* const level = LevelShape(viewGeometryLevel)) {
      (*box)[0] = level->BoxMinimum();
      (*box)[1] = level->BoxMaximum();
    }
  }
  treeCrown = std::move(box);
}

// FLT_MAX stands for "not set"; an offset already given is kept. Between box diagonals of 2.5 and
// 10 the offset rises evenly from 0.02 to 0.1, so 6.25 gives 0.06 and there is no jump at either
// end.
void LODShape::DefaultShadowOffset() {
  if (shadowOffset < FLT_MAX) return;
  const float a = (minMax[1] - minMax[0]).Size();
  if (a < 2.5f) {
    shadowOffset = 0.02f;
  } else if (a > 10.0f) {
    shadowOffset = 0.1f;
  } else {
    shadowOffset = 0.02f + 0.08f * (a - 2.5f) / 7.5f;
  }
}

void LODShape::TransformLevels(const Matrix4& transform, bool recomputeMass) {
  // A level read again later would come back untransformed.
  MakeLevelsPermanent();
  ForEachLoadedLevel([&](int32_t index, Shape& level) {
    const GeometryHold hold(&level, LevelRef(index));
    if (VertexTableData* const data = level.Data()) {
      // The transform is meant for uncentred coordinates, so the centring is added back first.
      for (Vector3& position : data->positions) position = transform.TransformPoint(position + boundingCenter);
    }
    for (AnimationPhase& phase : level.phases) {
      for (Vector3& point : phase.points) point = transform.TransformPoint(point + boundingCenter);
    }
    level.RecalculateFacePlanes(true);
    level.ComputeTexelDensity();
  });
  // The offset is now part of the positions. It must be zero before CalculateMinMax centres the
  // model anew, or it would be counted twice.
  boundingCenter = Vector3();
  CalculateMinMax(true);
  // Comes last because the centre of mass is taken from the newly centred positions. It needs the
  // point masses, which an earlier CalculateMass has cleared.
  if (recomputeMass) CalculateMass();
}
