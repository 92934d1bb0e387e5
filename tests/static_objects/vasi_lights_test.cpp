/*
 * Checks the approach lights twice: first the free functions that pick zone, colour and intensity
 * from plain numbers, then the object the factory builds from a config class and a model. The
 * fixture fills program-wide banks and caches with its own classes, so it clears them before and
 * after each test.
 */
#include "static_objects/vasi_lights.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "static_objects/static_object_creation.h"
#include "tests/entities/type_model_fixtures.h"

namespace vasi_lights_test {
namespace {

// Rise over run: at 1000 m out the slope is 50 m up. It equals vasiSlope in the config below, so
// Camera's heights also fit the created lights.
constexpr float kSlope = 0.05f;

// A camera `distance` in front of the lights (they look along -z), at the
// angle (degrees) off the approach line to the side and `above` metres
// above the glide slope.
Vector3 Camera(float distance, float sideDegrees, float above) {
  const float side = distance * std::tan(sideDegrees * 3.14159265f / 180.0f);
  return Vector3(side, kSlope * distance + above, -distance);
}

TEST(VASIViewZoneTest, WhiteAboveTheSlopeRedBelowNothingFromTheSideOrBehind) {
  struct Case {
    const char* name;
    Vector3 camera;
    VASIZone zone;
  };
  // The case within the lights' width stands 3 m aside at 10 m, about 17 degrees off the centre,
  // and must still see red. Its height of -0.5 is 1 m below the slope there.
  const Case cases[] = {
      {"on the line, above the slope", Camera(1000, 0, 10), VASIZone::kWhite},
      {"on the line, below the slope", Camera(1000, 0, -10), VASIZone::kRed},
      {"10 degrees off, above", Camera(1000, 10, 10), VASIZone::kWhite},
      {"20 degrees off", Camera(1000, 20, 10), VASIZone::kNone},
      {"20 degrees off, below", Camera(1000, 20, -10), VASIZone::kNone},
      {"behind the lights", Vector3(0, 50, 1000), VASIZone::kNone},
      {"level with the lights", Vector3(0, 50, 0), VASIZone::kNone},
      {"beside the lights, within their width", Vector3(3, -0.5f, -10), VASIZone::kRed},
  };
  for (const Case& c : cases) EXPECT_EQ(VASIViewZone(c.camera, kSlope, 4, 1), c.zone) << c.name;
}

TEST(VASIViewZoneTest, TheZoneGivesTheColourAndTheMainLightTheIntensity) {
  EXPECT_EQ(VASIZoneColor(VASIZone::kRed), Color(3.19086f, 0.0684f, 0.0684f, 1));
  EXPECT_EQ(VASIZoneColor(VASIZone::kWhite), Color(1, 1, 1, 1));
  struct Case {
    Color diffuse;
    Color ambient;
    float intensity;
  };
  const Case cases[] = {
      {Color(0, 0, 0, 1), Color(0, 0, 0, 1), 500.0f},
      {Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 1), 5000.0f},
      {Color(1e4f, 1e4f, 1e4f, 1), Color(1e4f, 1e4f, 1e4f, 1), 15000000.0f},
  };
  // Black light must still give 500, not zero. Near 15000000 neighbouring floats are 1 apart, so
  // the tolerance of 0.5 accepts only the exact value.
  for (const Case& c : cases) EXPECT_NEAR(VASIIntensity(c.diffuse, c.ambient), c.intensity, 0.5f);
}

constexpr const char* kLightsModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-4, 0, -0.5], "max": [4, 1, 0.5], "selection": "white"}]},
  {"resolution": "geometry", "boxes": [{"min": [-4, 0, -0.5], "max": [4, 1, 0.5], "selection": "component01"}],
   "properties": {"class": "house"}}]})";

// Land_vasi has no enabled entry, so the test that expects it enabled checks the default.
const char* const kLightsConfig =
    "class CfgVehicles {"
    " class Land_vasi { scope = 2; simulation = \"vasi\"; model = \"w\\vasi\"; vasiSlope = 0.05; destrType = 6;"
    "   selectionWhiteLight = \"white\"; selectionRedLight = \"red\"; selectionOffLight = \"off\"; };"
    " class Land_vasi_off { scope = 2; simulation = \"vasi\"; model = \"w\\vasi_off\"; vasiSlope = 0.05;"
    "   enabled = 0; }; };";

class VASILightsTest : public entities_test::TypeModelTest {
 protected:
  VASILightsTest() {
    InstallStaticObjectCreation();
    ClearStaticObjectClassCaches();
    UseConfig(kLightsConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
  }
  ~VASILightsTest() override {
    // The objects go while the bank still has their types; left to the member's own destruction,
    // they would go after the bank is cleared.
    made_.clear();
    ClearStaticObjectClassCaches();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }
  VASILights* Place(const char* model) {
    // made_ holds the reference, so the returned pointer outlives a second Place that grows the
    // vector. It is null when the factory made another kind of object.
    made_.push_back(CreateStaticObjectOfClass(EnterModel(model, kLightsModel), 3, 12));
    return dynamic_cast<VASILights*>(made_.back().Get());
  }
  std::vector<Ref<Object>> made_;
};

TEST_F(VASILightsTest, TheFactoryMakesLightsThatShowOnlyFromTheApproach) {
  VASILights* const lights = Place("w\\vasi");
  ASSERT_NE(lights, nullptr);
  const auto* const type = static_cast<const VASILightsType*>(lights->GetEntityType());
  EXPECT_FLOAT_EQ(type->Slope(), 0.05f);
  EXPECT_TRUE(type->Enabled());
  EXPECT_EQ(lights->GetObjectIdValue(), 12);
  EXPECT_EQ(lights->SimulationPrecision(), VASILights::kSimulationPeriod);
  // "destrType" 6 destroys as a building.
  EXPECT_EQ(lights->GetDestructType(), DestructType::Building);
  ASSERT_NE(lights->Light(), nullptr);

  const Color diffuse(1, 1, 1, 1);
  const Color ambient(0.5f, 0.5f, 0.5f, 1);
  EXPECT_TRUE(lights->PrepareLight(Camera(1000, 0, -10), diffuse, ambient, 2.0f));
  EXPECT_EQ(lights->Light()->SpriteColor(), VASIZoneColor(VASIZone::kRed));
  // The same light gives 5000 in the intensity test; the last argument of 2 halves it.
  EXPECT_NEAR(lights->LightIntensity(), 2500.0f, 0.5f);
  EXPECT_FALSE(lights->PrepareLight(Camera(1000, 20, 10), diffuse, ambient, 1.0f));

  VASILights* const off = Place("w\\vasi_off");
  ASSERT_NE(off, nullptr);
  // This camera is above the slope and on the line, so the refusal comes from enabled = 0.
  EXPECT_FALSE(off->PrepareLight(Camera(1000, 0, 10), diffuse, ambient, 1.0f));
}

}  // namespace
}  // namespace vasi_lights_test
