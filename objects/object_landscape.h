#pragma once
// What objects ask of the landscape that files them in its object grid.
// The Landscape implements it and installs itself; until one is installed
// the stand-in moves an object's visual state and nothing else, and says so
// once in the report log.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/math/matrix4.h"

class CollisionBuffer;
class Object;
class ObjectVisualState;
class Texture;

// A point of an object's contact geometry under the ground or the sea:
// where, how deep, the slopes of the surface there and its kind.
struct GroundTouch {
  Vector3 position;
  float depth = 0.0f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  bool water = false;
  const Texture* surface = nullptr;
  // The object whose roadway it met; null for the terrain and the sea.
  const Object* object = nullptr;
};

// A land grid square: its indices, size and the terrain heights at its
// corners (h10 one square along x, h01 along z).
struct LandSquare {
  int32_t x = 0;
  int32_t z = 0;
  float size = 0.0f;
  float h00 = 0.0f;
  float h10 = 0.0f;
  float h01 = 0.0f;
  float h11 = 0.0f;
};

class ObjectLandscape {
 public:
  virtual ~ObjectLandscape() = default;

  // The land square under the point; false where no terrain is known (the
  // stand-in).
  virtual bool LandSquareAt(float x, float z, LandSquare& square) const { return false; }

  // Gives the object the transform and files it again for it.
  virtual void MoveObject(Object& object, const Matrix4& transform) = 0;
  // Moves the object to the position, keeping its orientation, and files it again.
  virtual void MoveObjectTo(Object& object, const Vector3& position) = 0;
  // Files an object that was placed without the landscape again, in the
  // cell it stands in now; the position it had names the cell it was filed
  // in. An object filed in no cell (one carried or seated) stays unfiled,
  // and no network update is marked: that is the placer's to decide.
  virtual void RefileObject(Object& object, const Vector3& previousPosition) {}
  // A value in [0, 1) fixed for the object and the salt.
  virtual float ObjectRandom(const Object& object, int32_t salt) const = 0;
  // The static map object with the id; null while its cell is not loaded.
  // The caller gets one use of the object's cell with it.
  virtual Object* GetObject(int64_t objectId) = 0;
  // Files a static object created outside the world file.
  virtual void LinkStaticObject(Object& object) = 0;

  // Cells by their grid coordinates: uses that keep a cell's object list
  // loaded, whether it is in use and whether its objects are ready within
  // a loading budget (which may load it).
  virtual void AddCellRef(int32_t x, int32_t z) = 0;
  virtual void ReleaseCellRef(int32_t x, int32_t z) = 0;
  virtual bool IsCellInUse(int32_t x, int32_t z) const = 0;
  virtual bool IsCellReady(int32_t x, int32_t z, int32_t budget) = 0;

  // The terrain under a point, the sea level and the terrain's slopes
  // (height change per metre along x and z); a flat dry world by default.
  virtual float SurfaceY(float x, float z) const { return 0.0f; }
  virtual float SeaLevel() const { return -1e10f; }
  virtual void SurfaceSlope(float x, float z, float& slopeX, float& slopeZ) const {
    slopeX = 0.0f;
    slopeZ = 0.0f;
  }
  // The terrain's height and slopes under a point, and its surface (null
  // when not known).
  virtual float SurfaceYWithSlope(float x, float z, float* slopeX, float* slopeZ, const Texture** surface) const {
    float sx = 0.0f;
    float sz = 0.0f;
    SurfaceSlope(x, z, sx, sz);
    if (slopeX != nullptr) *slopeX = sx;
    if (slopeZ != nullptr) *slopeZ = sz;
    if (surface != nullptr) *surface = nullptr;
    return SurfaceY(x, z);
  }
  // The highest walkable surface at x, z (roadways of the objects there,
  // ignoring one, else the terrain), with its slopes; the second keeps
  // the sea's surface as a floor. Without objects, the terrain.
  virtual float RoadSurfaceY(float x, float z, float* slopeX, float* slopeZ, const Texture** surface, int loadMode,
                             const Object* ignore) {
    return SurfaceYWithSlope(x, z, slopeX, slopeZ, surface);
  }
  virtual float RoadSurfaceYAboveWater(float x, float z, float* slopeX, float* slopeZ, const Texture** surface,
                                       int loadMode, const Object* ignore) {
    return RoadSurfaceY(x, z, slopeX, slopeZ, surface, loadMode, ignore);
  }
  // The highest walkable surface at or below the position's height (the
  // sea as a floor with aboveWater), with its slopes; without objects, the
  // terrain.
  virtual float RoadSurfaceYBelow(const Vector3& position, float* slopeX, float* slopeZ, bool aboveWater,
                                  const Object* ignore) {
    return aboveWater ? RoadSurfaceYAboveWater(position.x, position.z, slopeX, slopeZ, nullptr, 0, ignore)
                      : RoadSurfaceY(position.x, position.z, slopeX, slopeZ, nullptr, 0, ignore);
  }
  // Where the segment first meets the geometry of an object other than
  // the two ignored; false when it meets none (always without a landscape).
  virtual bool FirstObjectHitOnLine(const Vector3& from, const Vector3& to, const Object* ignoreA,
                                    const Object* ignoreB, Vector3& hit) const {
    return false;
  }
  // Where the ray from start along direction first meets the terrain,
  // within maxLength metres (not above 0: as far as the terrain is kept);
  // false when it meets none. By default the ray is walked a metre at a
  // time over SurfaceY.
  virtual bool GroundHit(const Vector3& start, const Vector3& direction, float maxLength,
                         Vector3& hit) const;
  // The contacts of the entity's geometry in the visual state with the
  // objects around it (none without a landscape).
  virtual void ObjectCollision(CollisionBuffer& result, const Object& entity, const ObjectVisualState& state,
                               bool movableOnly, bool precise) const {}
  // The points of the object's contact geometry in the visual state that
  // lie under the ground or the sea (above lifts the ground by that much);
  // without a landscape, the geometry level's points under the terrain.
  virtual void GroundCollision(std::vector<GroundTouch>& out, const Object& object, const ObjectVisualState& state,
                               float above);
  // The same for a character: its land-contact level, else its geometry
  // level, so that a model without the first still stands.
  virtual void CharacterGroundCollision(std::vector<GroundTouch>& out, const Object& object,
                                        const ObjectVisualState& state, float above) {
    GroundCollision(out, object, state, above);
  }
  // False only for the stand-in: no Landscape exists.
  virtual bool IsPresent() const { return true; }
  // Visits every object filed in the object-grid cells within radius of
  // the position (none in the stand-in).
  virtual void ForEachObjectNear(const Vector3& position, float radius, const std::function<void(Object&)>& visit) {}
};

// The installed landscape, or the stand-in; never null.
ObjectLandscape& CurrentObjectLandscape();
// Installing null goes back to the stand-in.
void InstallObjectLandscape(ObjectLandscape* landscape);
