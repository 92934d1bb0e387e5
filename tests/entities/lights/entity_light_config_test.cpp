// A type's lights as its class configures them on its model: the groups of
// the reflectors, the colours times the brightness, the reflectors' cone
// and direction from their memory points, and the text plates' faces.

#include "entities/lights/entity_light_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai_type.h"
#include "entities/lights/plate_infos.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tools/model_builder/model_builder.h"

namespace entity_light_config_test {
namespace {

// Level 0 has a square and a triangle in the selection "plate" and a third face outside it. The
// memory level, index 1 to the tests, holds the named points; it has no point called "nowhere",
// which reflector T asks for.
constexpr const char* kLampModel = R"({
  "levels": [
    {"resolution": 1.0, "vertices": [[1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 0], [0, 0, 2], [0, 1, 2], [0, 1, 3]],
     "faces": [{"vertices": [0, 1, 2, 3], "selection": "plate"}, {"vertices": [4, 5, 6], "selection": "plate"},
               {"vertices": [0, 3, 4]}]},
    {"resolution": "memory", "points": {"lamp": [1, 2, 3], "lamp_dir": [1, 2, 5], "flare": [0, 1, 0]}}
  ]
})";

// The three reflectors cover different cases: L sets everything but the angle, R has no position
// and no brightness, and T names a direction point the model lacks. T is also left out of
// aggregateReflectors, and fontPlate stands at the root, outside the vehicle's class.
constexpr const char* kConfig = R"(fontPlate = "PlateFont";
class CfgVehicles {
  class Lamp { scope = 2; simulation = "scripted"; model = ""; armor = 100; armorLights = 0.5;
    aggregateReflectors[] = {{"L", "R"}, {"Nobody"}};
    class Reflectors {
      class L { color[] = {1, 0.5, 0, 1}; brightness = 2; radius = 10; selection = "l"; position = "lamp";
        direction = "lamp_dir"; angleInnerRatio = 1.5; };
      class R { color[] = {1, 1, 1}; radius = 10; selection = "r"; angle = 60; };
      class T { color[] = {1, 1, 1}; radius = 10; selection = "t"; position = "lamp"; direction = "nowhere"; };
    };
    class PointLights {
      class Glow { color[] = {1, 0.5, 0, 1}; brightness = 2; radius = 5; selection = "g"; position = "lamp";
        flarePos = "flare"; period[] = {0.5, 1.5}; };
      class Dim { color[] = {1, 1, 1, 1}; ambient[] = {1, 1, 1, 1}; brightness = 0.5; radius = 5; selection = "d"; };
    };
    class PlateInfos { name = "plate"; color[] = {0, 0, 0, 1}; };
  };
};)";

class EntityLightConfigTest : public entities_test::EntityTest {
 protected:
  EntityLightConfigTest() {
    entities_test::ParseConfig(config_, kConfig);
    std::string error;
    model_ = model_builder::BuildModel(kLampModel, "lamp.p3d", error);
    // A failed build leaves model_ null, and a check in a constructor cannot end the test. This is
    // why the tests assert model_ themselves before they call Loaded() or Built(), which
    // dereference it.
    EXPECT_TRUE(model_) << error;
    entry_ = config_.FindEntry("CfgVehicles")->FindEntry("Lamp");
    type_ = Ref<EntityAIType>(new EntityAIType(entry_));
    type_->Load(entry_, nullptr);
  }
  ~EntityLightConfigTest() override {
    // The type is let go before the bank's cache is released and while the configuration it was
    // loaded from still exists.
    type_.Free();
    GVehicleTypeBank().ReleaseCache();
  }
  EntityLightConfig Loaded() { return LoadEntityLightConfig(*type_, *model_, *entry_, 100.0f); }
  // The builder centres the model: where a point written at `at` lies.
  Vector3 Built(const Vector3& at) {
    // Centring moves all points by the same offset, which is read off the lamp: where it lies now
    // minus the (1, 2, 3) it was written at. If the lamp came out at (0, 0, 0), the flare written
    // at (0, 1, 0) would be expected at (-1, -1, -3).
    return at + model_->NamedPoint(model_->memoryLevel, "lamp", nullptr) - Vector3(1.0f, 2.0f, 3.0f);
  }

  // Declared first and so destroyed last, after the entry and the type that were taken from it.
  ParamFile config_;
  ParamEntryPtr entry_;
  Ref<LODShape> model_;
  Ref<EntityAIType> type_;
};

// The checks do not stop at a failure, so a wrong colour reports each channel that is off.
void ExpectColor(const Color& color, float r, float g, float b, float a, const char* what) {
  EXPECT_FLOAT_EQ(color.r, r) << what;
  EXPECT_FLOAT_EQ(color.g, g) << what;
  EXPECT_FLOAT_EQ(color.b, b) << what;
  EXPECT_FLOAT_EQ(color.a, a) << what;
}

TEST_F(EntityLightConfigTest, AggregatedReflectorsShareAGroupAndTheRestStandAloneAfterThem) {
  ASSERT_TRUE(model_);
  const EntityLightConfig config = Loaded();
  // {L, R} from the aggregate; "Nobody" names no reflector and adds no
  // group; T alone after them.
  ASSERT_EQ(config.reflectorGroups.size(), 2u);
  ASSERT_EQ(config.reflectorGroups[0].size(), 2u);
  EXPECT_EQ(config.reflectorGroups[0][0].selectionName, InternedString("l"));
  EXPECT_EQ(config.reflectorGroups[0][1].selectionName, InternedString("r"));
  ASSERT_EQ(config.reflectorGroups[1].size(), 1u);
  EXPECT_EQ(config.reflectorGroups[1][0].selectionName, InternedString("t"));
  EXPECT_EQ(config.pointLights.size(), 2u);
  // Two reflector groups plus two point lights: a point light counts as a group of its own.
  EXPECT_EQ(config.GroupCount(), 4);
}

TEST_F(EntityLightConfigTest, TheBrightnessScalesEveryChannelAndTheReflectorsConeIsReadWithItsLimits) {
  ASSERT_TRUE(model_);
  const EntityLightConfig config = Loaded();
  const ReflectorInfo& left = config.reflectorGroups[0][0];
  const ReflectorInfo& right = config.reflectorGroups[0][1];
  // The configured {1, 0.5, 0, 1} times 2. Results are not clamped to 1.
  ExpectColor(left.color, 2.0f, 1.0f, 0.0f, 2.0f, "brightness 2 doubles alpha too");
  // R gives no brightness either, so its colour passes through unscaled.
  ExpectColor(right.color, 1.0f, 1.0f, 1.0f, 1.0f, "three channels are opaque");
  ExpectColor(left.ambient, 0.0f, 0.0f, 0.0f, 0.0f, "no ambient whatever the brightness");
  ExpectColor(config.pointLights[1].ambient, 0.5f, 0.5f, 0.5f, 0.5f, "ambient times the brightness");
  EXPECT_FLOAT_EQ(left.angleInnerRatio, 1.0f) << "clamped to 1";
  EXPECT_FLOAT_EQ(left.angle, 36.0f) << "the default";
  EXPECT_FLOAT_EQ(right.angle, 60.0f);
  // R sets no inner ratio, so this is the default, whereas L's configured 1.5 was cut down to 1.
  EXPECT_FLOAT_EQ(right.angleInnerRatio, 0.25f);
  // The period {0.5, 1.5} adds up to a cycle of 2, which gives a frequency of 1 / 2 = 0.5 and a
  // duty of 0.5 / 2 = 0.25.
  EXPECT_FLOAT_EQ(config.pointLights[0].frequency, 0.5f);
  EXPECT_FLOAT_EQ(config.pointLights[0].duty, 0.25f);
}

TEST_F(EntityLightConfigTest, ALightLiesOnItsMemoryPointsAndAReflectorPointsFromItsPositionToItsDirection) {
  ASSERT_TRUE(model_);
  const EntityLightConfig config = Loaded();
  const ReflectorInfo& left = config.reflectorGroups[0][0];
  // The index tells whether the memory point was found: 0 or more when it was, -1 when it was not.
  EXPECT_GE(left.positionPoint, 0);
  EXPECT_EQ(left.position, Built(Vector3(1.0f, 2.0f, 3.0f)));
  // The difference is (0, 0, 2), of length 2. Centring shifts both points alike and cancels out,
  // so Built is not needed here.
  EXPECT_EQ(left.direction, Vector3(0.0f, 0.0f, 1.0f)) << "(1, 2, 5) - (1, 2, 3), normalised";
  // Without a position point, or without its direction point, the
  // reflector looks straight ahead.
  const ReflectorInfo& right = config.reflectorGroups[0][1];
  EXPECT_EQ(right.positionPoint, -1);
  EXPECT_EQ(right.position, Vector3());
  EXPECT_EQ(right.direction, Vector3(0.0f, 0.0f, 1.0f));
  // T does have a position point, yet it falls back to the same direction as R, which has neither
  // point.
  EXPECT_EQ(config.reflectorGroups[1][0].directionPoint, -1);
  EXPECT_EQ(config.reflectorGroups[1][0].direction, Vector3(0.0f, 0.0f, 1.0f));
  const PointLightInfo& glow = config.pointLights[0];
  EXPECT_EQ(glow.position, Built(Vector3(1.0f, 2.0f, 3.0f)));
  EXPECT_GE(glow.flarePoint, 0);
  // The flare is a separate point from the lamp, so this also checks that flarePos is not simply
  // copied from the position.
  EXPECT_EQ(glow.flarePos, Built(Vector3(0.0f, 1.0f, 0.0f)));
}

TEST_F(EntityLightConfigTest, APlatesFacesAreTheCentreNormalAndSizeOfEachPolygonOfItsSelection) {
  const Vector3 square[] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  const PlateFace face = PlateInfos::FaceOf(square);
  EXPECT_EQ(face.centre, Vector3(0.5f, 0.5f, 0.0f));
  // The first two edges are (0, 1, 0) and (-1, 0, 0), whose cross product is (0, 0, 1). The
  // plate's normal is the opposite one, so the order of the vertices decides which way a face
  // looks.
  EXPECT_EQ(face.normal, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(face.size, 0.8f);

  ASSERT_TRUE(model_);
  PlateInfos plates;
  plates.LoadFromType(model_.Get(), entry_, "PlateInfos");
  EXPECT_EQ(plates.Name(), RString("plate"));
  // The configuration's "fontPlate"; English configures no other font.
  EXPECT_EQ(plates.Font().name, RString("PlateFont"));
  EXPECT_FLOAT_EQ(plates.PlateColor().a, 1.0f);
  EXPECT_TRUE(plates.Faces(0).empty()) << "nothing before the level is initialised";
  plates.InitLevel(*model_, 0);
  // Only the selection's two polygons, in order; the third face is not on
  // the plate.
  ASSERT_EQ(plates.Faces(0).size(), 2u);
  // The model's first face is the same square merely shifted by the centring, so normal and size
  // must match those of FaceOf above.
  EXPECT_EQ(plates.Faces(0)[0].normal, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(plates.Faces(0)[0].size, 0.8f);
  // The mean of the triangle's corners (0, 0, 2), (0, 1, 2) and (0, 1, 3) is (0, 2/3, 7/3).
  const Vector3 centre = Built(Vector3(0.0f, 2.0f / 3.0f, 7.0f / 3.0f));
  // Thirds have no exact float value, so the centres are compared by distance and not for
  // equality.
  EXPECT_NEAR((plates.Faces(0)[1].centre - centre).Size(), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(plates.Faces(0)[1].normal.Size(), 1.0f);
  // The memory level has no plate selection, and a level outside the
  // model has no faces.
  plates.InitLevel(*model_, 1);
  EXPECT_TRUE(plates.Faces(1).empty());
  // Level 7 was never initialised and does not exist in the model; asking for it must give an
  // empty list, not an access out of range.
  EXPECT_TRUE(plates.Faces(7).empty());
  // Faces belong to an initialised level: after this call level 0 reads as empty again, as it did
  // before InitLevel.
  plates.DeinitLevel(0);
  EXPECT_TRUE(plates.Faces(0).empty());
}

}  // namespace
}  // namespace entity_light_config_test
