// Segment traces against a mesh: its triangles (rigid parts straight from
// their positions, skinned parts skinned with the instance's bone
// matrices), its animated bone boxes, and the AI transparency volumes a
// line of sight crosses.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "resources/meshes/mesh_instance.h"
#include "resources/meshes/mesh_object.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/entity_queries.h"

namespace zrn {
namespace mesh_trace {

constexpr uint32_t kMaterialNotTraced = 0x40000;
constexpr uint32_t kMaterialOneSided = 0x01;
// Compared with a determinant that grows with the triangle's area as well as its angle to the
// line, so very small triangles are passed over too: perpendicular edges of 0.005 give at most
// 0.000025.
constexpr float kParallel = 3.125e-5f;

// Into the mesh's space: the general inverse for a scaled transform, the
// transposed rotation for a rigid one.
Matrix4 WorldToMesh(const Entity& entity, const Matrix4& world) {
  // A transpose undoes a pure rotation only: applied to a transform scaled by 2 it would leave a
  // factor of 4.
  if ((entity.Flags() & EntityFlags::kScaledTransform) != 0) {
    Matrix4 inverse;
    inverse.SetInvertRotation(world);
    return inverse;
  }
  return InvertRigidTransform(world);
}

// One bit per side of the box; a point on a face counts as inside. Two ends that share a bit lie
// beyond the same face, so their segment cannot touch the box. For a box from 0 to 1, the point
// (2, -1, 0.5) gives 1 | 8 = 9.
uint32_t Outcode(const Vector3& p, const Aabb& box) {
  uint32_t code = 0;
  if (p.x > box.max.x) code |= 1;
  if (p.x < box.min.x) code |= 2;
  if (p.y > box.max.y) code |= 4;
  if (p.y < box.min.y) code |= 8;
  if (p.z > box.max.z) code |= 0x20;
  if (p.z < box.min.z) code |= 0x10;
  return code;
}

// Whether the segment passes through a face of the box on one of the axes
// start lies outside of.
bool CrossesOutsideFace(const Vector3& start, const Vector3& end, const Aabb& box, uint32_t startCode) {
  // A start code of 0 leaves no face to test and gives false, so the caller must handle a start
  // inside the box itself. From (-1, 0.5, 0.5) to (3, 0.5, 0.5) against a box from 0 to 1, the x
  // face at 0 is met at t = 0.25 with y and z inside, which gives true.
  for (int axis = 0; axis < 3; ++axis) {
    const uint32_t above = axis == 0 ? 1u : (axis == 1 ? 4u : 0x20u);
    const uint32_t below = axis == 0 ? 2u : (axis == 1 ? 8u : 0x10u);
    if ((startCode & (above | below)) == 0) continue;
    const float face = (startCode & above) != 0 ? box.max[axis] : box.min[axis];
    const float span = end[axis] - start[axis];
    if (span == 0) continue;
    const float t = (face - start[axis]) / span;
    if (t < 0 || t > 1) continue;
    bool inside = true;
    for (int other = 0; other < 3 && inside; ++other) {
      if (other == axis) continue;
      const float at = start[other] + t * (end[other] - start[other]);
      inside = at >= box.min[other] && at <= box.max[other];
    }
    if (inside) return true;
  }
  return false;
}

// The entry fraction of the segment into the box (slab method); 0 for a
// start inside; nothing when it misses.
bool SegmentEntersBox(const Vector3& start, const Vector3& end, const Aabb& box, float& fraction) {
  // Starting from 0 and 1 limits the overlap to the segment itself, and is what makes a start
  // inside the box yield 0.
  float enter = 0;
  float leave = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const float span = end[axis] - start[axis];
    // With no movement on this axis the division below is impossible; the segment is either
    // between the two faces all along or misses.
    if (span == 0) {
      if (start[axis] < box.min[axis] || start[axis] > box.max[axis]) return false;
      continue;
    }
    float t0 = (box.min[axis] - start[axis]) / span;
    float t1 = (box.max[axis] - start[axis]) / span;
    // A segment running towards lower values meets the max face first. From 3 to -1 over a box
    // from 0 to 1, t0 is 0.75 and t1 is 0.5 until they are swapped.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  fraction = enter;
  return true;
}

// An instance with component data decides alone: a slot past its list gives null and does not fall
// back to the mesh's material. TraceMesh takes null as traced and two-sided.
const MaterialHandle* PartMaterial(const MeshObject& mesh, const MeshObjectInstance* instance,
                                   int32_t slot) {
  if (slot < 0) return nullptr;
  if (instance != nullptr && instance->ComponentData() != nullptr) {
    const auto materials = instance->ComponentData()->Materials();
    return static_cast<size_t>(slot) < materials.size() ? materials[static_cast<size_t>(slot)].Get() : nullptr;
  }
  return mesh.GetMaterial(static_cast<uint32_t>(slot));
}

}  // namespace mesh_trace

// Finds the nearest triangle the segment crosses, working in mesh space on one loaded level. out
// is written only when the result is true.
bool MeshObject::TraceMesh(const Entity& entity, const MeshObjectInstance* instance, const Vector3& worldStart,
                           const Vector3& worldEnd, MeshSurfaceHit& out) {
  const Matrix4 world = entity.GetTransform();
  const Matrix4 toMesh = mesh_trace::WorldToMesh(entity, world);
  const Vector3 start = toMesh.TransformPoint(worldStart);
  const Vector3 end = toMesh.TransformPoint(worldEnd);
  const Vector3 d = end - start;
  const double len = std::sqrt(static_cast<double>(d.Dot(d)));
  // Written as a negation so that a NaN length is refused along with a segment of no length,
  // before the division.
  if (!(len > 0)) return false;
  const Vector3 dir = d * static_cast<float>(1.0 / len);
  const uint32_t levelIndex = FirstLoadedLevel();
  MeshLOD* const level = Level(levelIndex);
  if (level == nullptr) return false;

  // A skinned part follows the animated instance's bones; without one it
  // is traced where its positions lie.
  const MeshObjectAnimatedInstance* animated =
      instance != nullptr && instance->IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo)
          ? static_cast<const MeshObjectAnimatedInstance*>(instance)
          : nullptr;
  // Declared outside the loop so that later skinned parts can reuse the storage; assign refills
  // them for each such part.
  std::vector<SkinnedPosition> skinned;
  std::vector<SkinPaletteEntry> palette;

  // Starting at the full length means a triangle met exactly at the segment's end is not a hit.
  double best = len;
  int32_t bestPart = -1;
  uint32_t bestTriangle = 0;
  Vector3 bestA, bestB, bestC;
  for (uint32_t i = 0; i < level->parts.size(); ++i) {
    const MeshPart& part = level->parts[i];
    const MaterialHandle* const material =
        mesh_trace::PartMaterial(*this, instance, part.materialSlot);
    if (material != nullptr && (material->Flags() & mesh_trace::kMaterialNotTraced) != 0) continue;
    const bool oneSided = material != nullptr && (material->Flags() & mesh_trace::kMaterialOneSided) != 0;
    const bool skin = part.skinned == 1 && animated != nullptr && !part.boneList.empty();
    // The box test is left out for skinned parts, since their bones can carry vertices outside the
    // part's box.
    if (!skin) {
      const uint32_t startCode = mesh_trace::Outcode(start, part.box);
      if (startCode != 0) {
        const uint32_t endCode = mesh_trace::Outcode(end, part.box);
        // Both ends beyond one face is a certain miss. Otherwise an end inside the box is enough
        // to go on, and with both ends outside a face has to be crossed.
        if ((startCode & endCode) != 0) continue;
        if (endCode != 0 && !mesh_trace::CrossesOutsideFace(start, end, part.box, startCode)) continue;
      }
    }
    const uint16_t* const indices = GetPositionIndices(levelIndex, i, 0, true);
    const MeshPosition* const positions = GetPositions(levelIndex, i, 0, true);
    // If just one of the two arrays was obtained, its access must still be ended before the part
    // is skipped.
    if (indices == nullptr || positions == nullptr) {
      if (indices != nullptr) EndArrayAccess(levelIndex);
      if (positions != nullptr) EndArrayAccess(levelIndex);
      continue;
    }
    if (skin) {
      // Filled in full because BuildSkinPalette writes no more entries than the part has bones.
      // The vertices are filled too, as GetSkinnedMesh leaves them alone when it cannot get its
      // arrays.
      palette.assign(kMaxSkinPalette, SkinPaletteEntry{});
      skinned.assign(part.vertexCount, SkinnedPosition{});
      BuildSkinPalette(levelIndex, i, animated->Matrices(), animated->BoneCount(), palette.data());
      GetSkinnedMesh(levelIndex, i, palette.data(), skinned.data());
    }
    const auto at = [&](uint16_t index) {
      if (skin) return Vector3{skinned[index].x, skinned[index].y, skinned[index].z};
      return Vector3{positions[index].x, positions[index].y, positions[index].z};
    };
    for (uint32_t t = 0; t < part.triangleCount; ++t) {
      const Vector3 a = at(indices[3 * t]);
      const Vector3 b = at(indices[3 * t + 1]);
      const Vector3 c = at(indices[3 * t + 2]);
      const Vector3 e1 = b - a;
      const Vector3 e2 = c - a;
      // Solves for the point where the line meets the triangle's plane as a + u * e1 + v * e2,
      // which lies inside when u and v are not negative and sum to at most 1. det may have either
      // sign, so both facings get this far.
      const Vector3 q = dir.Cross(e2);
      const float det = e1.Dot(q);
      if (det > -mesh_trace::kParallel && det < mesh_trace::kParallel) continue;
      const Vector3 s = start - a;
      const float u = s.Dot(q) / det;
      if (u < 0 || u > 1) continue;
      const float v = dir.Dot(s.Cross(e1)) / det;
      if (v < 0 || u + v > 1) continue;
      const Vector3 n = e1.Cross(e2);
      const double dEnd = static_cast<double>(n.Dot(end)) - n.Dot(a);
      // The end on the front side or on the plane means the line comes from behind or stops short
      // of the triangle, and a one-sided material takes neither as a hit.
      if (oneSided && dEnd >= 0) continue;
      const double dStart = static_cast<double>(n.Dot(start)) - n.Dot(a);
      // n is not normalized, but its length cancels in the ratio. With a length of 4, dStart 6 and
      // dEnd -2 the distance is 4 * 6 / 8 = 3; with dStart -2 and dEnd -6 it is -2, behind the
      // start. The divisor is not near zero because near-parallel triangles were skipped above.
      const double distance = len * dStart / (dStart - dEnd);
      // The test is of the whole line: a triangle behind the start is none.
      if (!(distance >= 0) || distance >= best) continue;
      best = distance;
      bestPart = static_cast<int32_t>(i);
      bestTriangle = t;
      bestA = a;
      bestB = b;
      bestC = c;
    }
    // Two ends, one for the indices and one for the positions. at reads those arrays, so it must
    // not be used after this.
    EndArrayAccess(levelIndex);
    EndArrayAccess(levelIndex);
  }
  if (bestPart < 0) return false;

  const MeshPart& part = level->parts[static_cast<size_t>(bestPart)];
  // Built again from the kept corners, so that the square root is taken for the final hit and not
  // for each candidate.
  Vector3 n = (bestB - bestA).Cross(bestC - bestA);
  const float size = std::sqrt(n.Dot(n));
  if (size > 0) n = n * (1 / size);
  // The mapping into mesh space keeps ratios along a line, so this fraction also holds for the
  // world segment, and the hit position is taken from that.
  out.fraction = static_cast<float>(best / len);
  out.part = static_cast<uint32_t>(bestPart);
  out.triangle = bestTriangle;
  out.reserved = 0;
  // The mesh's own material for the slot, while shown is the one the instance puts in its place.
  // When shown is null, both names come from the mesh.
  const MaterialHandle* const fileMaterial =
      part.materialSlot >= 0 ? GetMaterial(static_cast<uint32_t>(part.materialSlot)) : nullptr;
  const MaterialHandle* const shown = mesh_trace::PartMaterial(*this, instance, part.materialSlot);
  out.fileMaterial = fileMaterial != nullptr ? fileMaterial->Name() : std::string();
  out.material = shown != nullptr ? shown->Name() : out.fileMaterial;
  // Cleared first, since without a material nothing else sets the two values.
  out.surface[0] = out.surface[1] = 0;
  if (shown != nullptr) shown->SurfaceValues(out.surface);
  out.plane = n.Dot(bestA) + n.Dot(world.position);
  out.normal = world.TransformDirection(n);
  out.position = worldStart + (worldEnd - worldStart) * out.fraction;
  return true;
}

// Returns 0 when no box was tested, 1 when a box was hit and written to trace, and 2 when boxes
// were tested but none was nearer than the fraction trace came with. trace is changed for 1 alone.
int32_t MeshObject::TraceBoneBoxes(const Entity& entity, const MeshObjectInstance& instance, MTrace& trace) const {
  const MeshLOD* const level = Level(0);
  if ((instance.Flags() & MeshObjectInstance::kHasBoneBoxTraces) == 0 || level == nullptr ||
      level->boneBoxes.empty() || (trace.flags & MeshTraceFlags::kBones) == 0 ||
      !instance.IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo))
    return 0;
  const auto& animated = static_cast<const MeshObjectAnimatedInstance&>(instance);
  const Matrix4 world = entity.GetTransform();
  const Matrix4 toMesh = mesh_trace::WorldToMesh(entity, world);
  const Vector3 worldStart{trace.start[0], trace.start[1], trace.start[2]};
  const Vector3 worldEnd{trace.end[0], trace.end[1], trace.end[2]};
  const Vector3 start = toMesh.TransformPoint(worldStart);
  const Vector3 end = toMesh.TransformPoint(worldEnd);
  const bool line = (trace.flags & MeshTraceFlags::kLine) != 0;

  uint32_t tested = 0;
  // Starts from the fraction already in trace, so a hit found earlier is replaced only by a nearer
  // one.
  float best = trace.fraction;
  const MeshBoneBox* hit = nullptr;
  for (const MeshBoneBox& box : level->boneBoxes) {
    // Boxes left out here do not count as tested, so a mesh with no others returns 0 and not 2.
    if (box.material == -1 || box.bone >= animated.BoneCount()) continue;
    ++tested;
    const Matrix4& m = animated.Matrices()[box.bone];
    if (m.orientation(0, 0) == 0 || m.orientation(1, 1) == 0 || m.orientation(2, 2) == 0) continue;
    const Vector3 boneStart = m.orientation.Transform(start - m.position);
    const Vector3 boneEnd = m.orientation.Transform(end - m.position);
    Aabb target = box.box;
    if (!line) {
      // The trace's box swept along the segment: the bone box grown by it.
      for (int axis = 0; axis < 3; ++axis) {
        // Each side grows by the opposite side of the trace's box, because the segment is the path
        // of that box's origin. A trace box from 0 to 2 turns a bone box from 0 to 4 into -2 to 4:
        // at -2 its far side just touches.
        target.min[axis] -= trace.maxs[axis];
        target.max[axis] -= trace.mins[axis];
      }
    }
    float fraction = 0;
    // A cheap refusal ahead of the slab test, which would also find these segments to miss.
    if (line && (mesh_trace::Outcode(boneStart, target) & mesh_trace::Outcode(boneEnd, target)) != 0) continue;
    if (!mesh_trace::SegmentEntersBox(boneStart, boneEnd, target, fraction)) continue;
    if (fraction < best) {
      best = fraction;
      hit = &box;
    }
  }
  if (tested == 0) return 0;
  if (hit == nullptr) return 2;
  // The plane reported is not the face of the box that was hit: its normal is the trace's
  // direction reversed.
  Vector3 direction = worldEnd - worldStart;
  const float size = std::sqrt(direction.Dot(direction));
  if (size > 0) direction = direction * (1 / size);
  trace.fraction = best;
  trace.bone = GetBoneSharedIndex(hit->bone);
  trace.plane[0] = -direction.x;
  trace.plane[1] = -direction.y;
  trace.plane[2] = -direction.z;
  trace.plane[3] = 0;
  trace.contactEntity = const_cast<Entity*>(&entity);
  const MaterialHandle* const material = mesh_trace::PartMaterial(*this, &instance, hit->material);
  trace.material = material;
  trace.surface = 0;
  for (int i = 0; i < 3; ++i) trace.contactPosition[i] = trace.start[i] + best * (trace.end[i] - trace.start[i]);
  return 1;
}

// Scales each volume to a unit sphere and adds the share of the segment inside it, times weight. A
// segment from -2 to 2 through the centre has length 4 and enters after 1 from either end, so it
// adds (1 - 0.25 - 0.25) * weight, half the weight.
float MeshObject::GetAiTransparency(const Entity& entity, const Vector3& worldStart, const Vector3& worldEnd,
                                    float weight) const {
  if (aiVolumes_.empty()) return 0;
  const Matrix4 toMesh = mesh_trace::WorldToMesh(entity, entity.GetTransform());
  const Vector3 start = toMesh.TransformPoint(worldStart);
  const Vector3 end = toMesh.TransformPoint(worldEnd);
  // The distance from p along dir to where it enters the unit sphere;
  // false when the line misses it or enters only past length.
  const auto entry = [](const Vector3& p, const Vector3& dir, float length, float& t) {
    // The smaller root of t * t + 2 * along * t + p.p - 1 = 0, which holds for a dir of unit
    // length. It is negative when p is inside the sphere or already past it.
    const float along = p.Dot(dir);
    const float root = along * along - (p.Dot(p) - 1);
    if (root < 0) return false;
    t = -along - std::sqrt(root);
    return t < length;
  };
  float total = 0;
  for (const AiTransparencyVolume& volume : aiVolumes_) {
    const Vector3& h = volume.inverseHalfExtents;
    const Vector3 a = start - volume.centre;
    const Vector3 b = end - volume.centre;
    const Vector3 p0{a.x * h.x, a.y * h.y, a.z * h.z};
    const Vector3 p1{b.x * h.x, b.y * h.y, b.z * h.z};
    const Vector3 span = p1 - p0;
    const float length = std::sqrt(span.Dot(span));
    if (!(length > 0)) continue;
    const Vector3 dir = span * (1 / length);
    float t0 = 0;
    float t1 = 0;
    // Both directions are needed. From 2 to 4, moving away from the sphere, the forward entry is
    // -3 and passes, but the backward one is 3, beyond the length of 2, and rules the volume out.
    if (!entry(p0, dir, length, t0) || !entry(p1, -dir, length, t1)) continue;
    const float part = (1 - t1 / length - t0 / length) * weight;
    // An end inside the sphere has a negative entry, which can push the share above 1; the clamp
    // holds it to weight. The min and max keep the bounds in order when weight is negative.
    if (std::isfinite(part)) total += std::clamp(part, std::min(0.0f, weight), std::max(0.0f, weight));
  }
  // The sum has no cap, so a line through several volumes can total more than weight.
  return total;
}

// Undoes the scaling of GetAiTransparency: an inverse half extent of 0.5 becomes a scale of 2
// about the volume's centre, then goes to world space. An inverse of 0 gives a scale of 0 in place
// of a division by zero.
void MeshObject::DrawAiTransparency(const Entity& entity, MeshDebugShapes& shapes) const {
  constexpr uint32_t kGrey = 0x3F3F3F3F;
  constexpr uint32_t kShapeFlags = 40;
  const Matrix4 world = entity.GetTransform();
  for (const AiTransparencyVolume& volume : aiVolumes_) {
    const Vector3& h = volume.inverseHalfExtents;
    Matrix4 local;
    local.SetScale(h.x != 0 ? 1 / h.x : 0, h.y != 0 ? 1 / h.y : 0, h.z != 0 ? 1 / h.z : 0);
    local.position = volume.centre;
    shapes.Sphere(kGrey, kShapeFlags, world * local);
  }
}

// ---- the instance's trace --------------------------------------------------------------------

bool MeshObjectInstance::TraceLine(MTrace& trace) {
  // Tries the animated bone boxes first and the triangles after them. Needs both a mesh and an
  // owner, whose transform places the mesh in the world.
  MeshObject* const mesh = Mesh();
  if (mesh == nullptr || owner_ == nullptr) return false;
  const int32_t boxes = mesh->TraceBoneBoxes(*owner_, *this, trace);
  // A box hit settles the trace even if a triangle lies nearer. Both 0 and 2 go on to the
  // triangles.
  if (boxes == 1) return true;
  MeshSurfaceHit hit;
  const Vector3 start{trace.start[0], trace.start[1], trace.start[2]};
  const Vector3 end{trace.end[0], trace.end[1], trace.end[2]};
  // TraceMesh does not know of earlier hits, so its result is compared here; one that is no nearer
  // leaves trace as it was.
  if (!mesh->TraceMesh(*owner_, this, start, end, hit) || hit.fraction >= trace.fraction) return false;
  trace.fraction = hit.fraction;
  trace.contactPosition[0] = hit.position.x;
  trace.contactPosition[1] = hit.position.y;
  trace.contactPosition[2] = hit.position.z;
  trace.contactEntity = owner_;
  trace.plane[0] = hit.normal.x;
  trace.plane[1] = hit.normal.y;
  trace.plane[2] = hit.normal.z;
  trace.plane[3] = hit.plane;
  // Only the first of the two surface values is passed on. The trace's bone and material are not
  // set on this path and keep what they held.
  trace.surface = static_cast<int32_t>(hit.surface[0]);
  return true;
}

}  // namespace zrn
