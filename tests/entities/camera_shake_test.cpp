// The camera shake, flash light and optics effect records.

#include "entities/camera_shake.h"

#include <gtest/gtest.h>

#include "tests/entities/entity_fixtures.h"
#include "tools/model_builder/model_builder.h"

namespace {

using entities_test::BankTest;

class CameraShakeTest : public BankTest {};

// Every key is optional: a missing one leaves zero and the record still counts as valid. Inherited
// keys are found, as the power of 2 from the base shows, and only an entry that is no class at all
// makes the record invalid.
TEST_F(CameraShakeTest, CameraShakeReadsWhatTheClassHas) {
  UseConfig(R"(
class Empty {};
class Base { power = 2; };
class Shake : Base { duration = 0.5; frequency = 20; distance = 30; minSpeed = 1; };
value = 3;
)");
  CameraShake empty;
  empty.Load(config_.FindEntry("Empty"));
  EXPECT_TRUE(empty.valid);
  EXPECT_FLOAT_EQ(empty.power + empty.duration + empty.frequency + empty.distance + empty.minSpeed, 0.0f);
  CameraShake shake;
  shake.Load(config_.FindEntry("Shake"));
  EXPECT_TRUE(shake.valid);
  EXPECT_FLOAT_EQ(shake.power, 2.0f) << "through the base class";
  EXPECT_FLOAT_EQ(shake.duration, 0.5f);
  EXPECT_FLOAT_EQ(shake.frequency, 20.0f);
  EXPECT_FLOAT_EQ(shake.distance, 30.0f);
  EXPECT_FLOAT_EQ(shake.minSpeed, 1.0f);
  CameraShake notClass;
  notClass.Load(config_.FindEntry("value"));
  EXPECT_FALSE(notClass.valid);
}

// The check counts the members written in the class itself. "Inherited" can reach all eight
// through its base and still fails, while "Eight" loads with an unrelated member in place of the
// radius, so the count decides and not the names.
TEST_F(CameraShakeTest, FlashLightNeedsExactlyItsEightMembers) {
  UseConfig(R"(
class Light { color[] = {1, 0, 0}; ambient[] = {1, 0}; position = "flash"; direction = "flash dir";
  angle = 30; angleInnerRatio = 0.5; scale[] = {1, 2, 3}; radius = 20; };
class Seven { color[] = {1, 0, 0}; ambient[] = {1, 0}; position = "flash"; direction = "flash dir";
  angle = 30; angleInnerRatio = 0.5; scale[] = {1, 2, 3}; };
class Nine : Light { extra = 1; };
class Inherited : Light {};
class Eight { color[] = {0.5, 0.5, 0.5, 0.5}; ambient = "white"; position = "a"; direction = "b";
  angle = 1; angleInnerRatio = 1; scale[] = {1, 2}; other = 1; };
)");
  struct Case {
    const char* className;
    bool loads;
  };
  for (const Case& c : {Case{"Light", true}, Case{"Seven", false}, Case{"Nine", false}, Case{"Inherited", false},
                        Case{"Eight", true}}) {
    FlashLigthInfo light;
    // The radius is set to a value that no class here holds, so a failed load that wrote anything
    // to it would show.
    light.radius = -5.0f;
    EXPECT_EQ(light.Load(config_.FindEntry(c.className)), c.loads) << c.className;
    if (!c.loads) {
      EXPECT_FLOAT_EQ(light.radius, -5.0f) << c.className << ": untouched";
    }
  }
  // The three-number colour gets an alpha of 1, while the ambient array is too short and falls
  // back to the default colour.
  FlashLigthInfo light;
  ASSERT_TRUE(light.Load(config_.FindEntry("Light")));
  EXPECT_EQ(light.color, (ConfigColor{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(light.ambient, ConfigColor{}) << "a two-number colour is white";
  EXPECT_STREQ(light.positionName.CStr(), "flash");
  EXPECT_EQ(light.scale, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(light.radius, 20.0f);
  FlashLigthInfo eight;
  ASSERT_TRUE(eight.Load(config_.FindEntry("Eight")));
  EXPECT_EQ(eight.color, (ConfigColor{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(eight.scale, Vector3(0.0f, 0.0f, 0.0f)) << "a two-number vector is zero";
  EXPECT_TRUE(Logged("radius")) << "the missing required key is reported";
  // Without a model the named points cannot be looked up, and the direction stays zero although
  // the class did name one.
  light.InitShape(nullptr);
  EXPECT_EQ(light.direction, Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraShakeTest, FlashLightPointsFromTheWeaponModel) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(R"({"levels": [
    {"resolution": 1, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
    {"resolution": "memory", "points": {"flash": [0, 0, 1], "flash dir": [0, 0, -1], "same": [0, 0, 1]}}]})",
                                                        "weapons\\torch.p3d", error);
  ASSERT_TRUE(model) << error;
  struct Case {
    const char* position;
    const char* direction;
    Vector3 wantPosition;
    Vector3 wantDirection;
  };
  // The beam runs from the direction point to the position point, made unit length: (0, 0, 1)
  // minus (0, 0, -1) is (0, 0, 2), so (0, 0, 1). Equal points give zero and no division by a zero
  // length. A point the model lacks reads as the origin, which in the last row gives (0, 0, -1).
  const Case cases[] = {
      {"flash", "flash dir", Vector3(0, 0, 1), Vector3(0, 0, 1)},
      {"flash", "same", Vector3(0, 0, 1), Vector3(0, 0, 0)},
      {"missing", "flash", Vector3(0, 0, 0), Vector3(0, 0, -1)},
  };
  for (const Case& c : cases) {
    FlashLigthInfo light;
    light.positionName = c.position;
    light.directionName = c.direction;
    light.InitShape(model.Get());
    EXPECT_EQ(light.position, c.wantPosition) << c.position << " " << c.direction;
    EXPECT_NEAR(light.direction.x, c.wantDirection.x, 1e-3f) << c.direction;
    EXPECT_NEAR(light.direction.y, c.wantDirection.y, 1e-3f) << c.direction;
    EXPECT_NEAR(light.direction.z, c.wantDirection.z, 1e-3f) << c.direction;
  }
}

TEST_F(CameraShakeTest, OpticsEffectParams) {
  UseConfig(R"(
class Blur { type = "radialblur"; priority = 100; params[] = {0.01, 0.02, 0.3}; };
class Single { type = "colors"; priority = 5; params = 1; };
)");
  OpticsEffect blur;
  blur.Load(config_.FindEntry("Blur"));
  EXPECT_STREQ(blur.type.CStr(), "radialblur");
  EXPECT_EQ(blur.priority, 100);
  // The size is asserted before the third element is read, so a short array ends the test and is
  // not indexed past its end.
  ASSERT_EQ(blur.params.Size(), 3);
  EXPECT_FLOAT_EQ(blur.params[2], 0.3f);
  OpticsEffect single;
  single.Load(config_.FindEntry("Single"));
  // The class gives one number where an array is expected. It is not taken as a list of one; the
  // parameters stay empty.
  EXPECT_EQ(single.params.Size(), 0);
}

}  // namespace
