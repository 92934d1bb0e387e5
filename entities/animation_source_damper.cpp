/*
 * Works out how far a model's dampers are pressed and what spring and damping values result, and
 * hands the positions to animations as phases. The dampers are added and SetParameters called
 * before BindLevel, which ties vertices to dampers through their bones and derives the springs
 * that Press needs. Positions and contact flags live in arrays the caller passes in: Press raises
 * a position and marks the contact, and Relax lowers the unmarked ones.
 */
#include "entities/animation_source_damper.h"

#include <algorithm>
#include <cmath>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "entities/entity.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton.h"

float AnimationSourceDamper::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  if (damperIndex_ < 0) return 0.0f;
  const DamperOwner* const owner = entity.GetDamperOwner();
  return owner != nullptr ? owner->GetDamperPosition(damperIndex_) : 0.0f;
}

void DamperContacts::Init(DamperContacts& contacts, const DamperSet& set) {
  contacts.touching.Clear();
  contacts.touching.Reserve(32, std::max(32, set.Count()));
  contacts.touching.Resize(set.Count());
  for (bool& touching : contacts.touching) touching = false;
}

Ref<AnimationSourceDamper> DamperSet::AddSource(const ParamEntry& animation) {
  const ParamEntryPtr selection = animation.FindEntry("selection");
  Ref<AnimationSourceDamper> source(new AnimationSourceDamper(
      animation.GetName(), dampers_.Size(), selection ? selection->GetValueString() : RString()));
  dampers_.Add(source);
  return source;
}

Ref<AnimationSourceDamper> DamperSet::AddSource() {
  Ref<AnimationSourceDamper> source(new AnimationSourceDamper(RString("damper"), dampers_.Size(), RString()));
  dampers_.Add(source);
  return source;
}

void DamperSet::SetParameters(float size, float force, float damping) {
  size_ = size;
  force_ = force;
  damping_ = damping;
}

// The position where the spring carries just the weight of the mass it was derived from. With size
// 0.2 and force 2, b is 0.1 and the result -0.1: half of the way from -0.2 to 0. A force below 1
// cannot carry the weight within that half, and the result rises above 0, at most to size.
float DamperSet::RestPosition() const {
  const float a = size_;
  const float b = (1.0f - 1.0f / force_) * a;
  return std::min(a, -std::min(a, b));
}

void DamperSet::InitPositions(AutoArray<float>& positions) const {
  positions.Resize(dampers_.Size());
  for (float& position : positions) position = RestPosition();
}

// Lets untouched dampers sink by 0.15 a second until they reach -size; a step of 0.1 s lowers them
// by 0.015. Dampers without bound vertices keep their position. The contact flags are only read
// here, so they have to be reset elsewhere before the next round of contacts.
void DamperSet::Relax(AutoArray<float>& positions, const DamperContacts& contacts, float deltaT) const {
  for (int32_t i = 0; i < dampers_.Size() && i < positions.Size(); ++i) {
    if (dampers_[i]->noVertices_) continue;
    if (i < contacts.touching.Size() && contacts.touching[i]) continue;
    const float size = std::max(size_, 0.0f);
    positions[i] = std::clamp(positions[i] - deltaT * 0.15f, -size, size);
  }
}

DamperSet::Pressed DamperSet::Press(AutoArray<float>& positions, DamperContacts& contacts, int32_t damper,
                                    float& depth, float verticalSpeed) const {
  Pressed pressed;
  if (damper < 0 || damper >= dampers_.Size() || damper >= positions.Size() || damper >= springs_.Size()) {
    return pressed;
  }
  if (damper < contacts.touching.Size()) contacts.touching[damper] = true;
  const DampedSpring& spring = springs_[damper];
  // A travel read as negative is none.
  const float size = std::max(size_, 0.0f);
  const float wanted = positions[damper] + (std::isfinite(depth) ? depth : 0.0f);
  const float position = std::clamp(wanted, -size, size);
  // Hands back the depth the damper could not take up. With size 0.1, position 0.05 and depth
  // 0.08, the wanted 0.13 stops at 0.1 and 0.03 is left over.
  depth = std::max(wanted - position, 0.0f);
  positions[damper] = position;
  pressed.spring = spring.force * (position + size);
  const float speed = std::isfinite(verticalSpeed) ? verticalSpeed : 0.0f;
  // Speed times its absolute value grows with the square yet keeps the sign, so both terms act in
  // the same direction.
  pressed.damping = spring.damping * speed + spring.dampingRate * std::fabs(speed) * speed;
  return pressed;
}

void DamperSet::BindLevel(const LODShape& shape, int32_t level, const AnimationHolder& holder,
                          const AutoArray<Ref<AnimationSource>>& sources) {
  const Shape* const data = shape.LevelShape(level);
  const int32_t vertices = data != nullptr ? data->VertexCount() : 0;
  vertexDamper_.Resize(vertices);
  const Skeleton* const skeleton = shape.skeleton.Get();

  for (const Ref<AnimationSourceDamper>& damper : dampers_) {
    int32_t bone = -1;
    if (damper->selection_.IsEmpty()) {
      // A damper without a selection follows the bone of the animation it drives, found by
      // identity; this needs sources and the holder's animations in the same order.
      for (int32_t i = 0; i < sources.Size() && i < holder.animations.Size(); ++i) {
        if (sources[i].Get() == damper.Get()) {
          bone = holder.animations[i]->GetBone(level);
          break;
        }
      }
    } else if (skeleton != nullptr) {
      bone = skeleton->FindBoneNoCase(damper->selection_.CStr());
    }
    damper->bone_ = bone;
  }

  for (int32_t v = 0; v < vertices; ++v) {
    int32_t bound = -1;
    // A vertex that names no bone follows no damper, not the first one
    // without a bone.
    const int32_t bone = skeleton != nullptr ? data->VertexSkeletonBone(v) : -1;
    if (bone >= 0) {
      // When dampers share a bone, the first of them takes the vertex.
      for (int32_t d = 0; d < dampers_.Size(); ++d) {
        if (dampers_[d]->bone_ != bone) continue;
        bound = d;
        dampers_[d]->noVertices_ = false;
        hasVertices_ = true;
        break;
      }
    }
    vertexDamper_[v] = bound;
  }

  // The model's mass over the vertices, corrected so that the moment about
  // the centre of mass is zero.
  const float c0 = shape.centerOfMass.z;
  int32_t front = 0;
  int32_t rear = 0;
  float frontSum = 0.0f;
  float rearSum = 0.0f;
  for (int32_t v = 0; v < vertices; ++v) {
    const float z = data->Data()->positions[v].z - c0;
    if (z > 0.0f) {
      ++front;
      frontSum += z;
    } else {
      ++rear;
      rearSum -= z;
    }
  }
  const float each = vertices > 0 ? shape.mass / static_cast<float>(vertices) : 0.0f;
  const float g = (frontSum - rearSum) * each;
  float frontShift = 0.0f;
  float rearShift = 0.0f;
  // Without front vertices the correction's denominator is zero: none.
  if (std::fabs(g) > 0.01f && rear > 0 && front > 0) {
    // The two shifts cancel over all vertices, so the total mass stays the same. With one front
    // vertex at 3, one rear at -1 and 100 each, the moment g is 200, the front shift -200 / (1 +
    // 3) = -50 and the rear shift 50; then 50 * 3 equals 150 * 1.
    frontShift = -g / (static_cast<float>(front) * rearSum / static_cast<float>(rear) + frontSum);
    rearShift = -static_cast<float>(front) * frontShift / static_cast<float>(rear);
  }

  if (springs_.Size() != dampers_.Size()) {
    springs_.Clear();
    springs_.Resize(dampers_.Size());
    for (DampedSpring& spring : springs_) spring = DampedSpring{};
  }
  // Leaves only after the springs are sized, so that Press finds an entry for each damper even on
  // a level without vertices.
  if (vertices == 0) return;
  const float travel = 2.0f * size_;
  for (int32_t v = 0; v < vertices; ++v) {
    const int32_t d = vertexDamper_[v];
    if (d < 0 || d >= springs_.Size()) continue;
    const float w = each + (data->Data()->positions[v].z - c0 > 0.0f ? frontShift : rearShift);
    // Assigned and not summed: the spring stands for one vertex's share of the mass, taken from
    // the last vertex bound to the damper.
    DampedSpring& spring = springs_[d];
    spring.travel = travel;
    spring.damping = w * damping_ * 4.0f;
    // A damper without travel has no spring to speak of.
    spring.dampingRate = travel > 0.0f ? w * damping_ * 0.5f / travel : 0.0f;
    spring.force = travel > 0.0f ? w * force_ * 2.0f * 9.8066f / travel : 0.0f;
  }
}
