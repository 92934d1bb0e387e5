#pragma once
// A small scene for projectiles: a landscape of 1 m terrain cells, land at
// 10 m for x below 200 and sea floor at -10 m beyond (the sea at 0), a
// wall the test places across the x axis with a surface of its choice,
// ammunition classes of the test's keys, fixed random draws, and a
// record of the craters and damage the shots hand to the world.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "game/weapons/shot.h"
#include "game/weapons/shot_shell.h"
#include "landscape/explosion_world.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "objects/collision_buffer.h"
#include "objects/object_variants.h"
#include "src/base_world/base_world.h"
#include "src/base_world/landscape.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace shot_scene {

inline constexpr float kLandHeight = 10.0f;
inline constexpr float kSeaFloor = -10.0f;
inline constexpr float kCoastX = 200.0f;
// Where the shots fly: mid-map, away from the grid's edge.
inline constexpr float kSceneZ = 256.0f;

// A face texture whose surface the test sets.
class SurfaceTexture final : public Texture {
 public:
  SurfaceTexture() : Texture(RString("wall")) {}
  const SurfaceInfo* Surface() const override { return &surface; }
  SurfaceInfo surface;
};

// A wall across the x axis at its x, `depth` metres thick, that a segment
// crossing it from lower x meets, entering through its face.
class ShotWall final : public ObjectPlain {
 public:
  ShotWall(float x, float depth, const Texture* texture) : ObjectPlain(nullptr, {}), x_(x), depth_(depth), texture_(texture) {
    SetKind(ObjectKind::Vehicle);
    Matrix4 placed;
    placed.SetIdentity();
    placed.SetTranslation(Vector3(x, kLandHeight, kSceneZ));
    SetTransform(placed);
    ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell);
  }
  void IntersectLine(const ObjectVisualState&, CollisionBuffer& result, const Vector3& start, const Vector3& end,
                     float, IntersectionLevel, uint32_t, IntersectionCallback*) const override {
    if (!(start.x < x_ && end.x >= x_)) return;
    const float t = (x_ - start.x) / (end.x - start.x);
    const Vector3 along = end - start;
    CollisionResult& record = result.Append();
    record.object = const_cast<ShotWall*>(this);
    record.surface = texture_;
    record.position = start + along * t;
    record.exit = record.position + along.Normalized() * depth_;
    record.normal = Vector3(-1.0f, 0.0f, 0.0f);
    record.entry = t;
    record.component = 0;
    record.entered = true;
    record.cut = true;
    ++asked;
  }
  float CollisionRadius(const ObjectVisualState&) const override { return 400.0f; }

  mutable int32_t asked = 0;

 private:
  float x_;
  float depth_;
  const Texture* texture_;
};

// The draws' middles: no tilt, no scatter, ricochets at 0.9 of their speed.
class MiddleDraws final : public ShotDraws {
 public:
  float Uniform() override { return 0.5f; }
  float Clustered(float, float middle, float) override { return middle; }
};

// Forwards every explosion (a process that is not the server) and keeps
// the craters.
class RecordingExplosions final : public ExplosionWorld {
 public:
  bool IsAuthoritative() const override { return false; }
  void ForwardExplosionDamage(const ExplosionDamageRequest& request) override { damage.push_back(request); }
  void CreateCrater(const CraterRecord& crater) override { craters.push_back(crater); }
  std::vector<ExplosionDamageRequest> damage;
  std::vector<CraterRecord> craters;
};

// Every key the ammunition reads, for the classes the test adds.
inline std::string ShotAmmoConfig(const std::string& classes) {
  return "class CfgVehicles { class Crate { scope = 2; model = \"\"; }; };\nclass CfgAmmo {" +
         std::string(ammo_fixture::kAmmoDefault) + classes + "};\n";
}

class ShotSceneTest : public ammo_fixture::AmmoBankTest {
 protected:
  ShotSceneTest() {
    landscape_ = CreateLandscape(nullptr, nullptr);
    EXPECT_TRUE(landscape_->SetDimensions(8, 8, 512, 512, 64.0f));
    for (int x = 0; x < 512; ++x) {
      for (int z = 0; z < 512; ++z) {
        landscape_->GetScenery().SetHeight(x, z, x < static_cast<int>(kCoastX) ? kLandHeight : kSeaFloor);
      }
    }
    previousExplosions_ = InstallExplosionWorld(&explosions_);
    previousDraws_ = InstallShotDraws(&draws_);
  }
  ~ShotSceneTest() override {
    InstallShotDraws(previousDraws_);
    InstallExplosionWorld(previousExplosions_);
    for (const Ref<ShotWall>& wall : walls_) landscape_->RemoveObject(*wall);
    walls_.clear();
    zrn::ForgetWorld(landscape_.get());
    zrn::SetLandscape(nullptr);
    landscape_.reset();
    GShapeBank().ClearCaches();
  }

  ShotWall& Wall(float x, float depth, float resistance, float thickness = 0.0f) {
    auto texture = std::make_unique<SurfaceTexture>();
    texture->surface.penetrationFactor = resistance;
    texture->surface.thickness = thickness;
    Ref<ShotWall> wall(new ShotWall(x, depth, texture.get()));
    landscape_->AddObject(*wall, nullptr, nullptr, false);
    textures_.push_back(std::move(texture));
    walls_.push_back(wall);
    return *wall;
  }

  // Placed at the position with the velocity, facing along it.
  template <class ShotClass>
  static void Launch(ShotClass& shot, const Vector3& position, const Vector3& velocity) {
    Matrix4 placed;
    placed.SetIdentity();
    if (velocity.SquaredSize() > 0.0f) placed.orientation.SetDirectionAndUp(velocity.Normalized(), Vector3(0, 1, 0));
    placed.position = position;
    shot.Move(placed);
    shot.SetSpeed(velocity);
  }

  // Steps of dt until the shot ends or the time runs out; the seconds
  // stepped.
  static float Fly(Shot& shot, float seconds, float dt = 0.02f) {
    float flown = 0.0f;
    while (flown < seconds && !shot.IsMarkedDeleted()) {
      shot.Simulate(dt, 0);
      flown += dt;
    }
    return flown;
  }

  LandscapeHandle landscape_;
  RecordingExplosions explosions_;
  MiddleDraws draws_;

 private:
  ExplosionWorld* previousExplosions_ = nullptr;
  ShotDraws* previousDraws_ = nullptr;
  std::vector<std::unique_ptr<SurfaceTexture>> textures_;
  std::vector<Ref<ShotWall>> walls_;
};

}  // namespace shot_scene
