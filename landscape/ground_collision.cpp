// The contacts of an object's contact level with the terrain, the sea and
// the roadways of the objects around it, and the object-grid ranges the
// Landscape's object queries start from.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/grid_rect.h"
#include "core/profiler/profiler.h"
#include "landscape/face_height.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "landscape/roadway_level.h"
#include "landscape/terrain_grid.h"
#include "models/lod_shape.h"
#include "models/roadway_faces.h"
#include "models/shape_ref.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"

namespace {

// The cosine of the largest tilt from the ground normal at which the
// land-contact level is chosen.
constexpr float kLandContactCosine = 0.86f;
// How far a roadway may lie above a point and still give a contact (with
// the land-contact flag), and without it.
constexpr float kRoadwayReachAbove = -1.5f;
constexpr float kRoadwayReachAboveWithoutLandContact = -0.15f;
// How thick a roadway section is under its faces: water deep, the rest a metre.
constexpr float kWaterSectionThickness = 16.0f;
// Bounds how far under a face a point may be and still be lifted onto it; deeper points count as
// being beneath the roadway.
constexpr float kSectionThickness = 1.0f;
// Reads as a point 100 above the roadway, which at ordinary scales fails both reach limits.
constexpr float kNoRoadway = -100.0f;
// How far above a point a roadway face is still met: half a metre, and
// with the land-contact flag as far as such a contact may lie above.
constexpr float kFaceReachAbove = -0.5f;
// Roadway normals point down into the surface, so a face to stand on has a negative dot product
// with up. Anything above this limit is a wall, a steep side or an underside and is skipped.
constexpr float kFacingUp = -0.25f;

float SectionThickness(const Texture* surface) {
  return IsWaterSurface(surface) ? kWaterSectionThickness : kSectionThickness;
}

}  // namespace

GridRect Landscape::ObjectGridRangeAround(const Vector3& centre, float radius) const {
  return ObjectGridRangeBox(centre, centre, radius);
}

// Begin is inclusive and end exclusive. Clamping comes before the + 1, so an end can reach last +
// 1, and a box wholly outside the grid still yields the border cells nearest to it. The max keeps
// an end from falling before its begin.
GridRect Landscape::ObjectGridRangeBox(const Vector3& lower, const Vector3& upper, float radius) const {
  const float k = _scenery->_invLandGrid;
  const int last = _scenery->_landRangeMask;
  const auto cell = [&](float coordinate) { return std::clamp(CellOf(coordinate, k).index, 0, last); };
  GridRect rect;
  rect.xBeg = cell(lower.x - radius);
  rect.zBeg = cell(lower.z - radius);
  rect.xEnd = std::max(cell(upper.x + radius) + 1, rect.xBeg);
  rect.zEnd = std::max(cell(upper.z + radius) + 1, rect.zBeg);
  return rect;
}

// Picks the land-contact level while the object stands roughly square to the ground, else the
// geometry level. For an upright object on slopeX 0.5 the cosine is 1 / sqrt(1.25) = 0.894 and
// land contact is chosen; on slopeX 0.6 it is 0.857 and geometry is chosen.
int Landscape::ChooseContactLevel(const LODShape& shape, const Matrix4& transform, bool choose) const {
  if (!choose || shape.landContactLevel < 0) return shape.geometryLevel;
  const Vector3& at = transform.position;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const float ground = SurfaceYWithSlope(at.x, at.z, &slopeX, &slopeZ, nullptr);
  Vector3 normal(-slopeX, 1.0f, -slopeZ);
  // Where the ground is under water the object is compared with a level surface, as the slope of
  // the bottom says nothing about how it floats.
  if (ground < GetSeaLevel() && ground < SeaSurfaceY(at.x, at.z)) normal = Vector3(0.0f, 1.0f, 0.0f);
  const Vector3 up = transform.orientation.Up();
  const float lengths = std::sqrt(normal.SquaredSize() * up.SquaredSize());
  // A degenerate up vector gives cosine 0 and so the geometry level, instead of a division by
  // zero.
  const float cosine = lengths > 0.0f ? normal.Dot(up) / lengths : 0.0f;
  return cosine >= kLandContactCosine ? shape.landContactLevel : shape.geometryLevel;
}

float Landscape::RoadwayDepth(const Object& object, const Vector3& point, const Vector3& reference, float roughness,
                              float* slopeX, float* slopeZ, const Texture** surface) const {
  const RoadwayLevel roadway(object);
  if (!roadway.Usable()) return kNoRoadway;
  return RoadwayDepthWithin(roadway, roadway.ModelUp(), point, reference, kFaceReachAbove, slopeX, slopeZ, surface);
}

// Point, reference, up and reachAbove are in the roadway's model space, while the result is a
// difference of world heights: a point at 10.0 under a face at 10.2 gives 0.2. The optional
// outputs are written only when a face is found, so the caller's initial values survive
// kNoRoadway.
float Landscape::RoadwayDepthWithin(const RoadwayLevel& roadway, const Vector3& up, const Vector3& point,
                                    const Vector3& reference, float reachAbove, float* slopeX, float* slopeZ,
                                    const Texture** surface) const {
  const Object& object = roadway.GetObject();
  const float pointY = roadway.ToWorld(point).y;
  const Texture* foundSurface = nullptr;
  float foundSlopeX = 0.0f;
  float foundSlopeZ = 0.0f;

  // A terrain-following roadway uses its faces only to learn whether it covers the point; height
  // and slopes come from the terrain below. If no face qualifies, control falls through to the
  // ordinary face test.
  if (roadway.TerrainFollowing()) {
    float smallest = 1e10f;
    const Vector3 world = roadway.ToWorld(point);
    roadway.ForEachFace(RoadwaySections::kAll, [&](const RoadwayFaceView& face) {
      if (face.normal.Dot(up) > kFacingUp) return;
      if (!FaceHeightAtPoint(*roadway.Faces(), face.offset, roadway.Positions(), face.normal, point, nullptr)) return;
      float sx = 0.0f;
      float sz = 0.0f;
      const float d = SurfaceYWithSlope(world.x, world.z, &sx, &sz, nullptr) - world.y;
      // d depends only on the point's x and z, so all covering faces give the same value and the
      // first one decides the surface. Points more than 1 above the ground are refused.
      if (d < -1.0f || d >= smallest) return;
      smallest = d;
      foundSlopeX = sx;
      foundSlopeZ = sz;
      foundSurface = roadway.SectionSurface(face.section);
    });
    // Tells a depth that was found from the initial 1e10.
    if (smallest < 1000.0f) {
      if (slopeX != nullptr) *slopeX = foundSlopeX;
      if (slopeZ != nullptr) *slopeZ = foundSlopeZ;
      if (surface != nullptr) *surface = foundSurface;
      return smallest;
    }
  }

  float highest = -1e10f;
  const auto testFace = [&](int32_t offset, int32_t faceIndex, int32_t section) {
    const Vector3 normal = roadway.PlaneNormal(faceIndex, offset);
    if (normal.Dot(up) > kFacingUp) return;
    float t = 0.0f;
    if (!FaceDistanceAlongAxis(*roadway.Faces(), offset, roadway.Positions(), normal, point, up, &t)) return;
    const Texture* sectionSurface = roadway.SectionSurface(section);
    const float thickness = SectionThickness(sectionSurface);
    // t is the way from the point up to the face. With reachAbove -0.5, a face 0.4 below the point
    // (t = -0.4) counts; one 1.5 above it counts only if the section is water.
    if (!(t > reachAbove && t <= thickness)) return;
    // The reference point must not lie deeper under the face than the
    // section is thick.
    const Vector3& v0 = roadway.Positions()[roadway.Faces()->VertexAt(offset, 0)];
    // Measured to the face's endless plane, with no coverage test, since the reference may lie
    // beside the face. A body whose centre is well under a deck thus gets no contact from a corner
    // that pokes into it.
    const float referenceT = normal.Dot(v0 - reference) / normal.Dot(up);
    if (!(referenceT < thickness)) return;
    // Compared in world height so that the topmost face wins where several overlap; equal heights
    // keep the first.
    const float height = roadway.ToWorld(point + up * t).y;
    if (height <= highest) return;
    highest = height;
    // Slopes are needed in world axes. The normal pointing down does not matter, because its sign
    // cancels in -nx/ny.
    const Vector3 worldNormal = roadway.Transform().TransformDirection(normal);
    RoadwaySlopes(worldNormal, &foundSlopeX, &foundSlopeZ);
    foundSurface = sectionSurface;
  };
  LODShape& model = *object.GetShape();
  // The face tree belongs to the shape, which many objects can share, so it cannot follow one
  // object's animated pose. Animated roadways have every face tested instead.
  if (object.AnimationPhases(model.roadwayLevel) > 1) {
    roadway.ForEachFace(RoadwaySections::kAll,
                        [&](const RoadwayFaceView& face) { testFace(face.offset, face.faceIndex, face.section); });
  } else {
    // Built on first use and kept on the shape for later queries.
    if (model.roadwayFaces == nullptr) model.DoBuildRoadwayFaces();
    float thickest = kSectionThickness;
    const PolygonStore::Sections& sections = roadway.Level().Sections();
    // The query must reach as far up as the thickest section allows, so one water section widens
    // it from 1 to 16; testFace then applies each section's own limit.
    for (int32_t s = 0; s < sections.Size(); ++s) {
      thickest = std::max(thickest, SectionThickness(sections[s].texture.Get()));
    }
    const Vector3 low = point + up * reachAbove;
    const Vector3 high = point + up * thickest;
    // The box is the x and z extent of the segment along up that testFace can accept. For an
    // upright roadway that segment shrinks to a single point, and the small margin keeps the box
    // from being empty.
    model.roadwayFaces->OffTree<RoadwayFace>::Query(
        std::min(low.x, high.x), std::min(low.z, high.z), std::max(low.x, high.x) + 0.0001f,
        std::max(low.z, high.z) + 0.0001f,
        [&](const RoadwayFace& face) { testFace(face.offset, face.faceIndex, face.section); });
  }
  if (highest < RoadwaySearch::kFoundHeight) return kNoRoadway;
  if (slopeX != nullptr) *slopeX = foundSlopeX;
  if (slopeZ != nullptr) *slopeZ = foundSlopeZ;
  if (surface != nullptr) *surface = foundSurface;
  return highest - pointY;
}

// Adds contacts to result and returns the level's vertex count, not the number of contacts; 0
// means there was no usable level. Pass an empty buffer: contacts already in it would be taken for
// terrain contacts of this object and matched by vertex number.
int Landscape::GroundCollision(GroundContactBuffer& result, const Object& object, const ObjectVisualState& state,
                               float above, float roughness, bool chooseLevel, bool landContact) {
  ProfilerScope scope("cLGnd", "Landscape::GroundCollision");
  LODShape* const shape = object.GetShape();
  if (shape == nullptr) return 0;
  const Matrix4& transform = state.Transform();
  int level = -1;
  // A wreck uses its own level whatever the flags say. With landContact the level is taken as it
  // is, so a shape that lacks one gives no contacts.
  if (object.IsWreck()) {
    level = shape->wreckLevel;
  } else if (landContact) {
    level = shape->landContactLevel;
  } else {
    level = ChooseContactLevel(*shape, transform, chooseLevel);
  }
  if (level < 0) return 0;
  const ShapeRef* const reference = shape->LevelRef(level);
  const Shape* const levelShape = reference != nullptr ? reference->GetShape() : nullptr;
  if (levelShape == nullptr) {
    ErrF("%s", "!withShape");
    return 0;
  }
  const int pointCount = levelShape->VertexCount();
  if (!levelShape->HasData()) return pointCount;
  const AutoArray<Vector3>& points = levelShape->Data()->positions;
  // Keeps the loops inside the loaded positions should the two counts differ.
  const int count = std::min(pointCount, static_cast<int>(points.Size()));

  const float radius = object.CollisionRadius(state);
  const Vector3& position = transform.position;
  const GridRect rect = ObjectGridRange(position, position, radius);

  // Terrain and sea.
  const float seaLevel = GetSeaLevel();
  // Lives across the whole loop so that successive vertices can share cell lookups.
  CellSurfaceCache cellSurface;
  for (int i = 0; i < count; ++i) {
    const Vector3 world = transform.TransformPoint(points[i]);
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
    const Texture* surface = nullptr;
    float bump = 0.0f;
    float ground = 0.0f;
    if (roughness > 0.0f) {
      ground = SurfaceYWithRoughness(world.x, world.z, &slopeX, &slopeZ, &surface, roughness, &bump);
    } else {
      ground = SurfaceYWithSlopeCached(world.x, world.z, &slopeX, &slopeZ, cellSurface);
      surface = cellSurface.surface;
    }
    // Only ground below sea level can have sea over it. Such a vertex may get two contacts: with
    // above 0.1, sea at 0, ground at -0.2 and the vertex at -0.3, the sea gives 0.4 and the bottom
    // 0.2.
    if (ground < seaLevel) {
      const float sea = SeaSurfaceY(world.x, world.z);
      const float under = sea + above - world.y;
      if (under > 0.0f) {
        GroundContact contact;
        contact.surface = surface;
        // A sea contact sits on the water surface, unlike the others, which sit at the vertex.
        contact.position = Vector3(world.x, sea, world.z);
        contact.under = under;
        contact.vertex = i;
        contact.level = level;
        contact.water = 1;
        result.Add(contact);
      }
    }
    // above raises the surface, so contact begins while the vertex is still that far over the
    // ground.
    const float under = ground + above - world.y + bump;
    if (under > 0.0f) {
      GroundContact contact;
      contact.surface = surface;
      contact.position = world;
      contact.under = under;
      contact.slopeX = slopeX;
      contact.slopeZ = slopeZ;
      contact.vertex = i;
      contact.level = level;
      result.Add(contact);
    }
  }

  // Roadways of the objects around, cells x outer, z inner.
  int terrainCount = result.Size();
  for (int x = rect.xBeg; x < rect.xEnd; ++x) {
    for (int z = rect.zBeg; z < rect.zEnd; ++z) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      // A cell without a list is judged by its stored flag, so UseObjects is called only where a
      // roadway is to be expected.
      const bool candidate = list != nullptr ? list->RoadwayCount() > 0
                                             : (_scenery->_cellFlags.Get(x, z) & kRoadwayCellFlag) != 0;
      if (!candidate) continue;
      const ObjectListRef used = UseObjects(x, z, 0);
      if (used.IsNull()) continue;
      for (const Ref<Object>& held : used->Objects()) {
        const Object* const other = held.Get();
        if (other == nullptr || other == &object) continue;
        const LODShape* const otherShape = other->GetShape();
        if (otherShape == nullptr || otherShape->roadwayLevel < 0 || !other->IsCollidable()) continue;
        const ObjectVisualState& otherState = other->GetVisualState();
        // Cheap sphere test before the roadway is set up: a roadway of radius 12 and an object of
        // radius 3 are skipped beyond 15, compared as squares to save the root.
        const float reach = otherState.Scale() * otherShape->boundingSphere + radius;
        if ((otherState.Position() - position).SquaredSize() > reach * reach) continue;
        ProfilerScope roadwayScope("cLGnR", "Landscape::GroundCollision roadway");
        const RoadwayLevel roadway(*other);
        if (!roadway.Usable()) continue;
        // Takes the object's vertices straight into the other object's model space, where its
        // faces are stored; k is the scale of that step.
        const Matrix4 toOther = roadway.Inverse() * transform;
        const float k = std::sqrt(toOther.orientation.Aside().SquaredSize());
        if (!(k > 0.0f)) continue;
        const Vector3 up = roadway.ModelUp();
        // Lowering the vertex has the effect that raising the surface has in the terrain pass.
        // above is a world length, so k converts it: 0.1 becomes 0.05 at k = 0.5.
        const Vector3 lowering = up * (k * above);
        const Vector3 centre = toOther.TransformPoint(shape->geometryBoxCenter) - lowering;
        for (int j = 0; j < count; ++j) {
          const Vector3 local = toOther.TransformPoint(points[j]) - lowering;
          float slopeX = 0.0f;
          float slopeZ = 0.0f;
          const Texture* surface = nullptr;
          // With landContact each vertex is its own reference and faces are met further below it;
          // otherwise the centre of the geometry box must also be near enough to the face.
          const float u = RoadwayDepthWithin(roadway, up, local, landContact ? local : centre,
                                             landContact ? kRoadwayReachAbove * k : kFaceReachAbove, &slopeX,
                                             &slopeZ, &surface) /
                          k;
          // A contact may have a negative depth: u = -0.4 is kept with landContact and dropped
          // without it.
          if (!(u > kRoadwayReachAbove) || (!landContact && u < kRoadwayReachAboveWithoutLandContact)) continue;
          const bool water = (surface != nullptr && surface == _seaTexture.Get()) || IsWaterSurface(surface);
          // Water leaves terrain contacts alone, so a vertex can touch the bottom as well as the
          // water above it.
          if (!water) {
            bool dropped = false;
            for (int c = 0; c < terrainCount; ++c) {
              if (result[c].vertex != j) continue;
              // The roadway replaces terrain that is not clearly higher. With roughness 0.2 and u
              // = 0.3 the limit is 0.4: a terrain depth of 0.35 is deleted, while one of 0.5 stays
              // and drops the roadway.
              if (result[c].under <= u + roughness * 0.5f) {
                result.Delete(c);
                // Keeps terrainCount at the first roadway contact, which the search below starts
                // from.
                --terrainCount;
              } else {
                dropped = true;
              }
              break;
            }
            if (dropped) continue;
          }
          bool dropped = false;
          // Leaves one roadway contact per vertex, the deepest; on a tie the later one replaces
          // the earlier.
          for (int c = terrainCount; c < result.Size(); ++c) {
            if (result[c].vertex != j) continue;
            if (u >= result[c].under) {
              result.Delete(c);
            } else {
              dropped = true;
            }
            break;
          }
          if (dropped) continue;
          GroundContact contact;
          contact.surface = surface;
          contact.object = other;
          // The vertex's true world position, without the lowering used for the test.
          contact.position = transform.TransformPoint(points[j]);
          contact.under = u;
          contact.slopeX = slopeX;
          contact.slopeZ = slopeZ;
          contact.vertex = j;
          contact.level = level;
          contact.water = water ? 1 : 0;
          result.Add(contact);
        }
      }
    }
  }
  return pointCount;
}

// Touches are appended, so what out already holds is kept. A shape without a land-contact level
// adds none unless it is a wreck.
void Landscape::GroundCollision(std::vector<GroundTouch>& out, const Object& object, const ObjectVisualState& state,
                                float above) {
  GroundContactBuffer contacts;
  GroundCollision(contacts, object, state, above, 0.0f, true, true);
  AppendGroundTouches(out, contacts);
}

void Landscape::CharacterGroundCollision(std::vector<GroundTouch>& out, const Object& object,
                                         const ObjectVisualState& state, float above) {
  const LODShape* const shape = object.GetShape();
  // Falls back to the geometry level; asking for land contact on a shape without that level would
  // yield no touches at all.
  const bool landContact = shape != nullptr && shape->landContactLevel >= 0;
  GroundContactBuffer contacts;
  GroundCollision(contacts, object, state, above, 0.0f, false, landContact);
  AppendGroundTouches(out, contacts);
}

void Landscape::AppendGroundTouches(std::vector<GroundTouch>& out, const GroundContactBuffer& contacts) {
  // Written in place: a touch made on the stack and copied in stalled on
  // reloading its narrow fields as wide words (every character, every step).
  for (const GroundContact& contact : contacts) {
    // The reference holds only until the next emplace_back, which may move the vector's storage.
    GroundTouch& touch = out.emplace_back();
    touch.position = contact.position;
    touch.depth = contact.under;
    touch.slopeX = contact.slopeX;
    touch.slopeZ = contact.slopeZ;
    touch.water = contact.water != 0;
    touch.surface = contact.surface;
    touch.object = contact.object;
  }
}
