// A lit object's flares: each light of a group placed by the object's
// transform, its quad across the beam (the size and 0.8 of it) a hair
// behind the lamp, handed to the engine with the group's values only while
// the camera is near enough for its size; the configuration's groups give
// a flare per reflector along its beam and one per point light.

#include "entities/lights/light_flares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entities/lights/entity_light_config.h"
#include "tests/support/fixed_answer_engine.h"

namespace {

class FlareRecordingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  void DrawFlare(const EngineFlare& flare) override {
    flares.push_back(flare);
    textures.emplace_back(flare.texture);
  }
  std::vector<EngineFlare> flares;
  std::vector<std::string> textures;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// An object turned a quarter about the vertical (its z axis along world x)
// standing at (100, 0, 50).
Matrix4 TurnedObject() {
  Matrix4 transform;
  transform.SetIdentity();
  transform.orientation.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  transform.position = Vector3(100.0f, 0.0f, 50.0f);
  return transform;
}

TEST(LightFlaresTest, AFlareFacesAlongTheTurnedBeamBehindTheLampWithTheGroupsValues) {
  LightFlares flares;
  LightFlareGroup group;
  group.flares.push_back({Vector3(0.5f, 1.0f, 2.0f), Vector3(0.0f, 0.0f, 1.0f), 0.5f});
  group.values[0] = 0.8f;
  group.values[1] = 0.1f;
  flares.AddGroup(group);
  FlareRecordingEngine engine;
  ASSERT_EQ(flares.Draw(0, TurnedObject(), Vector3(110.0f, 1.0f, 50.0f), "flare.paa", 0.3f, engine), 1);
  const EngineFlare& drawn = engine.flares.at(0);
  // The lamp at model (0.5, 1, 2) lies 2 m ahead along world x; the beam
  // runs along world x, so the flare sits 0.01 m back towards the object.
  const Vector3 lamp = TurnedObject().TransformPoint(Vector3(0.5f, 1.0f, 2.0f));
  EXPECT_NEAR(lamp.x, 102.0f, 1e-5f);
  ExpectNear(drawn.centre, Vector3(101.99f, 1.0f, lamp.z), "centre");
  const Vector3 beam(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(drawn.axisU.Dot(beam), 0.0f, 1e-5f);
  EXPECT_NEAR(drawn.axisV.Dot(beam), 0.0f, 1e-5f);
  EXPECT_NEAR(drawn.axisU.Dot(drawn.axisV), 0.0f, 1e-5f);
  EXPECT_NEAR(drawn.axisU.Size(), 0.5f, 1e-5f);
  EXPECT_NEAR(drawn.axisV.Size(), 0.4f, 1e-5f);
  EXPECT_EQ(engine.textures.at(0), "flare.paa");
  EXPECT_EQ(drawn.groupValues[0], 0.8f);
  EXPECT_EQ(drawn.groupValues[1], 0.1f);
  EXPECT_EQ(drawn.callerValue, 0.3f);
  EXPECT_EQ(drawn.fixed[0], 1.0f);
  EXPECT_EQ(drawn.fixed[1], 1000000.0f);
  EXPECT_EQ(drawn.fixed[2], 0.0f);
  EXPECT_EQ(drawn.fixed[3], 0.0f);
}

TEST(LightFlaresTest, AFlareIsSeenOnlyWithinItsSizesDistance) {
  struct Case {
    const char* name;
    float size;
    float cameraDistance;
    int drawn;
  };
  const Case cases[] = {
      {"a 1 m flare 999 m away", 1.0f, 999.0f, 1},
      {"a 1 m flare 1001 m away", 1.0f, 1001.0f, 0},
      {"a 2 m flare 1500 m away", 2.0f, 1500.0f, 1},
      {"a 0.1 m flare 150 m away", 0.1f, 150.0f, 0},
  };
  for (const Case& c : cases) {
    LightFlares flares;
    LightFlareGroup group;
    group.flares.push_back({Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), c.size});
    flares.AddGroup(group);
    FlareRecordingEngine engine;
    Matrix4 placed;
    placed.SetIdentity();
    EXPECT_EQ(flares.Draw(0, placed, Vector3(0.0f, 0.0f, c.cameraDistance), "f", 0.0f, engine), c.drawn) << c.name;
    EXPECT_EQ(static_cast<int>(engine.flares.size()), c.drawn) << c.name;
  }
  LightFlares none;
  FlareRecordingEngine engine;
  EXPECT_EQ(none.Draw(0, TurnedObject(), Vector3(), "f", 0.0f, engine), 0) << "a group out of range";
}

TEST(LightFlaresTest, TheConfigurationGivesAFlarePerReflectorAlongItsBeamThenOnePerPointLight) {
  EntityLightConfig config;
  ReflectorInfo left;
  left.position = Vector3(-0.6f, 0.5f, 2.0f);
  left.flarePos = Vector3(-0.6f, 0.55f, 2.1f);
  left.flarePoint = 7;
  left.direction = Vector3(0.0f, -0.6f, 0.8f);
  left.size = 0.4f;
  left.angle = 120.0f;
  left.flareAngleBias = 0.25f;
  ReflectorInfo right = left;
  right.position = Vector3(0.6f, 0.5f, 2.0f);
  right.flarePoint = -1;
  config.reflectorGroups.push_back({left, right});
  PointLightInfo lamp;
  lamp.position = Vector3(0.0f, 1.5f, 0.0f);
  lamp.size = 0.2f;
  config.pointLights.push_back(lamp);

  const LightFlares flares = LightFlares::FromLightConfig(config);
  ASSERT_EQ(flares.GroupCount(), config.GroupCount());
  FlareRecordingEngine engine;
  Matrix4 placed;
  placed.SetIdentity();
  ASSERT_EQ(flares.Draw(0, placed, Vector3(0.0f, 0.0f, 10.0f), "f", 0.0f, engine), 2);
  // The left lamp's flare point, the right lamp's position point.
  ExpectNear(engine.flares[0].centre, left.flarePos - left.direction * 0.01f, "left");
  ExpectNear(engine.flares[1].centre, right.position - right.direction * 0.01f, "right");
  EXPECT_NEAR(engine.flares[0].axisU.Size(), 0.4f, 1e-5f);
  EXPECT_NEAR(engine.flares[0].groupValues[0], 0.5f, 1e-5f) << "cos of half of 120 degrees";
  EXPECT_EQ(engine.flares[0].groupValues[1], 0.25f);
  ASSERT_EQ(flares.Draw(1, placed, Vector3(0.0f, 0.0f, 10.0f), "f", 0.0f, engine), 1);
  EXPECT_NEAR(engine.flares[2].centre.y, 1.5f, 1e-5f);
  EXPECT_EQ(engine.flares[2].groupValues[0], -1.0f) << "seen from every side";
}

}  // namespace
