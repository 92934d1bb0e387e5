// The sample island's ground for character tests: its landscape built from
// the sample world, the object seams installed, and a Bullet world holding
// the terrain's body (which takes the first material type).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/source_tree.h"
#include "tools/world_builder/world_description.h"

class SampleIslandGround {
 public:
  SampleIslandGround() : landscape(CreateLandscape(nullptr, nullptr)) {
    InstallLandscapeObjectSeams(landscape.get());
    std::string error;
    const bool built = world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                                 "sampleisland.json", *landscape, built_, error);
    EXPECT_TRUE(built) << error;
    zrn::test::LoadTestMaterials(physics_);
    landscape->InstallPhysicsWorld(physics_.CreateWorld(""));
  }
  ~SampleIslandGround() {
    landscape->ReleasePhysicsWorld();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape.get());
    built_.objects.reset();
    landscape.reset();
  }
  SampleIslandGround(const SampleIslandGround&) = delete;
  SampleIslandGround& operator=(const SampleIslandGround&) = delete;

  float Surface(const Vector3& at) const { return landscape->SurfaceY(at.x, at.z); }

 private:
  zrn::test::TestMaterialTypes materialTypes_;
  zrn::BulletManager physics_;

 public:
  LandscapeHandle landscape;

 private:
  world_builder::BuiltWorld built_;
};
