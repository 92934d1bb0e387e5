// The muzzle's model step on the sample rifle's model: the muzzle, camera
// and cartridge points, the checks of their directions, and the cursors.

#include <gtest/gtest.h>

#include "game/weapons/muzzle_type.h"
#include "models/lod_shape.h"
#include "tests/game/weapons/muzzle_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace muzzle_shape_test {

using muzzle_fixture::MuzzleBankTest;

// Loads small weapon classes over the muzzle base, runs the model step on a rifle model built from
// JSON, and checks the points, directions and cursors it leaves in the type. The fixture's
// constructor sets the classes and builds the model; each test then takes a type through Shaped,
// or calls InitShape itself with no model. The class text closes CfgWeapons itself and leaves
// CfgWeaponCursors open, because UseWeapons appends the last closing brace.
constexpr const char* kShapeClasses = R"(
  class Pointed : MuzzleBase { muzzlePos = "muzzlePos"; muzzleEnd = "muzzleEnd"; cartridgePos = "cartridgePos";
    cartridgeVel = "cartridgeVel"; modelOptics = "-"; cursor = "aimCross"; cursorAim[] = {"Dot", "plain"};
    cursorSize = 2; memoryPointCamera = "none"; };
  class Flat : Pointed { muzzleEnd = "muzzlePos"; memoryPointCamera = "muzzlePos"; cameraDir = "muzzlePos";
    irLaserPos = "muzzleEnd"; irLaserEnd = "muzzleEnd"; };
  class Unnamed : Pointed { muzzlePos = ""; muzzleEnd = ""; cursor[] = {"a", "b", "c"}; modelOptics = "sight"; };
};
class CfgWeaponCursors { class Dot { texture = "cursors\dot.paa"; fade = 0.5; };
)";

class MuzzleShapeTest : public MuzzleBankTest {
 protected:
  MuzzleShapeTest() {
    UseWeapons(kShapeClasses);
    std::string error;
    model_ = model_builder::BuildModelFromFile((vorn::test::SourceTree() / "data/sample/models/rifle.json").c_str(),
                                               "structures\\rifle.p3d", error);
    EXPECT_NE(model_, nullptr) << error;
  }
  // InitShape needs the keys that Load reads, so the order is fixed. The reference stays good
  // after further loads, since the fixture holds the types by Ref and a growing list does not move
  // them.
  MuzzleType& Shaped(const char* weapon) {
    MuzzleType& muzzle = Load(weapon);
    muzzle.InitShape(model_.Get());
    return muzzle;
  }

  Ref<LODShape> model_;
};

TEST_F(MuzzleShapeTest, PointsComeFromTheModelsMemory) {
  // A failed build in the constructor does not end the test, so this stops it before model_ is
  // dereferenced.
  ASSERT_NE(model_, nullptr);
  const MuzzleType& muzzle = Shaped("Pointed");
  EXPECT_NEAR(muzzle.muzzleDir.z, 1.0f, 1e-5f);
  // The direction runs from muzzleEnd to muzzlePos, here 0.2 along +z, which normalises to the 1
  // checked above.
  EXPECT_NEAR(muzzle.muzzlePos.z - model_->MemoryPoint("muzzleEnd", nullptr).z, 0.2f, 1e-5f);
  EXPECT_GE(muzzle.cartridgeOutPosIndex, 0);
  EXPECT_GE(muzzle.cartridgeOutVelIndex, 0);
  // (cartridgeVel - cartridgePos) x 50.
  EXPECT_NEAR(muzzle.cartridgeOutVel.x, 1.0f, 1e-4f);
  EXPECT_NEAR(muzzle.cartridgeOutVel.y, 0.5f, 1e-4f);
  EXPECT_NEAR(muzzle.cartridgeOutVel.z, 0.0f, 1e-4f);
  // No camera point: the fixed place over the original centre.
  const Vector3& c = model_->boundingCenter;
  EXPECT_NEAR(muzzle.camera.position.x, 0.193f - c.x, 1e-5f);
  EXPECT_NEAR(muzzle.camera.position.y, 0.166f - c.y, 1e-5f);
  EXPECT_NEAR(muzzle.camera.position.z, -c.z, 1e-5f);
  EXPECT_EQ(muzzle.opticsModes[0].cameraPos, muzzle.camera.position);
  EXPECT_TRUE(muzzle.opticsModes[0].useModelOptics);
  EXPECT_TRUE(muzzle.hasModelOptics);
  // A dash is kept as it stands and still counts as model optics, while a plain name such as
  // "sight" gets the .p3d extension.
  EXPECT_STREQ(muzzle.modelOpticsName.CStr(), "-");
  EXPECT_FALSE(Logged("Bad"));

  // A named cursor class, or the name as a texture.
  EXPECT_STREQ(muzzle.cursor[0].texture.CStr(), "aimcross.paa");
  // "Dot" is found as a cursor class and brings its own fade of 0.5; "plain" has no class, so its
  // fade is 1.
  EXPECT_STREQ(muzzle.cursorAim[0].texture.CStr(), "cursors\\dot.paa");
  EXPECT_FLOAT_EQ(muzzle.cursorAim[0].fade, 0.5f);
  EXPECT_FLOAT_EQ(muzzle.cursorAim[1].fade, 1.0f);
  EXPECT_FLOAT_EQ(muzzle.cursorSize, 2.0f);
}

TEST_F(MuzzleShapeTest, DegenerateDirectionsAreReportedAndFallBack) {
  ASSERT_NE(model_, nullptr);
  const MuzzleType& flat = Shaped("Flat");
  // Both ends name the same point, so the difference is zero and has no direction; +z takes its
  // place.
  EXPECT_EQ(flat.muzzleDir, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(Logged("Bad muzzle direction in Flat:'muzzlePos'-'muzzlePos'"));
  EXPECT_TRUE(Logged("Bad ir laser direction in Flat:'muzzleEnd'-'muzzleEnd'"));
  EXPECT_TRUE(Logged("Bad camera direction in Flat:'muzzlePos'-'muzzlePos'"));
  EXPECT_EQ(flat.camera.direction, flat.muzzleDir);

  // Unnamed points say nothing; a cursor list of three is refused.
  const MuzzleType& unnamed = Shaped("Unnamed");
  // The class name is part of the text looked for, so the message already logged for Flat cannot
  // match.
  EXPECT_FALSE(Logged("Bad muzzle direction in Unnamed"));
  EXPECT_TRUE(Logged("Bad array size Unnamed >> cursor"));
  EXPECT_TRUE(unnamed.cursor[0].texture.IsEmpty());
  EXPECT_STREQ(unnamed.modelOpticsName.CStr(), "sight.p3d");

  // Without a model only the configuration's part is read.
  MuzzleType& modelless = Load("Pointed");
  // Load makes a new type, so nothing found on the model for the earlier ones can show here.
  modelless.InitShape(nullptr);
  EXPECT_EQ(modelless.cartridgeOutPosIndex, -1);
  EXPECT_EQ(modelless.muzzleDir, Vector3(0.0f, 0.0f, 1.0f));
}

}  // namespace muzzle_shape_test
