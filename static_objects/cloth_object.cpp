/*
 * Simulates a hanging sheet as a grid of nodes stored row by row. Init sizes the node and force
 * arrays and lays the grid flat. Simulate then cuts its time into substeps, and in each one moves
 * the pole edge with the carrier, limits the rows, sums gravity, springs and wind into the forces,
 * moves the free nodes and renews the normals. That order matters: the springs need the new pole
 * positions, and the wind reads the normals left by the substep before. The carrier's transform
 * and velocity are kept from call to call, so its motion can be blended over the substeps.
 */
#include "static_objects/cloth_object.h"

#include <algorithm>
#include <cmath>

#include "config/param_entry.h"
#include "core/diagnostics.h"

namespace cloth_object {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kRowStretchLimit = 1.1f;
constexpr float kRowSquashLimit = 0.9f;
// Measured against the carrier, so a sheet on a fast carrier is not held back.
constexpr float kMaxRelativeSpeed = 10.0f;
constexpr float kStretchClamp = 20.0f;

struct Neighbour {
  int32_t columnOffset;
  int32_t rowOffset;
  float weight;
};
// Half of a node's eight neighbours, so that each link is met once. Node (2,2) handles (3,2),
// (2,3), (3,3) and (3,1); its other four links are handled from (1,2), (2,1), (1,1) and (1,3).
// Adding the opposite offsets would count every spring twice.
constexpr Neighbour kNeighbours[] = {{1, 0, 1.0f}, {0, 1, 1.0f}, {1, 1, 0.5f}, {1, -1, 0.5f}};

int32_t BoundedPoints(const char* key, int32_t asked, const ParamEntryPtr& clothClass) {
  const int32_t bounded = std::clamp(asked, ClothParams::kMinPoints, ClothParams::kMaxPoints);
  if (bounded != asked) {
    LstF("Cloth %s: %s %d taken as %d (a grid has %d to %d points each way)", clothClass->GetName().CStr(), key,
         asked, bounded, ClothParams::kMinPoints, ClothParams::kMaxPoints);
  }
  return bounded;
}

// (a x wa + b x wb) / total, element by element.
Matrix4 BlendTransforms(const Matrix4& a, float wa, const Matrix4& b, float wb, float total) {
  // Blending by element does not keep a pure rotation: halfway through a 90 degree turn the
  // turning axes are about 0.71 long. The total must not be zero.
  Matrix4 blended;
  blended.Scale(a, wa / total);
  blended.AddScaled(b, wb / total);
  return blended;
}

// The fallback is about 1 / 0.001, the value reached at the threshold itself, so the result does
// not jump there and nothing is divided by zero.
float InverseLength(float squared) {
  return squared > ClothObject::kTinySquared ? 1.0f / std::sqrt(squared) : ClothObject::kCoincidentInverse;
}

}  // namespace
}  // namespace cloth_object

void ClothParams::Load(const ParamEntryPtr& clothClass) {
  using namespace cloth_object;
  colPoints = BoundedPoints("colPoints", clothClass.GetEntry("colPoints")->GetInt(), clothClass);
  rowPoints = BoundedPoints("rowPoints", clothClass.GetEntry("rowPoints")->GetInt(), clothClass);
  stepSize = clothClass.GetEntry("stepSize")->GetFloat();
  // Written as a negated comparison so that a NaN is replaced too.
  if (!(stepSize >= kMinStepSize)) {
    LstF("Cloth %s: stepSize %g taken as %g", clothClass->GetName().CStr(), static_cast<double>(stepSize),
         static_cast<double>(kMinStepSize));
    stepSize = kMinStepSize;
  }
  stretchCoef = clothClass.GetEntry("stretchCoef")->GetFloat();
  fricCoef = clothClass.GetEntry("fricCoef")->GetFloat();
  windCoef = clothClass.GetEntry("windCoef")->GetFloat();
  gravCoef = clothClass.GetEntry("gravCoef")->GetFloat();
  // A stand-by extent, in force until the fabric's own bounds are set.
  SetBounds(0.0f, 0.0f, 0.5f, 0.5f);
}

void ClothParams::SetBounds(float originX, float originY, float extentX, float extentY) {
  x0 = originX;
  y0 = originY;
  width = extentX;
  height = extentY;
}

Vector3 ClothObject::SpringForce(const Node& node, const Node& neighbour, float rest, float weight,
                                 const ClothParams& params) {
  using namespace cloth_object;
  const Vector3 d = neighbour.position - node.position;
  const float squared = d.SquaredSize();
  const float inverse = InverseLength(squared);
  const float length = squared * inverse;
  // A length is never negative, so the stretch cannot fall below -rest and only the upper limit
  // can take effect.
  const float stretch = std::clamp(length - rest, -kStretchClamp * rest, kStretchClamp * rest);
  // With rest 0.1, length 0.15, stretchCoef 100 and weight 0.5 the pull towards the neighbour is
  // 0.05 x 100 x 0.5 = 2.5. For coincident nodes d is close to zero, so the spring part all but
  // vanishes and the damping remains.
  return d * (stretch * inverse * params.stretchCoef * weight) +
         (neighbour.velocity - node.velocity) * (weight * params.fricCoef);
}

Vector3 ClothObject::WindForce(const Vector3& wind, const Node& node, float windCoef) {
  const Vector3 relative = wind - node.velocity;
  const float squared = relative.SquaredSize();
  if (!(squared > kTinySquared)) return Vector3(0.0f, 0.0f, 0.0f);
  // The absolute value lets either face catch the wind. Air moving at 10 past the node, 60 degrees
  // off the normal, with windCoef 0.2 gives k = 0.1 and a force of 1 along the air's motion. In
  // still air the same term slows a moving node.
  const float k = std::fabs((relative * (1.0f / std::sqrt(squared))).Dot(node.normal)) * windCoef;
  return relative * k;
}

void ClothObject::Init(const ClothParams& params, const Matrix4& transform) {
  // Bounded again because the fields are public and may be set without Load; a count of 1 would
  // make the spacing divide by zero.
  columns_ = std::clamp(params.colPoints, ClothParams::kMinPoints, ClothParams::kMaxPoints);
  rows_ = std::clamp(params.rowPoints, ClothParams::kMinPoints, ClothParams::kMaxPoints);
  const size_t count = static_cast<size_t>(columns_ * rows_);
  nodes_.assign(count, Node{});
  forces_.assign(count, Vector3(0.0f, 0.0f, 0.0f));
  Reset(params, transform, Vector3(0.0f, 0.0f, 0.0f));
}

// Leaves an empty grid, which the other steps test for: LayOut does nothing and NodeAt returns a
// blank node. Init is needed before the cloth can be used again.
void ClothObject::Release() {
  nodes_.clear();
  nodes_.shrink_to_fit();
  forces_.clear();
  forces_.shrink_to_fit();
  columns_ = 0;
  rows_ = 0;
}

void ClothObject::Reset(const ClothParams& params, const Matrix4& transform, const Vector3& velocity) {
  LayOut(params, transform, velocity);
  // Remembered so that the next step blends from this placing and not from an older one.
  lastVelocity_ = velocity;
  lastTransform_ = transform;
}

void ClothObject::LayOut(const ClothParams& params, const Matrix4& transform, const Vector3& velocity) {
  if (nodes_.empty()) return;
  // There is one gap fewer than there are columns: four columns over a width of 1.2 stand at 0,
  // 0.4, 0.8 and 1.2 from the pole edge.
  const float sx = params.width / static_cast<float>(columns_ - 1);
  const float sy = params.height / static_cast<float>(rows_ - 1);
  const Vector3 normal = transform.TransformDirection(Vector3(1.0f, 0.0f, 0.0f));
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) {
      Node& node = At(c, r);
      node.position = transform.TransformPoint(
          Vector3(params.x0 + static_cast<float>(c) * sx, params.y0 + static_cast<float>(r) * sy, 0.0f));
      node.velocity = velocity;
      node.normal = normal;
    }
  }
}

const ClothObject::Node& ClothObject::NodeAt(float u, float v) const {
  static const Node kNone{};
  if (nodes_.empty()) return kNone;
  // A NaN coordinate clamps to the first node rather than indexing anywhere.
  const float column = std::rint(static_cast<float>(columns_ - 1) * u);
  // Takes the nearest node without blending: with five rows v = 0.3 gives 1.2 and so row 1. The
  // limit of 1e6 below comes before the cast, since converting a float too large for int32_t is
  // undefined.
  const float row = std::rint(static_cast<float>(rows_ - 1) * v);
  const int32_t c = column > 0.0f ? std::min(static_cast<int32_t>(std::min(column, 1e6f)), columns_ - 1) : 0;
  const int32_t r = row > 0.0f ? std::min(static_cast<int32_t>(std::min(row, 1e6f)), rows_ - 1) : 0;
  return At(c, r);
}

void ClothObject::Simulate(const ClothParams& params, const Matrix4& transform, const Vector3& velocity, float deltaT,
                           const Vector3& wind, int32_t importance, bool cameraNear) {
  using namespace cloth_object;
  lastSubsteps_ = 0;
  if (!cameraNear || nodes_.empty()) {
    Reset(params, transform, velocity);
    return;
  }
  const float stepSize = std::max(params.stepSize, ClothParams::kMinStepSize);
  float total = deltaT;
  if (importance == 1) total = deltaT * 0.5f;
  // The time no longer depends on deltaT, but the carrier still covers its whole motion within it,
  // because the blend is by share of total.
  if (importance >= 2) total = stepSize;
  if (total > 0.0f && std::isfinite(total)) {
    const float g = params.gravCoef * -kGravity;
    const float sx = params.width / static_cast<float>(columns_ - 1);
    const float sy = params.height / static_cast<float>(rows_ - 1);
    // The count fixed up front, so rounding of the remainder never adds a
    // sliver of a step.
    const int32_t substeps = std::max(1, static_cast<int32_t>(std::ceil(total / stepSize * (1.0f - 1e-6f))));
    for (int32_t step = 0; step < substeps; ++step) {
      const bool last = step + 1 == substeps;
      // The last substep ends exactly at total, which leaves no remainder and puts the pole
      // exactly at the new transform.
      const float elapsed = last ? total : std::min(total, static_cast<float>(step + 1) * stepSize);
      const float before = static_cast<float>(step) * stepSize;
      const float h = elapsed - before;
      const float remaining = total - elapsed;
      // Starts every sum afresh with gravity along y. The forces act directly as accelerations, as
      // no mass is divided out.
      for (Vector3& force : forces_) force = Vector3(0.0f, g, 0.0f);
      const Matrix4 carrier = BlendTransforms(transform, elapsed, lastTransform_, remaining, total);
      const Vector3 carrierVelocity = (velocity * elapsed + lastVelocity_ * remaining) * (1.0f / total);
      for (int32_t r = 0; r < rows_; ++r) {
        Node& pole = At(0, r);
        pole.position = carrier.TransformPoint(Vector3(params.x0, params.y0 + static_cast<float>(r) * sy, 0.0f));
        pole.velocity = carrierVelocity;
        forces_[static_cast<size_t>(columns_ * r)] = Vector3(0.0f, 0.0f, 0.0f);
      }
      ConstrainRows(sx, velocity);
      AddSprings(params, sx, sy);
      AddWind(params, wind);
      for (int32_t r = 0; r < rows_; ++r) {
        // Begins at column 1, so the pole edge stays where the carrier put it whatever forces it
        // has gathered.
        for (int32_t c = 1; c < columns_; ++c) {
          Node& node = At(c, r);
          const Vector3& force = forces_[static_cast<size_t>(c + columns_ * r)];
          const Vector3 oldVelocity = node.velocity;
          node.velocity += force * h;
          // Uses the velocity from before the update. With velocity 2, force -10 and h 0.05 the
          // node moves (2 - 0.25) x 0.05 = 0.0875 and ends at velocity 1.5.
          node.position += (oldVelocity + force * (0.5f * h)) * h;
        }
      }
      // Earlier substeps are limited at the start of the next one; the last has no next, so its
      // result is limited here before it is read.
      if (last) ConstrainRows(sx, velocity);
      UpdateNormals();
      ++lastSubsteps_;
    }
  }
  // Also reached when the time was zero or not finite: the nodes then stay put, but the carrier's
  // new state is still recorded.
  lastTransform_ = transform;
  lastVelocity_ = velocity;
}

// Works outward from the pole, measuring each node from the already corrected one before it, so
// one pass settles a whole row. With a spacing of 0.1 a link is kept between 0.09 and 0.11, and
// one of 0.15 is pulled in to 0.11. Links between rows are left to the springs.
void ClothObject::ConstrainRows(float spacingX, const Vector3& carrierVelocity) {
  using namespace cloth_object;
  const float longest = kRowStretchLimit * spacingX;
  const float shortest = kRowSquashLimit * spacingX;
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 1; c < columns_; ++c) {
      const Vector3 previous = At(c - 1, r).position;
      Node& node = At(c, r);
      const Vector3 d = node.position - previous;
      const float squared = d.SquaredSize();
      if (squared > longest * longest) {
        node.position = previous + d * (longest / std::sqrt(squared));
      } else if (squared < shortest * shortest && squared > kTinySquared) {
        node.position = previous + d * (shortest / std::sqrt(squared));
      }
      const Vector3 relative = node.velocity - carrierVelocity;
      const float relativeSquared = relative.SquaredSize();
      if (relativeSquared > kMaxRelativeSpeed * kMaxRelativeSpeed) {
        node.velocity = carrierVelocity + relative * (kMaxRelativeSpeed / std::sqrt(relativeSquared));
      }
    }
  }
}

void ClothObject::AddSprings(const ClothParams& params, float spacingX, float spacingY) {
  using namespace cloth_object;
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) {
      const Node& node = At(c, r);
      const size_t here = static_cast<size_t>(c + columns_ * r);
      for (const Neighbour& n : kNeighbours) {
        const int32_t nc = c + n.columnOffset;
        const int32_t nr = r + n.rowOffset;
        if (nc < 0 || nc >= columns_ || nr < 0 || nr >= rows_) continue;
        const Node& other = At(nc, nr);
        const float dx = static_cast<float>(n.columnOffset) * spacingX;
        const float dy = static_cast<float>(n.rowOffset) * spacingY;
        // Diagonals rest at their own length: spacings of 0.3 and 0.4 give 0.5.
        const float rest = std::sqrt(dx * dx + dy * dy);
        const Vector3 force = SpringForce(node, other, rest, n.weight, params);
        forces_[here] += force;
        // The opposite force goes to the other end, so a spring adds no net push to the sheet.
        forces_[static_cast<size_t>(nc + columns_ * nr)] -= force;
      }
    }
  }
}

void ClothObject::AddWind(const ClothParams& params, const Vector3& wind) {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    forces_[i] += WindForce(wind, nodes_[i], params.windCoef);
  }
}

void ClothObject::UpdateNormals() {
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) {
      // At an edge the node stands in for its missing neighbour, which makes the difference
      // one-sided. With at least two points each way the two ends are always different nodes.
      const Vector3& left = At(std::max(c - 1, 0), r).position;
      const Vector3& right = At(std::min(c + 1, columns_ - 1), r).position;
      const Vector3& up = At(c, std::min(r + 1, rows_ - 1)).position;
      const Vector3& down = At(c, std::max(r - 1, 0)).position;
      const Vector3 n = (left - right).Cross(up - down);
      const float squared = n.SquaredSize();
      // A patch folded onto itself has almost no cross product to scale, so it takes a fixed
      // upward normal instead of dividing by zero.
      At(c, r).normal = squared > kTinySquared ? n * (1.0f / std::sqrt(squared)) : Vector3(0.0f, 1.0f, 0.0f);
    }
  }
}
