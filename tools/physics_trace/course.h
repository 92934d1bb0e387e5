#pragma once
// The character course: a generated terrain of 0.1 m cells with a 0.3 m
// step, a 45 degree slope up to a platform and a 1.3 m ledge off its end,
// then an angled wall across the way. Characters walk along x in lanes,
// one frame per simulation step; the physics trace tool prints their
// walks, the tests compare them with the traces it printed, and the
// benchmarks time them.

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/landscape_height_grid.h"
#include "src/physics/material_type_names.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_world.h"

namespace zrn::course {

constexpr float kCellSize = 0.1f;
constexpr int32_t kGridWidth = 512;
constexpr float kStepStart = 10.0f;
constexpr float kStepHeight = 0.3f;
constexpr float kSlopeStart = 14.0f;
constexpr float kPlatformHeight = 1.3f;
constexpr float kLedge = 22.0f;
constexpr float kWallX = 30.0f;
// The wall turns 30 degrees from facing the walkers.
constexpr float kWallYaw = 0.5235988f;
constexpr float kLaneWidth = 0.8f;
constexpr float kFirstLane = 1.0f;
constexpr float kFrameTime = 0.025f;
constexpr float kWalkStep = 0.1f;
constexpr float kStartX = 2.0f;

// Where a walker of that lane and row starts (its feet).
Vector3 CourseStart(int32_t lane, int32_t row);
// The capsule of the course's characters: radius and cylinder height of
// the body, and the sweep capsule's cylinder height.
constexpr float kBodyRadius = 0.3f;
constexpr float kBodyCylinder = 1.2f;
constexpr float kCharacterStep = 0.4f;

// The terrain's height at grid column i (x = i * cell size).
float CourseHeight(int32_t column);

// The course's landscape: heights by column alone.
class CourseGrid final : public LandscapeHeightGrid {
 public:
  explicit CourseGrid(int32_t lanes);

  int32_t GridWidth() const override { return kGridWidth; }
  int32_t GridLength() const override { return length_; }
  const float* HeightSamples() const override { return samples_.data(); }
  int32_t GridIndexMask() const override { return kGridWidth - 1; }
  float CellSize() const override { return kCellSize; }
  float StoredLowHeight() const override { return 0.0f; }
  float StoredHighHeight() const override { return kPlatformHeight; }
  float GetGridSample(int32_t x, int32_t z) const override;
  PhysicsMaterial* GetCellTexture(int32_t /*x*/, int32_t /*z*/) const override { return nullptr; }
  LandscapeRectangle Rectangle() const override;
  // The course answers no world rays; the characters' rays and sweeps go
  // through Bullet.
  bool WalkRay(const Vector3& /*start*/, const Vector3& /*end*/, LandscapeRayHit& /*hit*/) const override {
    return false;
  }
  bool RayTestCell(int32_t /*x*/, int32_t /*z*/, const Vector3& /*start*/, const Vector3& /*end*/,
                   float /*epsilon*/, LandscapeRayHit& /*hit*/) const override {
    return false;
  }

 private:
  int32_t length_;
  std::vector<float> samples_;
};

// An entity placed where its controller puts it.
class CourseEntity final : public Entity {
 public:
  Matrix4 GetTransform() const override { return world_; }
  void SetWorldTransform(const Matrix4& world) override { world_ = world; }
  void SetWorldOrigin(const Vector3& origin) override { world_.position = origin; }

 private:
  Matrix4 world_ = kIdentityMatrix4;
};

// The world the course's physics belongs to.
class CourseWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override;
};

// The one material type the terrain needs.
class CourseMaterialTypes final : public MaterialTypeNames {
 public:
  CourseMaterialTypes() { InstallMaterialTypeNames(this); }
  ~CourseMaterialTypes() override { InstallMaterialTypeNames(nullptr); }
  CourseMaterialTypes(const CourseMaterialTypes&) = delete;
  CourseMaterialTypes& operator=(const CourseMaterialTypes&) = delete;

  bool Find(std::string_view name, int32_t& value) const override;
  void ForEachConstant(const std::function<void(const std::string&, int32_t)>& visit) const override;
};

// Where a character is after a frame.
struct TracePoint {
  int32_t frame = 0;
  int32_t character = 0;
  Vector3 feet;
  bool falling = false;
};

class Course {
 public:
  // lanes lanes of walkers, rows of them one behind another in each.
  Course(int32_t lanes, int32_t rows, bool ray);
  ~Course();
  Course(const Course&) = delete;
  Course& operator=(const Course&) = delete;

  // One frame: every character asks for its walk step, then the world
  // steps.
  void Frame();
  // The walk of frames frames, every character's feet after each.
  std::vector<TracePoint> Walk(int32_t frames);

  PhysicsWorld& World() { return *world_; }
  BulletManager& Manager() { return manager_; }
  size_t CharacterCount() const { return characters_.size(); }
  PhysicsCharacterCtrl& Character(size_t index) { return *characters_[index]; }

 private:
  CourseMaterialTypes types_;
  BulletManager manager_;
  CourseWorld owner_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<CourseGrid> grid_;
  btCapsuleShape body_;
  btCapsuleShape sweep_;
  btCollisionShape* wallShape_ = nullptr;
  std::vector<std::unique_ptr<CourseEntity>> entities_;
  std::vector<PhysicsCharacterCtrl*> characters_;
  int32_t frame_ = 0;
};

// One line per point: frame, character, x, y, z (six decimals), falling.
std::string FormatTrace(const std::vector<TracePoint>& points);
// The points of a trace text; false when a line does not read.
bool ParseTrace(const std::string& text, std::vector<TracePoint>& points);

}  // namespace zrn::course
