/*
 * Gathers the triangles, door parts and ladder points that a box of the world contributes to
 * navigation-mesh building, sorted into buckets by index. AddObjects picks the objects near the
 * box and hands each to AddWorldObject, which chooses a bucket, recurses into proxies, then adds
 * the roadway, the ladders and the convex components. Components that DetectDoorComponent claims
 * are held back and go through AddDoorGeometry, which poses the entity twice. The bucket vector is
 * the shared output and is only appended to, so the part starts recorded in it stay valid.
 * Animation and door phases are changed on the live objects for a short while and put back.
 */
#include "navmesh/world_link/world_navmesh_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entities/animation_source.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "entities/entity_visual_state.h"
#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "navmesh/generation/animation_context_setup.h"
#include "navmesh/generation/navmesh_door_links.h"
#include "navmesh/generation/navmesh_face_triangles.h"
#include "navmesh/path_graph_world.h"
#include "objects/object.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "static_objects/house_doors.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "world/world.h"

namespace {

// Objects this far outside the box may still reach into it.
constexpr float kObjectQueryRadius = 60.0f;
constexpr const char* kWallWithHoleClass = "WallWithHole";

bool IsBushOrTreeClass(const char* modelClass) {
  if (modelClass == nullptr) return false;
  // Comparing a string_view with a C string compares the characters, not the pointers, so the
  // class name may come from any buffer.
  for (const std::string_view name : {zrn::kModelClassBushSoft, zrn::kModelClassBushHard, zrn::kModelClassTreeSoft,
                                      zrn::kModelClassTreeHard}) {
    if (name == modelClass) return true;
  }
  return false;
}

// The listed faces of the level at the positions (the level's own, or as
// an animation put them).
template <typename FaceIndices>
void AddLevelFaces(const Shape& level, ArrayView<Vector3> positions, const FaceIndices& faces,
                   const Matrix4& toWorld, std::vector<Vector3>& out) {
  // Positions come in separately from the level because an animated level keeps its faces but has
  // its vertices elsewhere. A face number outside the offset table is skipped, and so is a whole
  // face with one corner past the end of the positions: a quad with three good corners adds
  // nothing rather than a partial shape.
  const FaceData* const data = level.Faces();
  if (data == nullptr) return;
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  for (const int32_t face : faces) {
    if (face < 0 || face >= offsets.Size()) continue;
    const int32_t offset = offsets[face];
    const int32_t corners = data->VertexCountAt(offset);
    bool inRange = true;
    for (int32_t v = 0; v < corners && inRange; ++v) inRange = data->VertexAt(offset, v) < positions.Size();
    if (!inRange) continue;
    zrn::AppendFaceTriangles(
        toWorld, corners, [&](int32_t v) { return positions[data->VertexAt(offset, v)]; }, out);
  }
}

// A range over the face numbers 0 to count - 1, so that AddLevelFaces can walk a whole level with
// the same loop it uses for a component's face list. A count of 3 gives 0, 1, 2 without building
// an index array.
struct AllFacesOf {
  int32_t count;
  struct Iterator {
    int32_t face;
    int32_t operator*() const { return face; }
    Iterator& operator++() {
      ++face;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return face != other.face; }
  };
  Iterator begin() const { return {0}; }
  Iterator end() const { return {count}; }
};

// Whether a face section of the roadway level is of a water surface.
bool HasFlaggedRoadway(const Shape& roadway) {
  for (const ShapeSection& section : roadway.Sections()) {
    const Texture* const texture = section.texture.Get();
    const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
    // One water section decides for the whole level: its dry sections then go to the water bucket
    // too. Sections without a texture or surface have no say.
    if (surface != nullptr && surface->isWater) return true;
  }
  return false;
}

// Gives null for a negative level number, a missing level and a level without data alike, so
// callers need a single test before they read faces.
const Shape* LevelOf(const LODShape& shape, int32_t level) {
  if (level < 0) return nullptr;
  const Shape* const data = shape.LevelShape(level);
  return data != nullptr && data->HasData() ? data : nullptr;
}

}  // namespace

int32_t NavMeshObjectBucket(int32_t bucket, bool proxy, bool building, bool wallWithHole, const char* modelClass) {
  // The order of the tests matters. Building comes before proxy, so a building placed as a proxy
  // still gets the building bucket, while any other proxy keeps the bucket passed in. A bucket
  // other than kObject is a choice already made and passes through. A wall with a hole wins over a
  // bush or tree model class.
  if (building) return navmesh_bucket::kBuilding;
  if (proxy || bucket != navmesh_bucket::kObject) return bucket;
  if (wallWithHole) return navmesh_bucket::kWallWithHole;
  if (IsBushOrTreeClass(modelClass)) return navmesh_bucket::kBushesAndTrees;
  return bucket;
}

bool CarvingAllowsTiles(const Object& object, const Vector3& position) {
  const auto* const entity = dynamic_cast<const EntityAI*>(&object);
  // Objects that are not an EntityAI, or have no obstacle, are let in without further conditions.
  EntityObstacle* const obstacle = entity != nullptr ? entity->Obstacle() : nullptr;
  if (obstacle == nullptr) return true;
  if (!obstacle->IsCarved()) return false;
  // The answer has a side effect: saying yes to a carved obstacle also records the position, so
  // call this only when the object is really about to be collected.
  obstacle->Collected(position);
  return true;
}

Landscape* WorldNavMeshObjects::LandscapeInUse() const {
  // Looked up on every call and not stored, so an instance built without a landscape follows the
  // current world and finds nothing while there is none.
  if (landscape_ != nullptr) return landscape_;
  World* const world = GetWorld();
  return world != nullptr ? world->ObjectLandscape() : nullptr;
}

void WorldNavMeshObjects::FlushCaches() {
  // Not the world-load flush: the game goes on with this landscape.
  if (Landscape* const landscape = LandscapeInUse()) landscape->FlushUnusedCaches();
}

void WorldNavMeshObjects::AddObjects(const Vector3& boxMin, const Vector3& boxMax,
                                     std::vector<zrn::NavMeshGeometryBucket>& buckets) {
  Landscape* const landscape = LandscapeInUse();
  // This is the only size check on the buckets. AddWorldObject and AddDoorGeometry index them
  // directly, so anyone calling those must pass a vector that is large enough.
  if (landscape == nullptr || buckets.size() < static_cast<size_t>(zrn::kNavMeshCategoryCount)) return;
  const Vector3 centre((boxMin.x + boxMax.x) * 0.5f, 0.0f, (boxMin.z + boxMax.z) * 0.5f);
  // Half the longer side plus the margin: a box of 40 by 20 asks for 20 + 60 = 80 around its
  // centre. This is a coarse selection, and the test against the box below does the exact one,
  // height included.
  const float reach = std::max(boxMax.x - boxMin.x, boxMax.z - boxMin.z) * 0.5f + kObjectQueryRadius;
  landscape->ForEachObjectNear(centre, reach, [&](Object& object) {
    const LODShape* const shape = object.GetShape();
    if (shape == nullptr) return;
    const ObjectKind kind = object.GetObjectKind();
    if (kind == ObjectKind::Temporary || kind == ObjectKind::Effect || kind == ObjectKind::Decal) return;
    const Matrix4 toWorld = object.GetTransform();
    // The object's sphere must meet the query box.
    const float radius = std::min(shape->boundingSphere, kObjectQueryRadius);
    const Vector3& at = toWorld.position;
    if (at.x + radius < boxMin.x || at.x - radius > boxMax.x || at.z + radius < boxMin.z ||
        at.z - radius > boxMax.z || at.y + radius < boxMin.y || at.y - radius > boxMax.y) {
      return;
    }
    // Must stay after the box test, or obstacles outside the box would have a new carved position
    // recorded without being collected.
    if (!CarvingAllowsTiles(object, at)) return;
    AddWorldObject(object, toWorld, false, navmesh_bucket::kObject, buckets);
  });
}

void WorldNavMeshObjects::AddWorldObject(const Object& object, const Matrix4& toWorld, bool proxy, int32_t bucket,
                                         std::vector<zrn::NavMeshGeometryBucket>& buckets, int32_t depth) const {
  const LODShape* const shape = object.GetShape();
  // The depth limit ends chains of proxies that lead back to an earlier object; the check on the
  // child below only catches an object that names itself.
  if (shape == nullptr || depth > Object::kMaxProxyNesting) return;
  const Shape* const geometry = LevelOf(*shape, shape->geometryLevel);
  // Without a usable geometry level the object adds nothing at all, not even its proxies, roadway
  // or ladders.
  if (geometry == nullptr) return;
  const Building* const building = dynamic_cast<const Building*>(&object);
  const bool wallWithHole = !proxy && TypeDerivesFromName(object.GetType(), kWallWithHoleClass);
  const int32_t classBucket =
      NavMeshObjectBucket(bucket, proxy, building != nullptr, wallWithHole, shape->className.CStr());
  // Each top-level bush or tree opens a part of its own. The start is taken before the proxies are
  // visited, so their faces fall into the same part as the parent's; a proxy opens none.
  if (classBucket == navmesh_bucket::kBushesAndTrees && !proxy) {
    zrn::NavMeshGeometryBucket& trees = buckets[navmesh_bucket::kBushesAndTrees];
    trees.partStarts.push_back(static_cast<uint32_t>(trees.vertices.size()));
  }
  // The model's choice overrides the class: a building that generates no off-mesh links goes to
  // kNoOffMeshLinks, and its dry roadway then to kRoadway instead of kBuildingRoadway.
  const int32_t geometryBucket = NavMeshGeometryBucketOf(classBucket, shape->generateOffMeshConnections);
  // Proxies, in the parent's bucket.
  const int32_t proxies = object.GetProxyCount(0);
  for (int32_t i = 0; i < proxies; ++i) {
    LODShape* proxyShape = nullptr;
    Matrix4 proxyToWorld = toWorld;
    const Object* const child = object.GetProxy(0, i, proxyShape, proxyToWorld, toWorld);
    if (child != nullptr && child != &object) {
      AddWorldObject(*child, proxyToWorld, true, geometryBucket, buckets, depth + 1);
    }
  }
  // The roadway: what stands on the object, or the water in it.
  if (const Shape* const roadway = LevelOf(*shape, shape->roadwayLevel)) {
    const int32_t roadwayBucket =
        HasFlaggedRoadway(*roadway) ? navmesh_bucket::kWaterRoadway : NavMeshRoadwayBucketOf(geometryBucket);
    // Animated (a drawbridge, a lift) into a context on a block of this
    // frame's stack.
    Object& animated = const_cast<Object&>(object);
    // Declared outside the inner scope so that the block outlives the context built on it. The
    // faces must be copied out before Deanimate and before the context ends.
    zrn::SmallAnimationBlock block;
    {
      AnimationContext context = zrn::SmallAnimationContext(block);
      animated.Animate(context, shape->roadwayLevel, false, nullptr);
      if (context.positionsCopied && !context.planesValid) context.RecalculateNormals(*roadway);
      AddLevelFaces(*roadway, context.Positions(*roadway), AllFacesOf{roadway->FaceOffsets().Size()}, toWorld,
                    buckets[roadwayBucket].vertices);
      animated.Deanimate(shape->roadwayLevel, false);
    }
  }
  if (building != nullptr) {
    // Two consecutive entries per ladder, so the ends can be paired by position: in a bucket that
    // was empty, ladder 1 has entries 2 and 3. The points are stored as the building gives them,
    // without applying toWorld.
    std::vector<Vector3>& ladders = buckets[navmesh_bucket::kLadder].vertices;
    for (int32_t ladder = 0; ladder < building->LadderCount(); ++ladder) {
      ladders.push_back(building->GetLadderPoint(ladder, true));
      ladders.push_back(building->GetLadderPoint(ladder, false));
    }
  }
  const ConvexComponents* const components = shape->geometryComponents.Get();
  if (components == nullptr) return;
  // Doors are looked for on entities, whose animation sources move them.
  const auto* const entity = dynamic_cast<const Entity*>(&object);
  zrn::NavMeshDoorSourceSet doors;
  std::vector<Vector3>& out = buckets[geometryBucket].vertices;
  for (int32_t c = 0; c < components->Size(); ++c) {
    const ConvexComponent* const component = (*components)[c];
    if (component == nullptr) continue;
    // A component taken as a door must not also be added here, or the doorway would be blocked by
    // fixed geometry whatever state the door is in.
    if (entity != nullptr && DetectDoorComponent(*component, c, *geometry, *entity, shape->geometryLevel, doors)) {
      continue;
    }
    // The level's own positions, not animated ones: moving parts that are not doors are added in
    // the pose the model was made in.
    AddLevelFaces(*geometry, geometry->Data()->positions, component->faces, toWorld, out);
  }
  // A door can only have been found on an entity, so the entity pointer is not null here.
  if (doors.Count() > 0) {
    AddDoorGeometry(*const_cast<Entity*>(entity), *geometry, shape->geometryLevel, *components, doors, toWorld,
                    buckets);
  }
}

bool DetectDoorComponent(const ConvexComponent& component, int32_t componentIndex, const Shape& level,
                         const Entity& entity, int32_t levelIndex, zrn::NavMeshDoorSourceSet& doors) {
  const FaceData* const faces = level.Faces();
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  if (faces == nullptr) return false;
  // One bone stands for the whole component. The search goes on past invalid faces and faces whose
  // first vertex has no bone, and stops at the first bone it finds; without one the component is
  // ordinary geometry.
  int32_t bone = -1;
  for (int32_t f = 0; f < component.faces.Size() && bone < 0; ++f) {
    const int32_t face = component.faces[f];
    if (face < 0 || face >= offsets.Size() || faces->VertexCountAt(offsets[face]) < 1) continue;
    bone = level.VertexSkeletonBone(faces->VertexAt(offsets[face], 0));
  }
  if (bone < 0) return false;
  const EntityType* const type = entity.GetEntityType();
  const AnimationHolder* const holder = type != nullptr ? type->ModelAnimationHolder() : nullptr;
  if (holder == nullptr || holder->animations.Empty()) return false;
  const AutoArray<int32_t>* const moving = holder->BoneAnimations(levelIndex, bone);
  if (moving == nullptr) return false;
  const AutoArray<Ref<AnimationSource>>& sources = type->AnimationSources().ByAnimation();
  const auto* const building = dynamic_cast<const Building*>(&entity);
  const BuildingType* const buildingType = building != nullptr ? building->GetBuildingType() : nullptr;
  AutoArray<AnimationPhaseState>& states = entity.CurrentState().AnimationStates();
  bool taken = false;
  // The loop does not stop at the first door, so a component moved by two door sources is listed
  // under both.
  for (const int32_t animation : *moving) {
    if (animation < 0 || animation >= sources.Size() || sources[animation] == nullptr) continue;
    const AnimationSource& source = *sources[animation];
    const int32_t slot = source.GetUserIndex();
    if (slot < 0) continue;
    // The slot is the door's key. A slot already in the set has passed the door tests with an
    // earlier component, so its phase and open state are not worked out again.
    if (zrn::NavMeshDoorSourceRecord* const known = doors.Find(slot)) {
      zrn::NavMeshDoorSourceSet::AddComponent(*known, componentIndex);
      taken = true;
      continue;
    }
    const int32_t door = buildingType != nullptr ? buildingType->FindDoorBySource(slot) : -1;
    const DoorConfig* const config = door >= 0 ? buildingType->GetDoor(door) : nullptr;
    if (config != nullptr && config->source != nullptr) {
      // The door actions' own test: the controller against one half, the
      // sense turned for a door that starts open.
      const float phase = slot < states.Size() ? states[slot].phase : 0.0f;
      // Exactly 0.5 counts as closed either way. A slot beyond the state array reads as 0, which
      // is closed for a plain source and open for an inverted one.
      const bool open = config->source->Inverted() ? phase < 0.5f : phase > 0.5f;
      doors.Insert(slot, phase, open, componentIndex);
      taken = true;
    } else if (std::strstr(source.GetName().CStr(), "door") != nullptr) {
      const float phase = source.GetPhase(entity.CurrentState(), entity);
      doors.Insert(slot, phase, phase > 0.5f, componentIndex);
      taken = true;
    }
  }
  return taken;
}

void AddDoorGeometry(Entity& entity, const Shape& geometry, int32_t levelIndex, const ConvexComponents& components,
                     const zrn::NavMeshDoorSourceSet& doors, const Matrix4& toWorld,
                     std::vector<zrn::NavMeshGeometryBucket>& buckets) {
  AutoArray<AnimationPhaseState>& states = entity.CurrentState().AnimationStates();
  // The entity's own phases, put back once both states are taken.
  std::vector<std::pair<int32_t, AnimationPhaseState>> kept;
  doors.ForEach([&](const zrn::NavMeshDoorSourceRecord& door) {
    if (door.key < states.Size()) kept.emplace_back(door.key, states[door.key]);
  });
  // The entity's address serves only as an identity to group the parts by; nothing here turns it
  // back into a pointer.
  const uint64_t owner = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&entity));
  // First the state the door is not in, then the one it is in.
  for (const bool current : {false, true}) {
    // All doors are set before the one Animate call of the pass, so two passes are enough however
    // many doors there are.
    doors.ForEach([&](const zrn::NavMeshDoorSourceRecord& door) {
      if (door.key >= states.Size()) return;
      // A door at phase 0 is posed at 1 in the first pass, and one at any other phase is posed at
      // 0.
      const float phase = current ? door.phase : (door.phase != 0.0f ? 0.0f : 1.0f);
      states[door.key] = AnimationPhaseState{phase, phase};
    });
    zrn::GeometryScratch scratch;
    {
      AnimationContext context = zrn::ScratchAnimationContext(scratch);
      entity.Animate(context, levelIndex, false, nullptr);
      // The positions are read only after the components are brought up to date, and the faces are
      // copied out before Deanimate below ends the pose.
      if (!context.componentsValid) context.RecalculateConvexComponents(geometry, components);
      const ArrayView<Vector3> positions = context.Positions(geometry);
      doors.ForEach([&](const zrn::NavMeshDoorSourceRecord& door) {
        // Traced for a closed door at phase 0: the first pass poses it at 1, false != false gives
        // false, and the open leaf goes to kDoorClosed. The second pass poses it at 0, false !=
        // true gives true, and the closed leaf goes to kDoorOpened.
        const bool opened = door.open != current;
        zrn::NavMeshGeometryBucket& bucket =
            buckets[opened ? navmesh_bucket::kDoorOpened : navmesh_bucket::kDoorClosed];
        // Start, owner and id are pushed together, even for a door that then adds no faces, so the
        // three arrays keep matching indices within a door bucket.
        bucket.partStarts.push_back(static_cast<uint32_t>(bucket.vertices.size()));
        bucket.partOwners.push_back(owner);
        bucket.partIds.push_back(static_cast<uint32_t>(door.key) | (current ? zrn::kDoorCurrentStateBit : 0u));
        for (const int32_t c : door.components) {
          if (c < 0 || c >= components.Size()) continue;
          if (const ConvexComponent* const component = components[c]) {
            AddLevelFaces(geometry, positions, component->faces, toWorld, bucket.vertices);
          }
        }
      });
      static_cast<Object&>(entity).Deanimate(levelIndex, false);
    }
  }
  // Until this line the live entity holds the made-up phases, so an early return added above would
  // leave its doors in the wrong state.
  for (const auto& [slot, state] : kept) states[slot] = state;
}
