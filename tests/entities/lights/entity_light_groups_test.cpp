// An entity's configured lights: one group per reflector group and per
// point light, each driven by its own configuration entry; blinking by
// "period", breaking with the hit point, the aggregates and the switch.

#include "entities/lights/entity_light_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/lights/scene_lights.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_light_groups_test {

// Lamp has no light entries of its own: each test writes the lights it needs straight into the
// type's light configuration. Periods holds the forms a "period" can take, so the reader can be
// tested without an entity: a plain number, a pair, a zero and an array that is one value short.
constexpr const char* kConfig = R"(class CfgVehicles {
  class Lamp { scope = 2; simulation = "scripted"; model = ""; };
};
class Periods {
  class Number { period = 2; };
  class Pair { period[] = {0.5, 1.5}; };
  class Zero { period = 0; };
  class Short { period[] = {1}; };
};)";

// Keeps plain pointers in the order the lights arrive and owns none of them, so the lists may be
// read only while the entity lives. Tests count the entries to see which list a light went into.
class LitScene final : public SceneLights {
 public:
  // Asked while an entity creates its groups, so a test that wants no scene must clear the flag
  // before MakeLit().
  bool HasScene() const override { return present; }
  void AddLight(Light& light) override { main.push_back(&light); }
  void AddLightSecondary(Light& light) override { secondary.push_back(&light); }
  float NightFactor() const override { return 1.0f; }
  bool present = true;
  std::vector<Light*> main;
  std::vector<Light*> secondary;
};

class GroupsServerNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// The red channel serves as a label: a test finds out which entry drives a light by reading its
// diffuse red. The defaults give a steady light, since a frequency of -1 means no blinking, and a
// hit point of -1 ties it to none.
PointLightInfo Point(float red, float frequency = -1.0f, float duty = 0.5f, int32_t hitPoint = -1) {
  PointLightInfo info;
  info.color = Color(red, 0.0f, 0.0f, 1.0f);
  info.frequency = frequency;
  info.duty = duty;
  info.hitPoint = hitPoint;
  return info;
}

// Only green is set, so an aggregate's colour can be checked on one channel.
ReflectorInfo Reflector(float green, float radius) {
  ReflectorInfo info;
  info.color = Color(0.0f, green, 0.0f, 1.0f);
  info.radius = radius;
  return info;
}

// Looks at the switch flag alone, not at whether the light would shine in the present daylight. A
// null light counts as off, so a caller that needs the light to exist must check that separately.
bool On(const LightPositionedColored* light) { return light != nullptr && (light->Flags() & kLightOn) != 0; }

class EntityLightGroupsTest : public entities_test::EntityTest {
 protected:
  // The configuration is parsed before the Lamp entry is looked up in it. The network, the world
  // and the scene are installed as pointers to members of this fixture, which stay the owner.
  EntityLightGroupsTest() {
    entities_test::ParseConfig(config_, kConfig);
    InstallObjectNetwork(&network_);
    InstallObjectWorld(&objects_);
    InstallSceneLights(&scene_);
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Lamp");
    type_ = Ref<EntityAIType>(new EntityAIType(entry));
    type_->Load(entry, nullptr);
  }
  // The type is released before the bank's cache is. The installed pointers are cleared here
  // because the members they point to are destroyed as soon as this body ends.
  ~EntityLightGroupsTest() override {
    type_.Free();
    GVehicleTypeBank().ReleaseCache();
    InstallSceneLights(nullptr);
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
  }
  // The groups are built from the type's light configuration as it stands at this call, so fill
  // Config() first.
  Ref<EntityAI> MakeLit() {
    Ref<EntityAI> entity(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    entity->CreateLightGroups();
    return entity;
  }
  // Game time counts whole milliseconds and the cast drops any fraction, so the times used in
  // tests keep clear of the exact moment of a switch.
  void AtSeconds(float seconds) { world_.gameTime = Time(static_cast<int64_t>(seconds * 1000.0f)); }
  // This is the type's own configuration, not a copy: a change reaches every entity made from
  // type_ in the same test.
  EntityLightConfig& Config() { return type_->MutableLightConfig(); }

  GroupsServerNetwork network_;
  entities_test::OneObjectWorld objects_;
  LitScene scene_;
  ParamFile config_;
  Ref<EntityAIType> type_;
};

TEST_F(EntityLightGroupsTest, PeriodGivesTheBlinkFrequencyAndDuty) {
  struct Case {
    const char* period;
    float frequency;
    float duty;
  };
  // A number is the whole cycle, half of it lit: 2 gives 1 / 2 = 0.5 and a duty of 0.5. A pair is
  // the time on and the time off: 0.5 + 1.5 = 2 s gives 0.5, and 0.5 / 2 = 0.25 is the duty. A
  // zero, a single value in an array or no entry gives the steady light's -1 and 0.5.
  const Case cases[] = {{"Number", 0.5f, 0.5f}, {"Pair", 0.5f, 0.25f}, {"Zero", -1.0f, 0.5f},
                        {"Short", -1.0f, 0.5f}, {"Missing", -1.0f, 0.5f}};
  for (const Case& c : cases) {
    const ParamEntryPtr holder = config_.FindEntry("Periods")->FindEntry(c.period);
    // There is no class named "Missing", so the holder is null and must not be followed; the
    // reader then gets a null entry.
    const ParamEntryPtr period = holder ? holder->FindEntry("period") : ParamEntryPtr();
    // Both start at values no case expects, which shows that the reader writes them even when
    // there is no usable period.
    float frequency = 0.0f;
    float duty = 0.0f;
    ReadLightPeriod(period ? period.GetPointer() : nullptr, frequency, duty);
    EXPECT_FLOAT_EQ(frequency, c.frequency) << c.period;
    EXPECT_FLOAT_EQ(duty, c.duty) << c.period;
  }
}

TEST_F(EntityLightGroupsTest, APeriodOfHalfOnAndOneAndAHalfOffLightsTheFirstQuarterOfEveryTwoSeconds) {
  // A frequency of 0.5 makes a 2 s cycle, and a duty of 0.25 lights its first 0.5 s.
  Config().pointLights = {Point(1.0f, 0.5f, 0.25f)};
  const Ref<EntityAI> entity = MakeLit();
  const LightPointOnVehicle* const light = entity->LightGroups().Groups()[0].pointLights[0].Get();
  struct Case {
    float seconds;
    bool on;
  };
  // The cycle is counted from game time zero: 2.1 s is 0.1 s into the second cycle and lit, 2.6 s
  // is 0.6 s into it and dark, 4.3 s is 0.3 s into the third and lit again.
  for (const Case c : {Case{0.1f, true}, Case{0.45f, true}, Case{0.55f, false}, Case{1.9f, false},
                       Case{2.1f, true}, Case{2.6f, false}, Case{4.3f, true}}) {
    AtSeconds(c.seconds);
    entity->LightGroups().UpdateBlinking(true, *entity, type_->LightConfig());
    EXPECT_EQ(On(light), c.on) << c.seconds;
  }
}

TEST_F(EntityLightGroupsTest, ABrokenLightStaysOffWhateverTheBlinkingSays) {
  Config().pointLights = {Point(1.0f, -1.0f, 0.5f, 0)};
  struct Case {
    float damage;
    bool on;
  };
  // The hit point follows the total damage past 0.8, five times as fast.
  for (const Case c : {Case{0.0f, true}, Case{0.97f, true}, Case{0.99f, false}}) {
    // Each case gets a fresh entity, so no damage carries over. A total of 0.97 gives the hit
    // point (0.97 - 0.8) * 5 = 0.85, still lit; 0.99 gives 0.95, broken.
    const Ref<EntityAI> entity = MakeLit();
    entity->SetDamageRaw(c.damage);
    entity->LightGroups().UpdateBlinking(true, *entity, type_->LightConfig());
    EXPECT_EQ(On(entity->LightGroups().Groups()[0].pointLights[0].Get()), c.on) << c.damage;
  }
}

TEST_F(EntityLightGroupsTest, EachPointLightGroupIsDrivenByItsOwnEntryBehindTheReflectorGroups) {
  // One reflector group, then two point lights: the second blinks, the
  // first does not.
  Config().reflectorGroups = {{Reflector(1.0f, 10.0f)}};
  Config().pointLights = {Point(0.25f), Point(0.75f, 0.5f, 0.25f)};
  const Ref<EntityAI> entity = MakeLit();
  const std::vector<EntityLightGroup>& groups = entity->LightGroups().Groups();
  // The groups are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(groups.size(), 3u);
  ASSERT_EQ(groups[0].reflectors.size(), 1u);
  EXPECT_TRUE(groups[0].pointLights.empty());
  ASSERT_EQ(groups[1].pointLights.size(), 1u);
  ASSERT_EQ(groups[2].pointLights.size(), 1u);
  EXPECT_FLOAT_EQ(groups[1].pointLights[0]->Diffuse().r, 0.25f);
  EXPECT_FLOAT_EQ(groups[2].pointLights[0]->Diffuse().r, 0.75f);
  // One second is half way through the 2 s cycle, past the lit quarter, so the blinking light must
  // be dark while the steady one stays lit.
  AtSeconds(1.0f);
  entity->LightGroups().UpdateBlinking(true, *entity, type_->LightConfig());
  EXPECT_TRUE(On(groups[0].reflectors[0].Get()));
  EXPECT_TRUE(On(groups[1].pointLights[0].Get()));
  EXPECT_FALSE(On(groups[2].pointLights[0].Get())) << "the blinking entry is the second point light's";
  // Point lights go into both scene lists; reflectors only into the main
  // one, their group's aggregate into the secondary one.
  EXPECT_EQ(scene_.main.size(), 3u);
  // The counts agree for different reasons: the main list has the reflector and two point lights,
  // the secondary one the two point lights and the reflector group's aggregate.
  EXPECT_EQ(scene_.secondary.size(), 3u);
}

TEST_F(EntityLightGroupsTest, AReflectorGroupAggregatesItsShiningMembersAndIsZeroWhenAllAreOff) {
  Config().reflectorGroups = {{Reflector(1.0f, 10.0f), Reflector(0.5f, 30.0f)}};
  const Ref<EntityAI> entity = MakeLit();
  EntityLightGroups& lights = entity->LightGroups();
  lights.UpdateBlinking(true, *entity, type_->LightConfig());
  // Aggregation takes in the members that are lit, so it has to follow the blinking step. Both
  // values are means: green (1 + 0.5) / 2 = 0.75 and radius (10 + 30) / 2 = 20.
  lights.Aggregate(*entity);
  const LightReflectorOnVehicle* const aggregate = lights.Groups()[0].aggregatedReflector.Get();
  ASSERT_NE(aggregate, nullptr);
  EXPECT_TRUE(On(aggregate));
  EXPECT_FLOAT_EQ(aggregate->Diffuse().g, 0.75f);
  EXPECT_FLOAT_EQ(aggregate->Radius(), 20.0f);
  // A false first argument turns the members off whatever their blinking says, which leaves the
  // next aggregation nothing to average.
  lights.UpdateBlinking(false, *entity, type_->LightConfig());
  lights.Aggregate(*entity);
  EXPECT_FALSE(On(aggregate));
  EXPECT_FLOAT_EQ(aggregate->Diffuse().g, 0.0f);
  EXPECT_FLOAT_EQ(aggregate->Radius(), 0.0f);
  EXPECT_EQ(lights.Groups()[0].aggregatedReflector.Get(), aggregate) << "the aggregate is kept and refilled";
}

TEST_F(EntityLightGroupsTest, APointLightGroupsAggregateIsItsFirstShiningLightAndNoMemberIsOverwritten) {
  Config().pointLights = {Point(0.25f)};
  const Ref<EntityAI> entity = MakeLit();
  EntityLightGroups& lights = entity->LightGroups();
  const EntityLightGroup& group = lights.Groups()[0];
  // Both handles name one light right after creation, before any blinking or aggregation. Combined
  // values written into the aggregate would therefore change the member itself.
  EXPECT_EQ(group.aggregatedPointLight, group.pointLights[0]);
}

TEST_F(EntityLightGroupsTest, SwitchingOffTurnsOffTheAggregatesTooAndBlinkingTurnsTheMembersOnAgain) {
  Config().reflectorGroups = {{Reflector(1.0f, 10.0f)}};
  Config().pointLights = {Point(1.0f)};
  const Ref<EntityAI> entity = MakeLit();
  EntityLightGroups& lights = entity->LightGroups();
  // Members and aggregates are brought up to date first, so that the switch has lit lights to turn
  // off.
  lights.UpdateBlinking(true, *entity, type_->LightConfig());
  lights.Aggregate(*entity);
  entity->SetLightsOn(false);
  for (const EntityLightGroup& group : lights.Groups()) {
    for (const auto& light : group.reflectors) EXPECT_FALSE(On(light.Get()));
    for (const auto& light : group.pointLights) EXPECT_FALSE(On(light.Get()));
    // On() answers false for null, so both aggregates can be asked of every group, whichever kind
    // of light it holds.
    EXPECT_FALSE(On(group.aggregatedReflector.Get()));
    EXPECT_FALSE(On(group.aggregatedPointLight.Get()));
  }
  lights.UpdateBlinking(true, *entity, type_->LightConfig());
  EXPECT_TRUE(On(lights.Groups()[0].reflectors[0].Get()));
  EXPECT_TRUE(On(lights.Groups()[1].pointLights[0].Get()));
}

TEST_F(EntityLightGroupsTest, ACarriedItemsSubtreeLightsGoOff) {
  // Opens the attachment list to the test; the list shares ownership of the item through its Ref.
  class Holder final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    void Attach(EntityAI& item) { MutableAttachments().push_back({0, Ref<EntityAI>(&item)}); }
  };
  Config().pointLights = {Point(1.0f)};
  const Ref<Holder> holder(new Holder(nullptr, type_.Get(), CreationRecord{}));
  holder->CreateLightGroups();
  const Ref<EntityAI> torch = MakeLit();
  holder->Attach(*torch);
  // One call on the holder has to reach its own lights and those of the attached item.
  holder->UpdateSubtreeLights();
  EXPECT_FALSE(On(holder->LightGroups().Groups()[0].pointLights[0].Get()));
  EXPECT_FALSE(On(torch->LightGroups().Groups()[0].pointLights[0].Get()));
}

TEST_F(EntityLightGroupsTest, WithoutASceneTheGroupsAreSizedButHoldNoLights) {
  scene_.present = false;
  Config().reflectorGroups = {{Reflector(1.0f, 10.0f)}};
  Config().pointLights = {Point(1.0f)};
  const Ref<EntityAI> entity = MakeLit();
  // The group count comes from the configuration, 1 + 1 = 2, even with no lights made, so a
  // group's index still matches its entry.
  ASSERT_EQ(entity->LightGroups().Groups().size(), 2u);
  EXPECT_TRUE(entity->LightGroups().Groups()[0].reflectors.empty());
  EXPECT_TRUE(entity->LightGroups().Groups()[1].pointLights.empty());
  // The steps have nothing to act on.
  entity->UpdateLights();
  EXPECT_TRUE(scene_.main.empty());
}

}  // namespace entity_light_groups_test
