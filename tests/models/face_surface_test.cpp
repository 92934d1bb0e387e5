// The surface and physics material of a sample model's faces: the crate's
// texture names its surface, a material naming a surface wins over it, and
// a face with neither gets the defaults.

#include <gtest/gtest.h>

#include "models/lod_shape.h"
#include "models/model_physics_link.h"
#include "models/shape.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_material.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/world/global_config_text.h"
#include "textures/material_queries.h"
#include "textures/texture.h"

namespace {

using vorn::test::GlobalConfigText;

// The two classes differ in how a face can reach them. The pattern "crate_*" fits crate_co.paa,
// the file name of the sample crate's texture, so wood comes from the texture. "grass_*" does not
// fit that name, so grass can only come from a material.
constexpr const char* kCrateSurfaces = R"(
class CfgSurfaces {
  class Wood { files = "crate_*"; rough = 0.2; dust = 0; soundEnviron = "wood"; impact = "hit_wood"; isWater = 0; friction = 0.6; restitution = 0.2; };
  class Grass { files = "grass_*"; rough = 0.1; dust = 0.1; soundEnviron = "grass"; impact = "hit_ground"; isWater = 0; friction = 0.8; restitution = 0; };
};
)";

class FaceSurfaceTest : public ::testing::Test {
 protected:
  // The order matters: config_ is declared first, so its text exists before InitSurfaces runs, and
  // the surfaces must exist before ForEach can bind a physics material to each under the surface's
  // own name.
  FaceSurfaceTest() : config_(kCrateSurfaces) {
    previous_ = InstallTextBank(&bank_);
    bank_.InitSurfaces();
    manager_.RegisterGlobal();
    bank_.Surfaces().ForEach([this](SurfaceInfo& surface) {
      surface.BindPhysicsMaterial(manager_, surface.name.CStr());
    });
  }
  // The bank is a member of the fixture, so the earlier bank has to go back before the members are
  // destroyed; otherwise the installed pointer would outlive bank_.
  ~FaceSurfaceTest() override { InstallTextBank(previous_); }

  GlobalConfigText config_;
  TextBankDummy bank_;
  AbstractTextBank* previous_ = nullptr;
  zrn::BulletManager manager_;
};

TEST_F(FaceSurfaceTest,
       TheCratesFacesHaveItsTexturesSurfaceAMaterialsSurfaceWinsAndNeitherGivesTheDefaults) {
  const Ref<LODShape> crate = models_test::BuildSampleModel("crate");
  ASSERT_TRUE(crate);
  const Shape* const level = crate->LevelShape(0);
  ASSERT_NE(level, nullptr);
  ASSERT_GT(level->Sections().Size(), 0);
  const ShapeSection& section = level->Sections()[0];
  ASSERT_TRUE(section.texture);
  EXPECT_STREQ(section.texture->GetName().CStr(), "structures\\data\\crate_co.paa");
  // Both lookups take the material first and the texture second.
  const SurfaceInfo& wood = FaceSurfaceInfo(section.material.Get(), section.texture.Get());
  EXPECT_STREQ(wood.name.CStr(), "#wood");
  ASSERT_NE(wood.physicsMaterial, nullptr);
  EXPECT_EQ(wood.physicsMaterial->Name(), "#wood");
  EXPECT_EQ(FacePhysicsMaterial(section.material.Get(), section.texture.Get()),
            wood.physicsMaterial);
  // The physics shapes take it by its name.
  const Ref<PhysicsMaterialRecord> record =
      GetModelPhysicsLink().SurfaceMaterial(section.texture.Get(), section.material.Get());
  EXPECT_STREQ(record->GetName().CStr(), "#wood");

  // The material is built by hand and points at the bank's grass entry, while the texture passed
  // along is still the crate's. A result of "#grass" therefore shows that the material is asked
  // before the texture.
  const Ref<TexMaterial> grassy = new TexMaterial(MaterialRequest("$grassy"), true);
  grassy->surfaceInfo = &bank_.NewSurfaceInfo("#grass");
  EXPECT_STREQ(FaceSurfaceInfo(grassy.Get(), section.texture.Get()).name.CStr(), "#grass");
  EXPECT_EQ(FacePhysicsMaterial(grassy.Get(), section.texture.Get())->Name(), "#grass");

  // The reference is released at once because the pointer is only compared afterwards. A null
  // default is allowed for, and the last check then expects null as well.
  zrn::PhysicsMaterial* const fallback = manager_.GetDefaultMaterial();
  if (fallback != nullptr) fallback->Release();
  EXPECT_EQ(&FaceSurfaceInfo(nullptr, nullptr), &DefaultSurface());
  EXPECT_EQ(FacePhysicsMaterial(nullptr, nullptr), fallback);
}

}  // namespace
