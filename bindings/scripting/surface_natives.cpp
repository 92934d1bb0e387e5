/*
 * Answers script questions about terrain, walkable surfaces and objects by asking the one loaded
 * landscape, which NativeLandscape fetches anew for each call. The natives read their arguments by
 * position, run a query and write the result or the out arguments. Rays and nearby-object searches
 * go through CastRay and ObjectsAtPosition, which know nothing of script arguments and work on
 * plain structures. Where a script array receives objects, it is filled only after the landscape
 * query has finished.
 */
#include "bindings/scripting/surface_natives.h"

#include <algorithm>
#include <span>
#include <typeinfo>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/math/scalar.h"
#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/raycast_sort.h"
#include "bindings/scripting/script_navigation.h"
#include "bindings/scripting/script_object_services.h"
#include "bindings/scripting/shared_natives.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "landscape/object_list.h"
#include "landscape/object_list_ref.h"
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
  // Stays null when the query reports no texture, which is how a point without a textured walkable
  // face is told apart.
  const Texture* texture = nullptr;
  landscape.RoadSurfaceY(x, z, nullptr, nullptr, &texture, kSurfaceLoadMode, nullptr);
  return texture != nullptr ? texture->Surface() : nullptr;
}

}  // namespace surface_natives

Landscape* NativeLandscape() {
  zrn::BaseWorld* const world = zrn::GetLandscape();
  if (world == nullptr) return nullptr;
  // The exact type is tested first so that the usual case needs no dynamic_cast; a class derived
  // from Landscape still passes through the cast, and any other world gives null.
  if (typeid(*world) == typeid(Landscape)) return static_cast<Landscape*>(world);
  return dynamic_cast<Landscape*>(world);
}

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
      // An unknown kind affects only the object query: CastRay does not use the level for its
      // terrain test, so such a ray can still hit the ground.
      return IntersectionLevel::None;
  }
}

RaycastAnswer CastRay(const Landscape& landscape, const RaycastRequest& request) {
  RaycastAnswer answer;
  answer.end = request.end;
  Vector3 direction = request.end - request.begin;
  const float squared = direction.SquaredSize();
  const float length = squared > kTinySquaredLength ? std::sqrt(squared) : 0.0f;
  // The direction becomes a unit vector, so distances along it are in metres: a 30 m ray is tested
  // against the terrain for 30 m, a 1500 m ray only for its first 1000 m.
  const float limit = std::min(length, kRaycastGroundLimit);
  direction.Normalize();

  Vector3 ground;
  const float t = landscape.IntersectWithGround(&ground, request.begin, direction, limit);
  // A distance at or past the limit means no terrain was met, and the end stays at the requested
  // point, even for a ray longer than the ground limit.
  if (t < limit) {
    answer.end = request.begin + direction * t;
    answer.hit = true;
  }
  if (request.groundOnly) return answer;

  CollisionBuffer hits;
  const Landscape::FilterIgnoreTwo filter(request.with, request.ignore);
  // The segment stops at the terrain hit, so objects behind the ground are not met. With ground at
  // 40 m on a 100 m ray, only the first 40 m are searched.
  landscape.ObjectCollisionLine(0.0f, hits, filter, request.begin, answer.end, request.radius,
                                request.level, IntersectionLevel::None,
                                request.allHits ? 0u : line_collision_flags::kFirstHit);
  // The hit flag keeps the terrain's answer here: true if the ground was met, false if nothing
  // was.
  if (hits.Empty()) return answer;
  answer.objects.assign(hits.begin(), hits.end());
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
  // Only the height is wanted, so the optional outputs are passed as null.
  const float y = landscape != nullptr
                      ? landscape->RoadSurfaceY(x, z, nullptr, nullptr, nullptr,
                                                surface_natives::kSurfaceLoadMode, nullptr)
                      : 0.0f;
  zrn::native_args::ResultFloat(result, y);
}

void NativeSurfaceGetNormal(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  const float x = zrn::native_args::Float(arguments, 0);
  const float z = zrn::native_args::Float(arguments, 1);
  // Without a landscape the normal points straight up, as on flat ground.
  ResultVector3(result, landscape != nullptr ? landscape->SurfaceNormal(x, z) : Vector3(0, 1, 0));
}

void NativeSurfaceGetSeaLevel(zrn::Instance*, void**, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  zrn::native_args::ResultFloat(result, landscape != nullptr ? landscape->GetSeaLevel() : 0.0f);
}

void NativeSurfaceIsSea(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Landscape* const landscape = NativeLandscape();
  const float x = zrn::native_args::Float(arguments, 0);
  const float z = zrn::native_args::Float(arguments, 1);
  // Compares with the bare terrain height, not with a road or floor above it. The test is strict:
  // with the sea at 0, terrain at -2 is sea and terrain at exactly 0 is not.
  ResultBool(result, landscape != nullptr && landscape->GetSeaLevel() > landscape->SurfaceY(x, z));
}

void NativeSurfaceIsPond(zrn::Instance*, void** arguments, zrn::Variable* result) {
  Landscape* const landscape = NativeLandscape();
  const SurfaceInfo* const surface =
      landscape != nullptr
          ? surface_natives::WalkableSurface(*landscape, zrn::native_args::Float(arguments, 0),
                                             zrn::native_args::Float(arguments, 1))
          : nullptr;
  // Depends on the surface of the walkable face at the point, not on a comparison of heights as
  // the sea test does.
  ResultBool(result, surface != nullptr && surface->isWater);
}

void NativeSurfaceGetType(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The out argument is checked before anything is looked up, since the text is assigned to it
  // directly; the native's result is not used.
  if (!IsWritableTextArgument(self, "SurfaceGetType", 2)) return;
  Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  const SurfaceInfo* const surface = surface_natives::WalkableSurface(
      *landscape, zrn::native_args::Float(arguments, 0), zrn::native_args::Float(arguments, 1));
  if (surface != nullptr) zrn::native_args::AssignText(arguments, 2, surface->name.CStr());
}

void NativeSnapToGround(zrn::Instance*, void** arguments, zrn::Variable* result) {
  Vector3 position = ArgVector(arguments, 0);
  // Only the height changes; x and z come back as given.
  if (const Landscape* const landscape = NativeLandscape())
    position.y = landscape->SurfaceYAboveWater(position.x, position.z, nullptr, nullptr, nullptr);
  ResultVector3(result, position);
}

void NativeUpdatePathgraphRegion(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ScriptNavigationMesh& mesh = TheScriptNavigationMesh();
  // The region is updated only when a mesh is present, and the script gets false otherwise.
  ResultBool(result,
             mesh.Present() && mesh.UpdateRegion(ArgVector(arguments, 0), ArgVector(arguments, 1)));
}

// (begPos, inout endPos, out contactPos, out contactDir, out int
// contactComponent, set results, with, ignore, sorted, groundOnly, iType,
// radius).
void NativeRaycast(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // Set first so that the early return below already answers false.
  ResultBool(result, false);
  const Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  zrn::BaseScriptedArray* const results = ArgContainer(arguments, 5);
  RaycastRequest request;
  request.begin = ArgVector(arguments, 0);
  request.end = ArgVector(arguments, 1);
  request.with = ArgObject(arguments, 6);
  request.ignore = ArgObject(arguments, 7);
  request.sorted = zrn::native_args::Int(arguments, 8) != 0;
  request.groundOnly = zrn::native_args::Int(arguments, 9) != 0;
  // Passing a result set is what asks for all hits; without one the object query runs with the
  // first-hit flag.
  request.allHits = results != nullptr;
  request.level = RaycastLevel(zrn::native_args::Int(arguments, 10));
  request.radius = zrn::native_args::Float(arguments, 11);
  const RaycastAnswer answer = CastRay(*landscape, request);
  // Written for a miss too, where it equals the requested end.
  WriteArgVector(arguments, 1, answer.end);
  // The set and the contact outputs are touched only when an object was met. A ray that meets just
  // the terrain answers true, moves endPos and leaves the others as they were.
  if (!answer.objects.empty()) {
    if (results != nullptr) {
      results->Clear();
      for (const CollisionResult& hit : answer.objects) {
        // Records without an object are left out, so the set can hold fewer entries than there
        // were hits.
        if (hit.object != nullptr) AppendObject(*results, hit.object);
      }
    }
    // The contact outputs describe the front record, so the sorted argument can change which
    // object they belong to.
    const CollisionResult& first = answer.objects.front();
    WriteArgVector(arguments, 2, first.position);
    WriteArgVector(arguments, 3, first.normal);
    if (int32_t* const component = zrn::native_args::OutInt(arguments, 4))
      *component = first.component;
  }
  ResultBool(result, answer.hit);
}

// (center, orientation in degrees, edge lengths, excluded, collided).
void NativeIsBoxColliding(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  const Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  // The angles go to the yaw, pitch and roll arguments in x, y, z order, in radians: 90 degrees
  // become about 1.571.
  const Vector3 angles = ArgVector(arguments, 1) * (kPi / 180.0f);
  Matrix4 frame;
  frame.orientation.SetFromYawPitchRoll(angles.x, angles.y, angles.z);
  frame.position = ArgVector(arguments, 0);
  // The script gives full edge lengths and the query takes half of them: edges of 2, 4 and 6
  // become 1, 2 and 3 on either side of the centre.
  const Vector3 halfExtents = ArgVector(arguments, 2) * 0.5f;

  std::vector<const Object*> excluded;
  if (zrn::BaseScriptedArray* const list = ArgContainer(arguments, 3)) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      zrn::Variable element;
      // The type word is set before Get so that the element is handled as a class reference. Null
      // elements and instances that are no Object fail the cast below and are skipped.
      element.type = zrn::MakeTypeWord(zrn::kKindClass, 0);
      list->Get(element, i);
      if (const auto* const object =
              dynamic_cast<const Object*>(static_cast<zrn::Instance*>(element.value.p)))
        excluded.push_back(object);
    }
  }
  std::sort(excluded.begin(), excluded.end());

  zrn::BaseScriptedArray* const collided = ArgContainer(arguments, 4);
  // Without an output array only the yes or no is needed, so no list of objects is collected.
  if (collided == nullptr) {
    ResultBool(result, landscape->ObjectsInBox(0, frame, halfExtents, -1.0f, excluded, nullptr));
    return;
  }
  std::vector<Ref<Object>> found;
  landscape->ObjectsInBox(0, frame, halfExtents, -1.0f, excluded, &found);
  // Cleared only after the excluded array was read and the query done, so a script may pass the
  // same array for both. It is emptied even when nothing collides.
  collided->Clear();
  for (const Ref<Object>& object : found) AppendObject(*collided, object.Get());
  ResultBool(result, !found.empty());
}

namespace surface_natives {

// Whether the nearest thing on the line from the viewer's eye to the point
// (the viewer left out) is nothing or the owner.
bool SeenFrom(const Landscape& landscape, const Object& viewer, const Vector3& point,
              const Object& owner) {
  CollisionBuffer hits;
  const Landscape::FilterIgnoreOne filter(&viewer);
  // The line is cast without the first-hit flag and the nearest hit is picked by its entry value
  // below, so the order of the buffer does not matter: of entries 0.4 and 0.2, the second decides.
  // A hit without an object does not block the view.
  landscape.ObjectCollisionLine(0.0f, hits, filter, viewer.GetViewPosition(), point, 0.0f,
                                IntersectionLevel::View, IntersectionLevel::None, 0u);
  const CollisionResult* nearest = nullptr;
  for (const CollisionResult& hit : hits) {
    if (nearest == nullptr || hit.entry < nearest->entry) nearest = &hit;
  }
  return nearest == nullptr || nearest->object == nullptr || nearest->object == &owner;
}

// Tests the box against an axis-aligned cube, not a sphere, one axis at a time; touching counts as
// meeting. For a centre at 10 and radius 3, a box ending at 7 on that axis still passes and one
// ending at 6.9 does not.
bool OverlapsCube(const zrn::Bounds& box, const Vector3& centre, float radius) {
  const float c[3] = {centre.x, centre.y, centre.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (box.maxs[axis] < c[axis] - radius || box.mins[axis] > c[axis] + radius) return false;
  }
  return true;
}

}  // namespace surface_natives

NearObjects ObjectsAtPosition(Landscape& landscape, const Vector3& position, float radius,
                              const Object* viewer) {
  NearObjects near;
  // Written as a negated comparison so that a NaN is refused together with negative radii. A
  // radius of 0 is still searched.
  if (!(radius >= 0.0f)) return near;
  if (radius > kObjectsAtPositionRadiusLimit) {
    LstFThrottled(10.0f, "GetObjectsAtPosition: a radius of %g m is searched as %g m",
                  static_cast<double>(radius), static_cast<double>(kObjectsAtPositionRadiusLimit));
    radius = kObjectsAtPositionRadiusLimit;
  }
  ScriptObjectServices& services = TheScriptObjectServices();
  // The point serves as both corners of the range, which the radius then widens. The end indices
  // are exclusive.
  const GridRect cells = landscape.ObjectGridRange(position, position, radius);
  for (int x = cells.xBeg; x < cells.xEnd; ++x) {
    for (int z = cells.zBeg; z < cells.zEnd; ++z) {
      // Cells not loaded hold nothing to list; none is loaded for this.
      const ObjectListRef list = landscape.UseObjects(x, z, 2);
      if (list.IsNull()) continue;
      for (size_t i = 0; i < list->Size(); ++i) {
        Object& object = *list->At(i);
        if (object.IsKindOf(NetworkObjectKind::Building)) {
          const std::vector<ProxyCargoPlace> cargos = services.ProxyCargos(object);
          if (!cargos.empty()) {
            for (const ProxyCargoPlace& cargo : cargos) {
              // Passes over cargos out of reach. With radius 5 and cargos at 7, 4 and 3 m in list
              // order, the one at 4 m is taken and the one at 3 m is not looked at.
              if (!((cargo.position - position).SquaredSize() <= radius * radius)) continue;
              if (viewer == nullptr ||
                  surface_natives::SeenFrom(landscape, *viewer, cargo.position, object))
                near.proxyCargos.push_back(cargo.cargo);
              // Leaves after the first cargo in reach even if the viewer cannot see it, so a
              // hidden one is not replaced by a later one.
              break;
            }
            // A building with proxy cargos is not listed as an object itself; one without them
            // goes on to the ordinary tests.
            continue;
          }
        }
        if (&object == viewer) continue;
        const Vector3 at = object.GetVisualState().Position();
        // Height is ignored except for cars: with radius 5, an object 3 m along x, 4 m along z and
        // 50 m up qualifies, as 9 + 16 = 25. A car counts by its bounds, so it can be found when
        // its position lies outside the radius.
        const bool qualifies =
            services.IsCar(object)
                ? surface_natives::OverlapsCube(object.GetWorldBounds(), position, radius)
                : (at.x - position.x) * (at.x - position.x) +
                          (at.z - position.z) * (at.z - position.z) <=
                      radius * radius;
        if (!qualifies) continue;
        // The line of sight is the costlier test, so it runs only for objects already in range,
        // and aims at the object's view position rather than its origin.
        if (viewer != nullptr &&
            !surface_natives::SeenFrom(landscape, *viewer, object.GetViewPosition(), object))
          continue;
        near.objects.push_back(&object);
      }
    }
  }
  return near;
}

// (pos, radius, viewer, objects, proxyCargos)
void NativeGetObjectsAtPosition(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const objects = ArgContainer(arguments, 3);
  zrn::BaseScriptedArray* const proxyCargos = ArgContainer(arguments, 4);
  // Both arrays are emptied before the landscape check, so without a landscape the script gets
  // empty arrays and not its old contents. Either may be null, which drops that half of the
  // answer.
  if (objects != nullptr) objects->Clear();
  if (proxyCargos != nullptr) proxyCargos->Clear();
  Landscape* const landscape = NativeLandscape();
  if (landscape == nullptr) return;
  const NearObjects near =
      ObjectsAtPosition(*landscape, ArgVector(arguments, 0), zrn::native_args::Float(arguments, 1),
                        ArgObject(arguments, 2));
  if (objects != nullptr) {
    for (Object* const object : near.objects) AppendObject(*objects, object);
  }
  if (proxyCargos != nullptr) {
    for (zrn::Instance* cargo : near.proxyCargos) proxyCargos->Insert(&cargo);
  }
}

}  // namespace game
