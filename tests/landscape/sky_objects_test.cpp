/*
 * Loads worlds whose configuration names small box models and checks what preparing the sky does
 * to those models. The fixture puts the models into the shape bank under the names the
 * configuration uses, so InitWorld works on the same objects that the tests hold. Preparation
 * changes a model in place: it scales vertices, sets flags and replaces materials. The tests
 * therefore read the vertices before InitWorld, and several load a second world to show that a
 * model is prepared only once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/sky_materials.h"
#include "models/model_editing.h"
#include "models/shape_bank.h"
#include "tests/landscape/world_parameters_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace world_parameters_test {
namespace {

using namespace sky_materials;

// Builds the JSON of a one-level model with a single cube from (low, low, low) to (high, high,
// high). With 0.5 and 2.0 no corner has a zero coordinate, so a scale about the origin changes
// each component of a vertex.
std::string BoxModel(float low, float high) {
  const std::string l = std::to_string(low);
  const std::string h = std::to_string(high);
  return R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [)" + l + "," + l + "," + l + "], \"max\": [" + h + "," +
         h + "," + h + R"(], "texture": "sky_co.paa"}]}]})";
}

class SkyObjectsTest : public WorldParametersTest {
 protected:
  void SetUp() override {
    WorldParametersTest::SetUp();
    // sun2.p3d and rainbow2.p3d are used only by the test of a second world that must not take
    // them over. The models are built anew for each test because InitWorld alters them.
    for (const char* name : {"sky.p3d", "stars.p3d", "point.p3d", "horizon.p3d", "halo.p3d", "sun.p3d", "moon.p3d",
                             "rainbow.p3d", "sun2.p3d", "rainbow2.p3d"}) {
      EnterModel(name, BoxModel(0.5f, 2.0f));
    }
    // A model with no levels at all, for the cases where there is no geometry to prepare.
    Ref<LODShape> empty(new LODShape);
    Enter("empty.p3d", empty);
  }
  void TearDown() override {
    // The bank is global, so the entries are taken out under the name and flags they were added
    // with, while models_ still holds the models. An entry left behind would reach the next test
    // already scaled.
    for (const Ref<LODShape>& model : models_) GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    models_.clear();
    WorldParametersTest::TearDown();
  }
  LODShape* EnterModel(const char* name, const std::string& json) {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, name, error);
    EXPECT_TRUE(model) << error;
    return Enter(name, model);
  }
  // Registers the model in the bank and keeps a reference in models_, so the returned pointer
  // stays good until TearDown.
  LODShape* Enter(const char* name, const Ref<LODShape>& model) {
    model->bankName = InternedString(name);
    model->bankFlags = 0;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
    return model.Get();
  }
  // Finds a model by its bank name. A name that was not entered gives the first model, sky.p3d, so
  // a misspelt name shows up as a wrong value and not as a null.
  LODShape& Model(const char* name) {
    for (const Ref<LODShape>& model : models_) {
      if (model->bankName == name) return *model;
    }
    return *models_.front();
  }
  // Gives the configuration text that names the sky models. Halo, sun and rainbow can be
  // exchanged; the other five names are fixed, so two worlds made from it share those models.
  static std::string Sky(const char* halo, const char* sun = "sun.p3d", const char* rainbow = "rainbow.p3d") {
    return std::string(R"(skyObject = "sky.p3d"; starsObject = "stars.p3d"; pointObject = "point.p3d";
        horizontObject = "horizon.p3d"; moonObject = "moon.p3d"; haloObject = ")") +
           halo + "\"; sunObject = \"" + sun + "\"; rainbowObject = \"" + rainbow + "\";";
  }
  // Returns a copy, so a value read before InitWorld still holds the unscaled position afterwards.
  static Vector3 FirstVertex(LODShape& model) { return model_editing::FirstLevel(model)->Data()->positions[0]; }
  std::vector<Ref<LODShape>> models_;
};

TEST_F(SkyObjectsTest, TheSkyAndTheHorizonAreScaledAboutTheirOrigin) {
  const Vector3 sky = FirstVertex(Model("sky.p3d"));
  const Vector3 horizon = FirstVertex(Model("horizon.p3d"));
  // These three values differ from the ones expected after InitWorld, so the later checks prove
  // that preparation overwrites them.
  Model("horizon.p3d").drawImportance = 0.25f;
  Model("horizon.p3d").canOcclude = true;
  Model("horizon.p3d").canBeOccluded = true;
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", Sky("halo.p3d")));
  // A coordinate of 0.5 becomes 50 here. Scaling once more for the second world below would make
  // it 5000.
  EXPECT_EQ(FirstVertex(Model("sky.p3d")), sky * 100.0f);
  EXPECT_EQ(FirstVertex(Model("horizon.p3d")), horizon * 60.0f);
  ASSERT_TRUE(landscape._skyObject);
  // Same address: the object draws the bank's model itself, not a copy.
  EXPECT_EQ(landscape._skyObject->GetShape(), &Model("sky.p3d"));
  EXPECT_EQ(Model("sky.p3d").special, 0x1008030u);
  // The horizon differs from the sky only in the bit 0x100.
  EXPECT_EQ(Model("horizon.p3d").special, 0x1008130u);
  const Shape& horizonLevel = *model_editing::FirstLevel(Model("horizon.p3d"));
  // Compares pointers: the section shares the one material that the landscape holds.
  EXPECT_EQ(horizonLevel.Sections()[0].material.Get(), landscape._horizonMaterial.Get());
  EXPECT_EQ(horizonLevel.Sections()[0].special, 0xC90003Du | 0xC000000u);
  // Its fixed drawing values, whatever the model file said.
  const LODShape& prepared = Model("horizon.p3d");
  EXPECT_EQ(prepared.drawImportance, 1.0f);
  EXPECT_EQ(prepared.drawValues[0], 1);
  EXPECT_EQ(prepared.drawValues[1], 0);
  EXPECT_FALSE(prepared.canOcclude);
  EXPECT_FALSE(prepared.canBeOccluded);
  // A second world of the same models prepares them no further.
  landscape.InitWorld(&WorldWith("Second", Sky("halo.p3d")));
  EXPECT_EQ(FirstVertex(Model("sky.p3d")), sky * 100.0f);
  EXPECT_EQ(FirstVertex(Model("horizon.p3d")), horizon * 60.0f);
}

TEST_F(SkyObjectsTest, SharedStarsPointAndMoonAreScaledOnce) {
  const Vector3 stars = FirstVertex(Model("stars.p3d"));
  const Vector3 point = FirstVertex(Model("point.p3d"));
  const Vector3 sun = FirstVertex(Model("sun.p3d"));
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", Sky("halo.p3d")));
  // Counted after the first world, when the halo's faces are already part of the moon. A second
  // merge would raise the count.
  const int moonFaces = model_editing::FirstLevel(Model("moon.p3d"))->FaceCount();
  landscape.InitWorld(&WorldWith("Second", Sky("halo.p3d")));
  EXPECT_EQ(FirstVertex(Model("stars.p3d")), stars * 1000.0f);
  EXPECT_EQ(FirstVertex(Model("point.p3d")), point * 1000.0f);
  // 0.5 becomes 0.375; applied twice it would be 0.28125.
  EXPECT_EQ(FirstVertex(Model("sun.p3d")), sun * 0.75f);
  // The moon took its halo once.
  EXPECT_EQ(model_editing::FirstLevel(Model("moon.p3d"))->FaceCount(), moonFaces);
  // Moon and halo start as equal boxes, so the moon with the halo added has twice the halo's
  // faces, and the halo model keeps its own count.
  EXPECT_EQ(model_editing::FirstLevel(Model("halo.p3d"))->FaceCount() * 2, moonFaces);
}

TEST_F(SkyObjectsTest, TheSkyMaterialsAndFlagsFollowTheTable) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", Sky("halo.p3d")));
  ASSERT_TRUE(landscape._skyMaterial);
  EXPECT_STREQ(landscape._skyMaterial->GetName().CStr(), "sky_internal");
  EXPECT_EQ(landscape._skyMaterial->pixelShaderID, kPixelInterpolation);
  EXPECT_EQ(landscape._skyMaterial->mainLight, kLightSky);
  EXPECT_EQ(landscape._horizonMaterial->pixelShaderID, kPixelHorizon);
  EXPECT_EQ(landscape._horizonMaterial->mainLight, kLightHorizon);

  const TexMaterial& stars = *model_editing::FirstLevel(Model("stars.p3d"))->Sections()[0].material;
  EXPECT_STREQ(stars.GetName().CStr(), "stars_internal");
  EXPECT_EQ(stars.vertexShaderID, kVertexPoint);
  EXPECT_STREQ(stars.stages[0].texture->GetName().CStr(), "#(argb,64,64,5)point()");
  EXPECT_EQ(stars.lastStage, 1);
  EXPECT_FLOAT_EQ(stars.emmisive.r, 0.3f);
  EXPECT_EQ(stars.materialFlags, 0x40u);
  EXPECT_EQ(Model("stars.p3d").special, 0x1082110u);
  const TexMaterial& point = *model_editing::FirstLevel(Model("point.p3d"))->Sections()[0].material;
  EXPECT_EQ(point.fogMode, kFogAlpha);
  EXPECT_FLOAT_EQ(point.emmisive.g, 2.0f);

  // Works out to 0x18CC2B0: 0x40080 is added, then bit 0x100 is cleared and 0x200 set in its
  // place.
  EXPECT_EQ(Model("sun.p3d").special, ((0x188C130u | 0x40080u) & ~0x100u) | 0x200u);
  // Against the sun halo's 0x188C130 below, the moon has 0x800 in addition and lacks 0x10.
  EXPECT_EQ(Model("moon.p3d").special, 0x188C920u);
  // Only asks that these bits are set; other bits of the rainbow may have any value.
  EXPECT_EQ(Model("rainbow.p3d").special & 0x88C930u, 0x88C930u);
  ASSERT_TRUE(landscape._sunHaloObject);
  LODShape& haloCopy = *landscape._sunHaloObject->GetShape();
  // The sun's halo is drawn from a model of its own, so its flags are apart from those of
  // halo.p3d, whose faces go into the moon.
  EXPECT_NE(&haloCopy, &Model("halo.p3d"));
  EXPECT_EQ(haloCopy.special, 0x188C130u);
  const TexMaterial& moon = *model_editing::FirstLevel(Model("moon.p3d"))->Sections()[0].material;
  EXPECT_EQ(moon.pixelShaderID, kPixelPlanet);
  EXPECT_EQ(moon.mainLight, kLightMoonObject);
  EXPECT_TRUE(landscape.SkyTexturesReady());
}

TEST_F(SkyObjectsTest, StarsAndPointSectionsLeftAlikeByTheirNewFlagsBecomeOne) {
  // The stars' faces keep only the bits 0xFF00000 of their own flags; the
  // point sprite's all take one value.
  const struct {
    // The key picks both the standard model name to replace and the start of the new name.
    const char* key;
    uint32_t first;
    uint32_t second;
    // With the mask, 0x1000 and 0x2000 both become 0, so the two sections are alike and join.
    // 0x100000 and 0x200000 survive it and keep the stars' sections apart, while the same pair on
    // the point sprite is overwritten and joins.
    int sections;
  } cases[] = {
      {"stars", 0x1000, 0x2000, 1},
      {"stars", 0x100000, 0x200000, 2},
      {"point", 0x100000, 0x200000, 1},
  };
  int made = 0;
  for (const auto& c : cases) {
    // A new name for each case, such as stars_split1.p3d, gives it an unprepared model of its own.
    const std::string name = std::string(c.key) + "_split" + std::to_string(++made) + ".p3d";
    Shape& level = *model_editing::FirstLevel(*EnterModel(name.c_str(), BoxModel(0.5f, 2.0f)));
    // The box's one section split in two after its first face.
    ASSERT_EQ(level.Sections().Size(), 1);
    // Copied before the first section is shortened, so the second one keeps the old end.
    ShapeSection second = level.Sections()[0];
    // Section bounds are byte offsets into the face data, not face counts, so the split must be
    // the offset at which the second face starts.
    const int32_t split = level.Faces()->NextFace(0);
    level.Sections()[0].end = split;
    level.Sections()[0].special = c.first;
    second.begin = split;
    second.special = c.second;
    level.Sections().Add(second);

    std::string world = Sky("halo.p3d");
    const std::string standard = std::string(c.key) + ".p3d";
    world.replace(world.find(standard), standard.size(), name);
    Landscape& landscape = NewLandscape();
    landscape.InitWorld(&WorldWith(("World" + std::to_string(made)).c_str(), world));
    ASSERT_EQ(level.Sections().Size(), c.sections) << name;
    EXPECT_EQ(level.Sections()[0].begin, 0);
    // Whether joined or not, the sections must still cover the face data from 0 to its last byte.
    EXPECT_EQ(level.Sections()[c.sections - 1].end, level.Faces()->ByteLength());
    // The mask keeps the low 20 bits, which leaves out exactly the bits 0xFF00000 that the stars
    // may carry over.
    for (const ShapeSection& section : level.Sections()) EXPECT_EQ(section.special & 0xFFFFFu, 0x407Du) << name;
  }
}

TEST_F(SkyObjectsTest, AHaloWithoutLevelsKeepsThePreviousSunMoonAndRainbow) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&WorldWith("Island", Sky("halo.p3d")));
  const Object* const sun = landscape._sunObject.Get();
  const Object* const moon = landscape._moonObject.Get();
  const Object* const rainbow = landscape._rainbowObject.Get();
  ASSERT_NE(sun, nullptr);
  // The second world names another sun and rainbow, so taking them over would change the objects
  // compared below.
  landscape.InitWorld(&WorldWith("Bare", Sky("empty.p3d", "sun2.p3d", "rainbow2.p3d")));
  EXPECT_EQ(landscape._sunObject.Get(), sun);
  EXPECT_EQ(landscape._moonObject.Get(), moon);
  EXPECT_EQ(landscape._rainbowObject.Get(), rainbow);
  // The sun of the second world was never read.
  EXPECT_EQ(Model("sun2.p3d").special & 0x188C130u, 0u);
}

TEST_F(SkyObjectsTest, CloudModelsArePreparedForTheCloudDrawing) {
  Landscape& landscape = NewLandscape();
  // Covers the four kinds of entry in one list. The empty name leaves its own slot free, so
  // stars.p3d stays at index 3 and does not move up to 2.
  landscape.InitWorld(&WorldWith("Island", R"(clouds[] = {"sky.p3d", "empty.p3d", "", "stars.p3d"};)"));
  ASSERT_TRUE(landscape._clouds[0]);
  LODShape& cloud = *landscape._clouds[0]->GetShape();
  EXPECT_EQ(cloud.special & 0x80110u, 0x80110u);
  const ShapeSection& section = model_editing::FirstLevel(cloud)->Sections()[0];
  EXPECT_EQ(section.special, 0x803Du);
  ASSERT_TRUE(section.material);
  EXPECT_EQ(section.material->pixelShaderID, kPixelCloud);
  EXPECT_EQ(section.material->fogMode, kFogAlpha);
  EXPECT_FLOAT_EQ(section.material->diffuse.r, 0.0f);
  EXPECT_FLOAT_EQ(section.material->diffuse.a, 1.0f);
  // A model without levels still gets its object; an empty name none.
  ASSERT_TRUE(landscape._clouds[1]);
  EXPECT_EQ(landscape._clouds[1]->GetShape()->LevelCount(), 0);
  EXPECT_FALSE(landscape._clouds[2]);
  EXPECT_TRUE(landscape._clouds[3]);
}

// With no object there is nothing to wait for, so the answer is true.
TEST(ObjectTextures, AreReadyWithoutAnObjectOrLevels) { EXPECT_TRUE(ObjectTexturesReady(nullptr)); }

}  // namespace
}  // namespace world_parameters_test
