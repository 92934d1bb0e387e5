/*
 * Answers the scripts' questions about ground, water, rays and boxes from the loaded landscape.
 * Each native unpacks its arguments by position, asks the landscape or the navigation mesh and
 * writes the result and any out arguments back. Without a landscape they still give a defined
 * answer, such as height 0, an upward normal or false. Rays go through CastRay, which tests the
 * ground first and then objects along what is left of the line.
 */
#include "game/scripting/surface_natives.h"

#include <algorithm>
#include <span>
#include <typeinfo>

#include "core/math/matrix4.h"
#include "core/math/scalar.h"
#include "game/scripting/native_arguments.h"
#include "game/scripting/raycast_sort.h"
#include "game/scripting/script_navigation.h"
#include "game/scripting/shared_natives.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "objects/object.h"
#include "src/base_world/landscape.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace game {

namespace surface_natives {

// The walkable-surface queries read the cells as they are loaded.
constexpr int kSurfaceLoadMode = 0;

// The surface of the highest walkable face at (x, z); null for none.
const SurfaceInfo* WalkableSurface(Landscape& landscape, float x, float z) {
  // Stays null when the query reports no textured face, which callers see as no surface.
  const Texture* texture = nullptr;
  landscape.RoadSurfaceY(x, z, nullptr, nullptr, &texture, kSurfaceLoadMode, nullptr);
  return texture != nullptr ? texture->Surface() : nullptr;
}

}  // namespace surface_natives

using namespace surface_natives;

Landscape* NativeLandscape() {
  zrn::BaseWorld* const world = zrn::GetLandscape();
  if (world == nullptr) return nullptr;
  // The exact type is compared first so the usual case gets by with a static cast; the dynamic
  // cast serves classes derived from Landscape and gives null for any other world.
  if (typeid(*world) == typeid(Landscape)) return static_cast<Landscape*>(world);
  return dynamic_cast<Landscape*>(world);
}

// Script values outside 0 to 3 select no geometry level rather than failing.
IntersectionLevel RaycastLevel(int32_t kind) {
  switch (kind) {
    case 0:
      return IntersectionLevel::Fire;
    case 1:
      return IntersectionLevel::View;
    case 2:
      return IntersectionLevel::Geom;
    case 3:
      return IntersectionLevel::IFire;
    default:
      return IntersectionLevel::None;
  }
}

RaycastAnswer CastRay(const Landscape& landscape, const RaycastRequest& request) {
  RaycastAnswer answer;
  answer.end = request.end;
  Vector3 direction = request.end - request.begin;
  const float squared = direction.SquaredSize();
  // A ray whose ends nearly coincide gets length 0, and so a ground limit of 0.
  const float length = squared > kTinySquaredLength ? std::sqrt(squared) : 0.0f;
  const float limit = std::min(length, kRaycastGroundLimit);
  direction.Normalize();

  Vector3 ground;
  const float t = landscape.IntersectWithGround(&ground, request.begin, direction, limit);
  // A distance equal to the limit counts as a miss and leaves the requested end. For a ray from
  // (0, 10, 0) to (0, 0, 0), with the length 10 as the limit, t = 4 moves the end to (0, 6, 0).
  if (t < limit) {
    answer.end = request.begin + direction * t;
    answer.hit = true;
  }
  if (request.groundOnly) return answer;

  CollisionBuffer hits;
  const Landscape::FilterIgnoreTwo filter(request.with, request.ignore);
  // The search stops at answer.end, which is the ground contact if there was one, so objects
  // beyond the terrain are not found. Object hits do not move answer.end afterwards; their
  // positions are in the records.
  landscape.ObjectCollisionLine(0.0f, hits, filter, request.begin, answer.end, request.radius, request.level,
                                IntersectionLevel::None,
                                request.allHits ? 0u : line_collision_flags::kFirstHit);
  if (hits.Empty()) return answer;
  answer.objects.assign(hits.begin(), hits.end());
  // Sorting by entry decides which record comes first, and NativeRaycast takes its contact data
  // from that one.
  if (request.sorted) {
    SortRaycastHits(std::span<CollisionResult>(answer.objects),
                    [](const CollisionResult& record) { return record.entry; });
  }
  answer.hit = true;
  return answer;
}

void NativeSurfaceY(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  const float x = zrn::native_args::Float(arguments, 0);
  const float z = zrn::native_args::Float(arguments, 1);
  zrn::native_args::ResultFloat(result, landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f);
}

void NativeSurfaceRoadY(zrn::Instance*, void** arguments, zrn::Variable* result) {
  Landscape* const landscape = NativeLandscape();
  const float x = zrn::native_args::Float(arguments, 0);
  const float z = zrn::native_args::Float(arguments, 1);
  const float y =
      landscape != nullptr ? landscape->RoadSurfaceY(x, z, nullptr, nullptr, nullptr, kSurfaceLoadMode, nullptr) : 0.0f;
  zrn::native_args::ResultFloat(result, y);
}

void NativeSurfaceGetNormal(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  const float x = zrn::native_args::Float(arguments, 0);
  const float z = zrn::native_args::Float(arguments, 1);
  ResultVector(result, landscape != nullptr ? landscape->SurfaceNormal(x, z) : Vector3(0, 1, 0));
}

void NativeSurfaceGetSeaLevel(zrn::Instance*, void**, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  zrn::native_args::ResultFloat(result, landscape != nullptr ? landscape->GetSeaLevel() : 0.0f);
}

void NativeSurfaceIsSea(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  const float x = zrn::native_args::Float(arguments, 0);
  const float z = zrn::native_args::Float(arguments, 1);
  // The comparison is strict: with the sea at 0, ground at -0.5 is sea and ground at exactly 0 is
  // not.
  ResultBool(result, landscape != nullptr && landscape->GetSeaLevel() > landscape->SurfaceY(x, z));
}

void NativeSurfaceIsPond(zrn::Instance*, void** arguments, zrn::Variable* result) {
  Landscape* const landscape = NativeLandscape();
  // Looks at the surface of the walkable face at the point and not at heights, so a point without
  // such a face is no pond.
  const SurfaceInfo* const surface =
      landscape != nullptr
          ? WalkableSurface(*landscape, zrn::native_args::Float(arguments, 0), zrn::native_args::Float(arguments, 1))
          : nullptr;
  ResultBool(result, surface != nullptr && surface->isWater);
}

void NativeSurfaceGetType(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The third argument receives the name, so it is checked before anything is written. The
  // script's text stays as it was when there is no landscape or no surface.
  if (!IsWritableTextArgument(self, "SurfaceGetType", 2)) return;
  Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  const SurfaceInfo* const surface =
      WalkableSurface(*landscape, zrn::native_args::Float(arguments, 0), zrn::native_args::Float(arguments, 1));
  if (surface != nullptr) zrn::native_args::AssignText(arguments, 2, surface->name.CStr());
}

void NativeSnapToGround(zrn::Instance*, void** arguments, zrn::Variable* result) {
  Vector3 position = VectorArgument(arguments, 0);
  // Only the height changes; without a landscape the position comes back as given.
  if (const Landscape* const landscape = NativeLandscape())
    position.y = landscape->SurfaceYAboveWater(position.x, position.z, nullptr, nullptr, nullptr);
  ResultVector(result, position);
}

void NativeUpdatePathgraphRegion(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ScriptNavigationMesh& mesh = TheScriptNavigationMesh();
  // The mesh is asked to update only when present; otherwise the answer is false.
  ResultBool(result, mesh.Present() && mesh.UpdateRegion(VectorArgument(arguments, 0), VectorArgument(arguments, 1)));
}

// (begPos, inout endPos, out contactPos, out contactDir, out int
// contactComponent, set results, with, ignore, sorted, groundOnly, iType,
// radius).
void NativeRaycast(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // Set before the early return, so a missing landscape still leaves a definite false.
  ResultBool(result, false);
  const Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  zrn::BaseScriptedArray* const results = ContainerArgument(arguments, 5);
  RaycastRequest request;
  request.begin = VectorArgument(arguments, 0);
  request.end = VectorArgument(arguments, 1);
  request.with = ObjectArgument(arguments, 6);
  request.ignore = ObjectArgument(arguments, 7);
  request.sorted = zrn::native_args::Int(arguments, 8) != 0;
  request.groundOnly = zrn::native_args::Int(arguments, 9) != 0;
  // Passing a result set is what asks for every hit; without one the object search runs with the
  // first-hit flag.
  request.allHits = results != nullptr;
  request.level = RaycastLevel(zrn::native_args::Int(arguments, 10));
  request.radius = zrn::native_args::Float(arguments, 11);
  const RaycastAnswer answer = CastRay(*landscape, request);
  // Written on a miss too, when it gives the script back the end it passed in.
  WriteVectorArgument(arguments, 1, answer.end);
  // The set and the contact arguments are written only for object hits. A ray that meets just the
  // ground answers true and reports its contact through endPos alone.
  if (!answer.objects.empty()) {
    if (results != nullptr) {
      results->Clear();
      for (const CollisionResult& hit : answer.objects) {
        if (hit.object != nullptr) AppendObject(*results, hit.object);
      }
    }
    // The contact comes from the first record even if that record has no object and was left out
    // of the set.
    const CollisionResult& first = answer.objects.front();
    WriteVectorArgument(arguments, 2, first.position);
    WriteVectorArgument(arguments, 3, first.normal);
    if (int32_t* const component = zrn::native_args::OutInt(arguments, 4)) *component = first.component;
  }
  ResultBool(result, answer.hit);
}

// (center, orientation in degrees, edge lengths, excluded, collided).
void NativeIsBoxColliding(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  const Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  // The script's degrees become radians: 90 turns into about 1.5708.
  const Vector3 angles = VectorArgument(arguments, 1) * (kPi / 180.0f);
  Matrix4 frame;
  frame.orientation.SetFromYawPitchRoll(angles.x, angles.y, angles.z);
  frame.position = VectorArgument(arguments, 0);
  // The script gives full edge lengths while the box test takes half extents: edges of (2, 4, 6)
  // become (1, 2, 3) around the center.
  const Vector3 halfExtents = VectorArgument(arguments, 2) * 0.5f;

  std::vector<const Object*> excluded;
  if (zrn::BaseScriptedArray* const list = ContainerArgument(arguments, 3)) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      zrn::Variable element;
      element.type = zrn::MakeTypeWord(zrn::kKindClass, 0);
      list->Get(element, i);
      // Null elements and instances that are not objects fail the cast and are skipped, so a mixed
      // array is accepted.
      if (const auto* const object = dynamic_cast<const Object*>(static_cast<zrn::Instance*>(element.value.p)))
        excluded.push_back(object);
    }
  }
  // Ordered by address, so the order and origin of the script's array do not affect what the
  // search receives.
  std::sort(excluded.begin(), excluded.end());

  zrn::BaseScriptedArray* const collided = ContainerArgument(arguments, 4);
  // Without an output array the search collects nothing and its own answer is the result.
  if (collided == nullptr) {
    ResultBool(result, landscape->ObjectsInBox(0, frame, halfExtents, -1.0f, excluded, nullptr));
    return;
  }
  std::vector<Ref<Object>> found;
  landscape->ObjectsInBox(0, frame, halfExtents, -1.0f, excluded, &found);
  // Cleared after the search, when the excluded pointers have already been gathered, so earlier
  // contents are replaced even if nothing was found.
  collided->Clear();
  for (const Ref<Object>& object : found) AppendObject(*collided, object.Get());
  ResultBool(result, !found.empty());
}

}  // namespace game
