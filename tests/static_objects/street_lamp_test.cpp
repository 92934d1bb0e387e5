/*
 * Builds street lamps from a small model and a config text, then checks when they shine, where
 * their light hangs and how their state is saved. The fixture installs a clock, a scene and a type
 * bank, and every lamp goes through the static object factory. Tests set the time of day, damage,
 * position or state, and the lamp is evaluated again by Simulate, SwitchLight, SetLightState or
 * loading. The results are read from two places: PilotLight, the decision to shine, and Light, the
 * object in the scene. The two can differ, as they do for a lamp switched on near the origin.
 */
#include "static_objects/street_lamp.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/animation_links.h"
#include "entities/entity_creation.h"
#include "entities/lights/scene_lights.h"
#include "landscape/plain_static_object.h"
#include "static_objects/static_object_creation.h"
#include "static_objects/street_lamp_type.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/type_model_fixtures.h"

namespace street_lamp_test {
namespace {

// A lamp post: the bulb's hit-points selection and the memory point
// "light" at the top of the post, 0.5 m in front of it.
constexpr const char* kLampModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 5, 0.2]}]},
  {"resolution": "hitpoints", "points": {"bulb": [[0, 4.8, 0.5]]}},
  {"resolution": "geometry", "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 5, 0.2], "selection": "component01"}],
   "properties": {"class": "streetlamp"}},
  {"resolution": "memory", "points": {"light": [0, 4.8, 0.5]}}]})";

// The classes differ on purpose. Land_street_lamp has every key the tests read back, Land_lamp_dim
// has no HitPoints and a diffuse colour of two numbers, and Land_lamp_other has a simulation that
// is not the lamp's.
const char* const kLampConfig =
    "class CfgNonAIVehicles {"
    " class Land_street_lamp { scope = 2; simulation = \"streetlamp\"; model = \"w\\street_lamp\"; armor = 20;"
    "   radius = 30; colorDiffuse[] = {1, 0.8, 0.6}; colorAmbient[] = {0.1, 0.08, 0.06, 0.5};"
    "   class HitPoints { class HitBulb { armor = 0.1; material = -1; name = \"bulb\"; passThrough = 0; }; }; };"
    " class Land_lamp_dim { scope = 2; simulation = \"streetlamp\"; model = \"w\\lamp_dim\"; armor = 20;"
    "   colorDiffuse[] = {1, 1}; };"
    " class Land_lamp_other { scope = 2; simulation = \"mark\"; model = \"w\\lamp_other\"; }; };";

// The game clock at a chosen time of day.
class FixedClock final : public AnimationClock {
 public:
  float TimeOfDay() const override { return timeOfDay; }
  // Midday by default, so an AUTO lamp is dark unless a test moves the clock.
  float timeOfDay = 0.5f;
};

// Scene lights that keep what they were given.
class KeptSceneLights final : public SceneLights {
 public:
  // Nothing here removes a light. The tests count Alive(), which drops to 0 once the lamp has let
  // its light go.
  void AddLight(Light& light) override { lights.Add(light); }
  void AddLightSecondary(Light& light) override { secondary.Add(light); }
  SceneLightList lights;
  SceneLightList secondary;
};

// Moves without turning, so a point of the model lies in the world at the position plus the point.
Matrix4 PlacedAt(const Vector3& position) {
  Matrix4 m = kIdentityMatrix4;
  m.position = position;
  return m;
}

// Owns the clock, the scene and the lamps of one test. Clock, scene lights and type bank are
// reached through globals, so the constructor and destructor have to mirror each other.
class StreetLampTest : public entities_test::TypeModelTest {
 protected:
  // The config must be parsed and handed to the bank before CacheConfigClasses reads classes from
  // it, and the class caches are emptied so that no lookup from an earlier test survives. The
  // recorder is cleared last, so a report made during set-up cannot satisfy a later Reported().
  StreetLampTest() {
    InstallAnimationClock(&clock_);
    previousScene_ = InstallSceneLights(&scene_);
    InstallStaticObjectCreation();
    ClearStaticObjectClassCaches();
    UseConfig(kLampConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
    recorder_.Clear();
  }
  // The lamps go first, while the clock, scene and types they were made with are still installed.
  // The globals are then reset, because clock_, scene_ and config_ do not outlive the fixture.
  ~StreetLampTest() override {
    made_.clear();
    ClearStaticObjectClassCaches();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    InstallSceneLights(previousScene_);
    InstallAnimationClock(nullptr);
  }

  // A lamp of the model placed at the position (a landscape's lamps stand
  // far from the origin).
  Object* Place(const char* model, const Vector3& position = Vector3(500, 10, 400)) {
    // The model's "class" property is "streetlamp" for every name entered here, so what gets made
    // depends on the config class found for the model name. 91 is the object id that the factory
    // test reads back.
    made_.push_back(CreateStaticObjectOfClass(EnterModel(model, kLampModel), 3, 91));
    made_.back()->SetTransform(PlacedAt(position));
    return made_.back().Get();
  }
  // made_ holds the reference that keeps the lamp alive, so the returned reference stays good
  // while further lamps are added.
  StreetLamp& Lamp(const Vector3& position = Vector3(500, 10, 400)) {
    auto* const lamp = dynamic_cast<StreetLamp*>(Place("w\\street_lamp", position));
    EXPECT_NE(lamp, nullptr);
    return *lamp;
  }

  FixedClock clock_;
  KeptSceneLights scene_;
  SceneLights* previousScene_ = nullptr;
  std::vector<Ref<Object>> made_;
};

TEST_F(StreetLampTest, TheFactoryMakesALampOfItsTypeOrAPlainObject) {
  StreetLamp& lamp = Lamp();
  const auto* const type = dynamic_cast<const StreetLampType*>(lamp.GetEntityType());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Radius(), 30.0f);
  EXPECT_EQ(type->DiffuseColor(), Color(1, 0.8f, 0.6f, 1));
  EXPECT_EQ(type->AmbientColor(), Color(0.1f, 0.08f, 0.06f, 0.5f));
  // An index of 0 or above means that HitBulb was found; a type without it holds -1.
  EXPECT_GE(type->BulbHitPoint(), 0);
  EXPECT_EQ(lamp.GetObjectIdValue(), 91);
  EXPECT_EQ(lamp.SimulationPrecision(), StreetLamp::kSimulationPeriod);
  EXPECT_EQ(lamp.GetObjectKind(), ObjectKind::Primary);
  EXPECT_EQ(lamp.GetDestructType(), DestructType::Tree);
  EXPECT_NE(lamp.ObjectFlags() & Object::kRefreshesGridCell, 0);
  EXPECT_EQ(lamp.GetLightState(), LightState::kAuto);

  // No class for the model, and a class of another simulation.
  EXPECT_NE(dynamic_cast<PlainStaticObject*>(Place("w\\lamp_none")), nullptr);
  EXPECT_TRUE(Reported("w\\lamp_none.p3d: streetlamp, config class missing"));
  // A config class exists for this model, but its simulation is "mark" while the model asks for a
  // street lamp, so the factory falls back to the plain object.
  EXPECT_NE(dynamic_cast<PlainStaticObject*>(Place("w\\lamp_other")), nullptr);
}

// AUTO shines before 0.3 and after 0.7 of the day, and the light exists
// only while the lamp shines.
TEST_F(StreetLampTest, AutoShinesOnlyAtNight) {
  struct Case {
    float timeOfDay;
    bool lit;
  };
  // Both bounds belong to the day: exactly 0.3 and exactly 0.7 are dark. One lamp goes through all
  // the cases, so its light is also dropped and made again on the way to 0.0.
  const Case cases[] = {{0.25f, true}, {0.75f, true}, {0.3f, false}, {0.7f, false}, {0.5f, false}, {0.0f, true}};
  StreetLamp& lamp = Lamp();
  for (const Case& c : cases) {
    clock_.timeOfDay = c.timeOfDay;
    lamp.Simulate(StreetLamp::kSimulationPeriod, 0);
    EXPECT_EQ(lamp.PilotLight(), c.lit) << c.timeOfDay;
    EXPECT_EQ(lamp.Light() != nullptr, c.lit) << c.timeOfDay;
    // A shining lamp enters its light in both lists, once in each.
    EXPECT_EQ(scene_.lights.Alive().size(), c.lit ? 1u : 0u) << c.timeOfDay;
    EXPECT_EQ(scene_.secondary.Alive().size(), c.lit ? 1u : 0u) << c.timeOfDay;
  }
}

TEST_F(StreetLampTest, TheLightHangsAtTheMemoryPointShiningDown) {
  // Night is set before the lamp is placed. Nothing calls Simulate here, so the light has to be
  // there without a step.
  clock_.timeOfDay = 0.9f;
  StreetLamp& lamp = Lamp(Vector3(500, 10, 400));
  LightReflector* const light = lamp.Light();
  ASSERT_NE(light, nullptr);
  // The model is centred on its box: the point is taken as the model has it.
  const Vector3 point = lamp.GetShape()->MemoryPoint("light", nullptr);
  EXPECT_EQ(lamp.LightPoint(), point);
  // The post is 5 m high and centred at 2.5, so the point at 4.8 ends up near 2.3 above the
  // model's origin. The check would fail if the point were missing and read as zero.
  EXPECT_GT(point.y, 1.0f);
  const Vector3 at = light->Frame().Position();
  EXPECT_NEAR(at.x, 500.0f + point.x, 1e-4f);
  EXPECT_NEAR(at.y, 10.0f + point.y, 1e-4f);
  EXPECT_NEAR(at.z, 400.0f + point.z, 1e-4f);
  EXPECT_NEAR(light->Frame().Orientation().Direction().y, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(light->Cone().angle, 150.0f);
  EXPECT_FLOAT_EQ(light->Cone().innerFraction, 0.5f);
  EXPECT_FALSE(light->DrawsCone());
  // The light's own radius is 50, although the class's radius key reads 30: the key does not set
  // this value.
  EXPECT_EQ(light->Radius(), 50.0f);
  EXPECT_EQ(light->Diffuse(), Color(1, 0.8f, 0.6f, 1));
  // A lit lamp that moves keeps its light where it was made.
  lamp.SetTransform(PlacedAt(Vector3(600, 10, 400)));
  // The same pointer and an unchanged x of 500 show that a move neither makes the light anew nor
  // carries it along.
  EXPECT_EQ(lamp.Light(), light);
  EXPECT_NEAR(light->Frame().Position().x, 500.0f, 1e-4f);
}

// ON is dark once the lamp is damaged by 0.3 or its bulb is broken.
TEST_F(StreetLampTest, DamageOrABrokenBulbDarkensTheLamp) {
  struct Case {
    float total;
    float bulb;
    bool lit;
  };
  // Total damage of exactly 0.3 is already dark, while a bulb at 0.85 still shines and one at 0.9
  // does not. The clock stands at midday, so a lit case owes its light to ON alone.
  const Case cases[] = {{0.0f, 0.0f, true}, {0.29f, 0.0f, true}, {0.3f, 0.0f, false},
                        {0.0f, 0.9f, false}, {0.0f, 0.85f, true}};
  for (const Case& c : cases) {
    StreetLamp& lamp = Lamp();
    const int32_t bulb = static_cast<const StreetLampType*>(lamp.GetEntityType())->BulbHitPoint();
    // The damage goes in before the switch, because SwitchLight is what evaluates the lamp here;
    // no step follows.
    lamp.SetDamageRaw(c.total);
    lamp.SetHitValueRaw(bulb, c.bulb);
    lamp.SwitchLight(LightState::kOn);
    EXPECT_EQ(lamp.PilotLight(), c.lit) << c.total << " " << c.bulb;
    EXPECT_EQ(lamp.Light() != nullptr, c.lit) << c.total << " " << c.bulb;
  }
}

TEST_F(StreetLampTest, ALampWithoutABulbHitPointRestsOnItsTotalDamage) {
  auto* const lamp = dynamic_cast<StreetLamp*>(Place("w\\lamp_dim"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(Reported("class HitPoints::HitBulb not found in Land_lamp_dim"));
  const auto* const type = static_cast<const StreetLampType*>(lamp->GetEntityType());
  EXPECT_EQ(type->BulbHitPoint(), -1);
  // A colour of two numbers reads white.
  EXPECT_EQ(type->DiffuseColor(), Color(1, 1, 1, 1));
  lamp->SwitchLight(LightState::kOn);
  EXPECT_TRUE(lamp->PilotLight());
  lamp->SetDamageRaw(0.3f);
  // Switching to the state the lamp already has still evaluates it again, which is how the new
  // damage takes effect.
  lamp->SwitchLight(LightState::kOn);
  EXPECT_FALSE(lamp->PilotLight());
}

TEST_F(StreetLampTest, SwitchingALampNearTheOriginChangesTheStateButNotTheLight) {
  clock_.timeOfDay = 0.5f;
  // This lamp stands 5 m from the origin, which is taken as not being in the landscape.
  StreetLamp& lamp = Lamp(Vector3(3, 0, 4));
  ASSERT_EQ(lamp.Light(), nullptr);
  lamp.SwitchLight(LightState::kOn);
  EXPECT_EQ(lamp.GetLightState(), LightState::kOn);
  // The state and the decision to shine both change, but no light is made for a lamp reported as
  // outside the landscape.
  EXPECT_TRUE(lamp.PilotLight());
  EXPECT_EQ(lamp.Light(), nullptr);
  EXPECT_TRUE(Reported("Switched lamp not in landscape"));

  StreetLamp& far = Lamp();
  // Drops the report caused by the first lamp, so the last check speaks only for the far one.
  recorder_.Clear();
  far.SwitchLight(LightState::kOn);
  EXPECT_NE(far.Light(), nullptr);
  far.SwitchLight(LightState::kOff);
  EXPECT_EQ(far.Light(), nullptr);
  EXPECT_FALSE(Reported("Switched lamp not in landscape"));
}

TEST_F(StreetLampTest, AnUnknownStateIsReportedAndTakenAsAuto) {
  clock_.timeOfDay = 0.9f;
  StreetLamp& lamp = Lamp();
  // 7 is none of the three states. It is night, so a lamp taken as AUTO shines, where one taken as
  // OFF would be dark.
  lamp.SetLightState(static_cast<LightState>(7));
  EXPECT_TRUE(Reported("Light state"));
  EXPECT_TRUE(lamp.PilotLight());
}

TEST_F(StreetLampTest, TheStateIsSavedByNameAndAutoIsNotWritten) {
  clock_.timeOfDay = 0.9f;
  struct Case {
    LightState state;
    const char* written;  // null: no "lightState"
    bool lit;
  };
  // AUTO has no entry in the saved class, and it shines here because the clock reads 0.9.
  const Case cases[] = {{LightState::kOff, "OFF", false}, {LightState::kOn, "ON", true},
                        {LightState::kAuto, nullptr, true}};
  for (const Case& c : cases) {
    StreetLamp& saved = Lamp();
    saved.SwitchLight(c.state);
    ParamArchiveSave archive(1);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    const ParamEntryPtr written = root.FindEntry("lightState");
    if (c.written == nullptr) {
      EXPECT_FALSE(written);
    } else {
      ASSERT_TRUE(written);
      EXPECT_STREQ(written->GetValueString().CStr(), c.written);
    }
    StreetLamp& loaded = Lamp();
    // The loading lamp starts in a state other than the saved one, so a load that changed nothing
    // would be noticed. For AUTO it starts OFF, which shows that a missing "lightState" resets the
    // state instead of leaving it.
    loaded.SwitchLight(c.state == LightState::kOff ? LightState::kOn : LightState::kOff);
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
    EXPECT_EQ(loaded.GetLightState(), c.state);
    EXPECT_EQ(loaded.PilotLight(), c.lit);
    // The light follows the loaded state at once.
    EXPECT_EQ(loaded.Light() != nullptr, c.lit);
  }
}

TEST_F(StreetLampTest, TheStateNamesAreTheScriptsModeNames) {
  const EnumName* const names = LightStateNames();
  EXPECT_STREQ(names[0].name.CStr(), "OFF");
  EXPECT_STREQ(names[1].name.CStr(), "ON");
  EXPECT_STREQ(names[2].name.CStr(), "AUTO");
  // An empty name follows the three states and closes the table.
  EXPECT_TRUE(names[3].name.IsEmpty());
}

}  // namespace
}  // namespace street_lamp_test
