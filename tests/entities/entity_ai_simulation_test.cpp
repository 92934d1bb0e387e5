// The inventory entity's per-frame step: the marker lights its type lists
// (made, merged down to four lit ones, blinking, switched with the
// collision light), the destruction time, the idle stop and the smoothed
// value.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/lights/light_point_visible.h"
#include "entities/lights/scene_lights.h"
#include "entities/marker_lights.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_simulation_test {

// Steps entities by hand and looks at what each step leaves behind. Marker infos added to the
// shared type become lights on the entity's next Simulate while its collision light is on; the
// recording scene notes which lights reach its two lists, and the entity's own lists sort them by
// kind. Tests move time in two separate ways: AtMs sets the world's clock, which blinking,
// destruction and rest read, while the step length passed to Simulate drives smoothing, texture
// phases and the night marker toggle. The merge of crowded markers is also called directly on
// candidates.
constexpr const char* kConfig = R"(class CfgVehicles {
  class Beacon { scope = 2; simulation = "scripted"; model = ""; };
  class Holster { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Hip"}; };
  class Pistol { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Hip"; };
};)";

constexpr int32_t kHipSlot = 1;

class HipSlotOnly final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    // The null test has to come first, since building a std::string from null is undefined. Names
    // other than Hip get -1, which means no slot.
    return name != nullptr && std::string(name) == "Hip" ? kHipSlot : -1;
  }
};

// Keeps plain pointers, so recording a light does not keep it alive; the test that expects a
// released light to be gone depends on that.
class RecordingScene final : public SceneLights {
 public:
  bool HasScene() const override { return true; }
  void AddLight(Light& light) override { main.push_back(&light); }
  void AddLightSecondary(Light& light) override { secondary.push_back(&light); }
  float NightFactor() const override { return 1.0f; }
  std::vector<Light*> main;
  std::vector<Light*> secondary;
};

class SimulationServerNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// The defaults give a steady red marker of radius 1, seen without night vision, so a test spells
// out just what it varies.
MarkerLightInfo Marker(float x, int32_t blinking = 0, uint8_t night = 0, float radius = 1.0f,
                       Color color = Color(1.0f, 0.0f, 0.0f, 1.0f)) {
  MarkerLightInfo info;
  info.position = Vector3(x, 0.0f, 0.0f);
  info.blinking = blinking;
  info.nightVision = night;
  info.radius = radius;
  info.color = color;
  return info;
}

// No light and no owner, so the merge can be tested without an entity.
MarkerCandidate Candidate(const MarkerLightInfo& info) { return MarkerCandidate{info, Ref<LightPointOnVehicle>(), nullptr}; }

class EntityAISimulationTest : public entities_test::EntityTest {
 protected:
  EntityAISimulationTest() {
    entities_test::ParseConfig(config_, kConfig);
    InstallObjectNetwork(&network_);
    InstallObjectWorld(&objects_);
    InstallSceneLights(&scene_);
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Beacon");
    // One type serves the whole test. Markers added to it later also reach entities that already
    // exist.
    type_ = Ref<EntityAIType>(new EntityAIType(entry));
    type_->Load(entry, nullptr);
  }
  ~EntityAISimulationTest() override {
    type_.Free();
    GVehicleTypeBank().ReleaseCache();
    InstallSceneLights(nullptr);
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
  }
  Ref<EntityAI> Make() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }
  void AtMs(int64_t ms) { world_.gameTime = Time(ms); }
  size_t Lights(const EntityAI& entity, EntityAI::MarkerLightList list) const {
    return entity.MarkerLights(list).size();
  }

  SimulationServerNetwork network_;
  entities_test::OneObjectWorld objects_;
  RecordingScene scene_;
  ParamFile config_;
  Ref<EntityAIType> type_;
};

// --- marker lights ---------------------------------------------------------------------------------

TEST_F(EntityAISimulationTest, ThreeMarkersStayThreeLitLightsWithoutMerging) {
  // The markers lie 0.1 apart, close enough to merge, but three is below the limit of four lit
  // lights. Merging depends on the count first and on distance after that.
  for (float x : {0.0f, 0.1f, 0.2f}) type_->AddMarkerLightInfo(Marker(x));
  const Ref<EntityAI> entity = Make();
  entity->SetCollisionLight(true);
  entity->Simulate(0.1f, 0);
  EXPECT_EQ(Lights(*entity, EntityAI::kSteadyMarkers), 3u);
  EXPECT_EQ(scene_.main.size(), 3u);
  ASSERT_EQ(scene_.secondary.size(), 3u);
  // The lit ones show by day and carry no heat haze.
  for (Light* light : scene_.secondary) {
    const auto& lit = static_cast<const LightPositionedColored&>(*light);
    EXPECT_NE(lit.Flags() & kLightByDay, 0u);
    EXPECT_EQ(lit.Flags() & kLightHeatHaze, 0u);
  }
}

TEST_F(EntityAISimulationTest, SixMarkersOfOneKindMergeTwiceIntoFourLitLights) {
  // Two close pairs merge; the two far ones stay.
  for (const float x : {0.0f, 0.2f, 10.0f, 10.2f, 50.0f, 90.0f}) type_->AddMarkerLightInfo(Marker(x, 0, 0, 1.0f));
  const Ref<EntityAI> entity = Make();
  entity->SetCollisionLight(true);
  entity->Simulate(0.1f, 0);
  ASSERT_EQ(scene_.secondary.size(), 4u);
  std::vector<std::pair<float, float>> placeAndRadius;
  for (Light* light : scene_.secondary) {
    const auto& point = static_cast<const LightPointOnVehicle&>(*light);
    placeAndRadius.emplace_back(point.ModelPosition().x, point.Radius());
  }
  // Sorted so that the comparison does not depend on the order in which the merge leaves the
  // lights.
  std::sort(placeAndRadius.begin(), placeAndRadius.end());
  const std::vector<std::pair<float, float>> expected{{0.1f, 2.0f}, {10.1f, 2.0f}, {50.0f, 1.0f}, {90.0f, 1.0f}};
  ASSERT_EQ(placeAndRadius.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(placeAndRadius[i].first, expected[i].first, 1e-5f) << i;
    EXPECT_FLOAT_EQ(placeAndRadius[i].second, expected[i].second) << i;
  }
  // The merged lights are new ones; the six made first stay in the list.
  EXPECT_EQ(Lights(*entity, EntityAI::kSteadyMarkers), 8u);
}

TEST_F(EntityAISimulationTest, MergedCandidatesAverageTheirColours) {
  std::vector<MarkerCandidate> candidates;
  const Color red(1.0f, 0.0f, 0.0f, 1.0f);
  const Color blue(0.0f, 0.0f, 1.0f, 0.0f);
  // Five candidates call for one merge, and the closest pair is 0 and 0.1. Position and each
  // colour channel, alpha included, are averaged: red 1 and 0 give 0.5. The radii are added
  // instead, 1.5 + 1.5 = 3. Comparing x with 0.1f is exact because it is the same literal.
  for (const float x : {0.0f, 0.1f, 40.0f, 80.0f, 120.0f}) candidates.push_back(Candidate(Marker(x, 0, 0, 1.5f, x == 0.1f ? blue : red)));
  marker_lights::MergeCandidates(candidates);
  ASSERT_EQ(candidates.size(), 4u);
  const MarkerLightInfo& merged = candidates[0].info;
  EXPECT_FLOAT_EQ(merged.position.x, 0.05f);
  EXPECT_FLOAT_EQ(merged.color.r, 0.5f);
  EXPECT_FLOAT_EQ(merged.color.b, 0.5f);
  EXPECT_FLOAT_EQ(merged.color.a, 0.5f);
  EXPECT_FLOAT_EQ(merged.radius, 3.0f);
}

TEST_F(EntityAISimulationTest, MarkersThatDifferInKindOrOwnerAreNeverMerged) {
  // Candidates 0 and 1 lie on one spot but differ in one respect; 0, 2, 3
  // and 4 are alike and far apart: the merge takes two of those.
  const Ref<EntityAI> someone = Make();
  struct Case {
    const char* what;
    MarkerLightInfo other;
    Entity* otherOwner;
  };
  // Radius 7 marks the odd candidate. Had it merged with candidate 0, its radius would be 7 + 1 =
  // 8. It also lies at distance 0 from that candidate, so distance alone would have picked this
  // pair first.
  const Case cases[] = {
      {"blinking", Marker(0.0f, 1, 0, 7.0f), nullptr},
      {"night vision", Marker(0.0f, 0, 1, 7.0f), nullptr},
      {"owner", Marker(0.0f, 0, 0, 7.0f), someone.Get()},
  };
  for (const Case& c : cases) {
    std::vector<MarkerCandidate> candidates;
    candidates.push_back(Candidate(Marker(0.0f)));
    candidates.push_back({c.other, Ref<LightPointOnVehicle>(new LightPointOnVehicle(nullptr, Vector3())), c.otherOwner});
    for (const float x : {100.0f, 200.0f, 300.0f}) candidates.push_back(Candidate(Marker(x)));
    marker_lights::MergeCandidates(candidates);
    ASSERT_EQ(candidates.size(), 4u) << c.what;
    EXPECT_FLOAT_EQ(candidates[1].info.radius, 7.0f) << c.what;
    EXPECT_NE(candidates[1].light, nullptr) << c.what;
  }
}

TEST_F(EntityAISimulationTest, MergingStopsWhenNoPairIsAlike) {
  // Five kinds that never merge: the loop ends and all five stay.
  std::vector<MarkerCandidate> candidates{Candidate(Marker(0.0f, 0, 0)), Candidate(Marker(0.1f, 1, 0)),
                                          Candidate(Marker(0.2f, 0, 1)), Candidate(Marker(0.3f, 1, 1)),
                                          Candidate(Marker(0.4f, 2, 0))};
  // The count stays above four here, so the loop must also end when a pass finds no pair, or it
  // would run forever.
  marker_lights::MergeCandidates(candidates);
  EXPECT_EQ(candidates.size(), 5u);
}

TEST_F(EntityAISimulationTest, BeyondFourUnmergeableMarkersKeepTheirFirstLightsAndABadKindIsReported) {
  // The first four infos fill one list each. Blinking kind 3 fits none of the lists.
  for (const MarkerLightInfo& info : {Marker(0.0f, 0, 0), Marker(0.1f, 1, 0), Marker(0.2f, 0, 1),
                                      Marker(0.3f, 1, 1), Marker(0.4f, 3, 0)}) {
    type_->AddMarkerLightInfo(info);
  }
  const Ref<EntityAI> entity = Make();
  entity->SetCollisionLight(true);
  entity->Simulate(0.1f, 0);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Bad light type 3 in Beacon"));
  for (const auto list : {EntityAI::kSteadyMarkers, EntityAI::kBlinkingMarkers, EntityAI::kSteadyNightMarkers,
                          EntityAI::kBlinkingNightMarkers}) {
    EXPECT_EQ(Lights(*entity, list), 1u) << list;
  }
  // The light of the bad kind is still made and reaches the scene's main list, but not the
  // secondary one, which gets the four sorted ones.
  EXPECT_EQ(scene_.main.size(), 5u);
  EXPECT_EQ(scene_.secondary.size(), 4u);
}

TEST_F(EntityAISimulationTest, BlinkingMarkersAreOnFromAQuarterToThreeQuartersOfEachSecond) {
  type_->AddMarkerLightInfo(Marker(0.0f, 1));
  const Ref<EntityAI> entity = Make();
  entity->SetCollisionLight(true);
  entity->Simulate(0.01f, 0);
  ASSERT_EQ(Lights(*entity, EntityAI::kBlinkingMarkers), 1u);
  const LightPositionedColored& light = *entity->MarkerLights(EntityAI::kBlinkingMarkers)[0];
  // The start is chosen up to a second before the present, so the cases count from it and not from
  // the current time.
  const int64_t start = entity->MarkerBlinkStart().Milliseconds();
  EXPECT_LE(start, world_.gameTime.Milliseconds());
  EXPECT_GT(start, world_.gameTime.Milliseconds() - 1000);
  struct Case {
    int64_t afterMs;
    bool on;
  };
  // The phase is the time since the start modulo 1000 ms, and the light is on between 250 and 750.
  // So 1240 is phase 240 and off, 1260 is phase 260 and on, and 2100 is phase 100 and off.
  for (const Case c : {Case{100, false}, Case{260, true}, Case{740, true}, Case{760, false}, Case{1240, false},
                       Case{1260, true}, Case{2100, false}}) {
    AtMs(start + c.afterMs);
    entity->Simulate(0.01f, 0);
    EXPECT_EQ((light.Flags() & kLightOn) != 0, c.on) << c.afterMs;
  }
}

TEST_F(EntityAISimulationTest, TheCollisionLightSwitchReleasesTheMarkersAndRebuildsThem) {
  type_->AddMarkerLightInfo(Marker(0.0f));
  const Ref<EntityAI> entity = Make();
  entity->SetCollisionLight(true);
  entity->Simulate(0.1f, 0);
  ASSERT_EQ(Lights(*entity, EntityAI::kSteadyMarkers), 1u);
  // A link that does not own its light, so it turns null once the entity drops the last reference.
  const LLink<Light> first(entity->MarkerLights(EntityAI::kSteadyMarkers)[0].Get());
  entity->SetCollisionLight(false);
  entity->Simulate(0.1f, 0);
  EXPECT_FALSE(entity->HasMarkerLights());
  EXPECT_EQ(first.Get(), nullptr) << "the released light is gone";
  entity->SetCollisionLight(true);
  entity->Simulate(0.1f, 0);
  EXPECT_EQ(Lights(*entity, EntityAI::kSteadyMarkers), 1u);
}

TEST_F(EntityAISimulationTest, NightVisionMarkersFollowThePlayersNightVisionAndToggle) {
  class Goggled final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    bool IsNightVisionOn() const override { return on; }
    bool on = false;
  };
  type_->AddMarkerLightInfo(Marker(0.0f, 0, 1));
  type_->AddMarkerLightInfo(Marker(9.0f, 1, 1));
  const Ref<Goggled> player(new Goggled(nullptr, type_.Get(), CreationRecord{}));
  world_.realPlayer = player.Get();
  const Ref<EntityAI> entity = Make();
  entity->SetCollisionLight(true);
  entity->Simulate(0.1f, 0);
  const LightPositionedColored& steady = *entity->MarkerLights(EntityAI::kSteadyNightMarkers)[0];
  const LightPositionedColored& toggled = *entity->MarkerLights(EntityAI::kBlinkingNightMarkers)[0];
  // The player's night vision is still off, so the light exists but stays dark.
  EXPECT_EQ(steady.Flags() & kLightOn, 0u);
  player->on = true;
  entity->Simulate(0.1f, 0);
  EXPECT_NE(steady.Flags() & kLightOn, 0u);
  EXPECT_NE(toggled.Flags() & kLightOn, 0u);
  // Past 1.5 s of steps the toggle flips.
  for (int i = 0; i < 14; ++i) entity->Simulate(0.1f, 0);
  EXPECT_FALSE(entity->NightMarkerToggle());
  EXPECT_EQ(toggled.Flags() & kLightOn, 0u);
  EXPECT_NE(steady.Flags() & kLightOn, 0u);
  // player is local to the test, while world_ lives on in the fixture.
  world_.realPlayer = nullptr;
}

TEST_F(EntityAISimulationTest, MarkerEntriesBeyondSixtyFourAreReportedAndLeftOut) {
  // The return value tells the caller whether the marker was kept; the 65th is refused and the
  // list stays at 64.
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(type_->AddMarkerLightInfo(Marker(static_cast<float>(i))));
  EXPECT_FALSE(type_->AddMarkerLightInfo(Marker(64.0f)));
  EXPECT_EQ(type_->MarkerLightInfos().size(), EntityAIType::kMaxMarkerLights);
  EXPECT_TRUE(Logged("more than 64 marker lights"));
}

// --- destruction, rest and smoothing ---------------------------------------------------------------

TEST_F(EntityAISimulationTest, TheDestructionTimeIsTheFirstMomentOfDeath) {
  const Ref<EntityAI> entity = Make();
  AtMs(100000);
  entity->SetDamage(1.0f, true);
  EXPECT_EQ(entity->WhenDestroyed().Milliseconds(), 100000);
  AtMs(160000);
  // The entity is already destroyed, so a minute later the same call must not move the time
  // forward.
  entity->SetDamage(1.0f, true);
  EXPECT_EQ(entity->WhenDestroyed().Milliseconds(), 100000);
}

TEST_F(EntityAISimulationTest, AnIdleEntityStopsAMillisecondAfterTheRestDelayAndWakesUp) {
  const Ref<EntityAI> entity = Make();
  const int64_t start = entity->MoveStartTime().Milliseconds();
  entity->CurrentState().SetSpeed(Vector3(1.0f, 0.0f, 2.0f));
  // The delay is 5000 ms and has to be exceeded: at exactly 5000 the entity keeps its speed, and
  // one millisecond later speed, angular velocity and momentum are all cleared.
  AtMs(start + 5000);
  entity->StopWhenIdle();
  EXPECT_TRUE(entity->IsMoving());
  EXPECT_EQ(entity->CurrentState().Speed(), Vector3(1.0f, 0.0f, 2.0f));
  AtMs(start + 5001);
  entity->StopWhenIdle();
  EXPECT_FALSE(entity->IsMoving());
  EXPECT_EQ(entity->CurrentState().Speed(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(entity->AngularVelocity(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(entity->AngularMomentum(), Vector3(0.0f, 0.0f, 0.0f));
  entity->WakeUp();
  EXPECT_TRUE(entity->IsMoving());
  // Waking restarts the rest delay from the present, so the entity does not stop again on the next
  // check.
  EXPECT_EQ(entity->MoveStartTime().Milliseconds(), start + 5001);
}

TEST_F(EntityAISimulationTest, TheSmoothedValueRisesFastAndFallsSlowly) {
  struct Case {
    float from;
    float to;
    float after;
  };
  // 20 per second toward a larger magnitude or across zero, 0.2 otherwise.
  const Case cases[] = {{0.0f, 5.0f, 2.0f}, {0.0f, 1.0f, 1.0f}, {3.0f, 0.0f, 2.98f}, {1.0f, -5.0f, -1.0f}};
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Make();
    entity->SetSmoothedTarget(c.from);
    // A step of 10 s covers up to 200 at the fast rate, so the value has settled on its starting
    // point before the measured step.
    entity->Simulate(10.0f, 0);
    ASSERT_FLOAT_EQ(entity->SmoothedValue(), c.from);
    entity->SetSmoothedTarget(c.to);
    entity->Simulate(0.1f, 0);
    EXPECT_NEAR(entity->SmoothedValue(), c.after, 1e-5f) << c.from << " -> " << c.to;
  }
}

TEST_F(EntityAISimulationTest, AttachmentsAndCargoItemsStepWithTheirHolder) {
  class Counting final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    void Simulate(float deltaT, int32_t listIndex) override {
      // Noted before the base step runs, so a visit counts even when the base goes no further.
      steps.push_back(deltaT);
      EntityAI::Simulate(deltaT, listIndex);
    }
    void Attach(EntityAI& item) { MutableAttachments().push_back({0, Ref<EntityAI>(&item)}); }
    void ClearAttachments() { MutableAttachments().clear(); }
    std::vector<float> steps;
  };
  const Ref<Counting> holder(new Counting(nullptr, type_.Get(), CreationRecord{}));
  const Ref<Counting> attached(new Counting(nullptr, type_.Get(), CreationRecord{}));
  holder->Attach(*attached);
  holder->Simulate(0.25f, 0);
  EXPECT_EQ(attached->steps, std::vector<float>{0.25f});

  // A loop a faulty script made is stepped once round, not followed on.
  attached->Attach(*holder);
  holder->steps.clear();
  attached->steps.clear();
  holder->Simulate(0.5f, 0);
  EXPECT_EQ(attached->steps.size(), 1u);
  // One step is the call above, the other comes from attached, which now holds the holder. That
  // second visit does not go on to the attachments, or attached would have more than one step.
  EXPECT_EQ(holder->steps.size(), 2u);
  // The two hold references to each other, so neither would be freed without breaking the loop.
  attached->ClearAttachments();
}

// An item with nothing held, its value at its target and no marker lights
// takes a shorter step: each other piece of work must still be done.
TEST_F(EntityAISimulationTest, AnOtherwiseIdleItemStillDoesEachPieceOfWorkItHas) {
  class TexturedType final : public EntityAIType {
   public:
    using EntityAIType::EntityAIType;
    int32_t GetAnimatedTextureCount() const override { return 1; }
    // At 2 per second a step of 0.1 s moves the phase by 0.2.
    float GetAnimatedTextureRate(int32_t) const override { return 2.0f; }
  };
  class ArmedItem final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    void SimulateWeapons(float deltaT, int32_t) override { weaponSteps.push_back(deltaT); }
    std::vector<float> weaponSteps;
  };
  class EndingLife final : public AmbientController {
   public:
    // Refusing life is what makes the step delete the entity.
    bool MayLive(Entity&, Object*) override { return false; }
  };
  const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Beacon");
  const Ref<TexturedType> textured(new TexturedType(entry));
  textured->Load(entry, nullptr);

  const Ref<EntityAI> withTexture(new EntityAI(nullptr, textured.Get(), CreationRecord{}));
  withTexture->Simulate(0.1f, 0);
  ASSERT_EQ(withTexture->AnimatedTexturePhases().Size(), 1);
  EXPECT_NEAR(withTexture->AnimatedTexturePhases()[0], 0.2f, 1e-5f);

  EndingLife ambient;
  const Ref<EntityAI> withAmbient = Make();
  withAmbient->SetAmbient(&ambient);
  withAmbient->Simulate(0.1f, 0);
  EXPECT_TRUE(withAmbient->IsDeleted());
  withAmbient->SetAmbient(nullptr);

  const Ref<ArmedItem> armed(new ArmedItem(nullptr, type_.Get(), CreationRecord{}));
  armed->Simulate(0.1f, 0);
  EXPECT_EQ(armed->weaponSteps, std::vector<float>{0.1f});

  // A marker the type gains later is made on the next step of a lit item.
  const Ref<EntityAI> lit = Make();
  lit->SetCollisionLight(true);
  lit->Simulate(0.1f, 0);
  EXPECT_EQ(Lights(*lit, EntityAI::kSteadyMarkers), 0u);
  // The item has already taken a step with no markers, so it must notice that its type's list has
  // grown.
  type_->AddMarkerLightInfo(Marker(0.0f));
  lit->Simulate(0.1f, 0);
  EXPECT_EQ(Lights(*lit, EntityAI::kSteadyMarkers), 1u);
}

// An item found idle skips its step until something it reads changes:
// each writer of those fields must wake it, or the change waits forever.
TEST_F(EntityAISimulationTest, EachChangeToAnIdleItemIsTakenUpByItsNextStep) {
  class Item final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    using EntityAI::StepIsIdle;
    void Simulate(float deltaT, int32_t listIndex) override {
      ++steps;
      EntityAI::Simulate(deltaT, listIndex);
    }
    // Writes to the list directly and not through AddAttachment, so handing out the mutable list
    // must itself wake the item.
    void Hold(EntityAI& item) { MutableAttachments().push_back({0, Ref<EntityAI>(&item)}); }
    int steps = 0;
  };
  class EndingLife final : public AmbientController {
   public:
    bool MayLive(Entity&, Object*) override { return false; }
  };
  HipSlotOnly slots;
  // Installed before the two types whose config names the Hip slot are loaded, and removed at the
  // end because slots is a local object.
  InstallInventorySlots(&slots);
  const auto typeOf = [&](const char* name) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(name);
    Ref<EntityAIType> type(new EntityAIType(entry));
    type->Load(entry, nullptr);
    return type;
  };
  const Ref<EntityAIType> holster = typeOf("Holster");
  const Ref<EntityAIType> pistol = typeOf("Pistol");
  EndingLife ambient;

  // make applies one change to an idle item, and done looks for an effect that can appear just
  // when the following step really ran.
  struct Case {
    const char* change;
    EntityAIType* type;
    std::function<void(Item& entity, Item& other)> make;
    std::function<bool(const Item& entity, const Item& other)> done;
  };
  const Case cases[] = {
      {"a new smoothed target", type_.Get(), [](Item& e, Item&) { e.SetSmoothedTarget(1.0f); },
       [](const Item& e, const Item&) { return e.SmoothedValue() > 0.0f; }},
      {"an attachment added", holster.Get(),
       [](Item& e, Item& o) { ASSERT_TRUE(e.AddAttachment(o, kHipSlot)); },
       [](const Item&, const Item& o) { return o.steps == 1; }},
      {"an attachment a holder put in its list", type_.Get(), [](Item& e, Item& o) { e.Hold(o); },
       [](const Item&, const Item& o) { return o.steps == 1; }},
      {"a marker light with the switch off", type_.Get(),
       [](Item& e, Item& o) {
         Ref<LightPointOnVehicle> light(new LightPointOnVehicle(
             Ref<LODShape>(), Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), &o,
             Vector3(0.0f, 0.0f, 0.0f), 1.0f));
         // With the collision light off a step releases marker lights, so an empty list afterwards
         // proves that the step was not skipped.
         ASSERT_TRUE(e.AddMarkerLight(*light, 0, false));
       },
       [](const Item& e, const Item&) { return !e.HasMarkerLights(); }},
      {"an ambient controller", type_.Get(), [&](Item& e, Item&) { e.SetAmbient(&ambient); },
       [](const Item& e, const Item&) { return e.IsDeleted(); }},
  };
  for (const Case& c : cases) {
    const Ref<Item> entity(new Item(nullptr, c.type, CreationRecord{}));
    const Ref<Item> other(new Item(nullptr, pistol.Get(), CreationRecord{}));
    entity->Simulate(0.01f, 0);
    // Without this check a case would pass for an item that had never gone idle, and would say
    // nothing about waking.
    ASSERT_TRUE(entity->StepIsIdle()) << c.change;
    c.make(*entity, *other);
    // Reset so that a count of 1 afterwards is the step passed on by the holder.
    other->steps = 0;
    entity->Simulate(0.01f, 0);
    EXPECT_TRUE(c.done(*entity, *other)) << c.change;
    entity->SetAmbient(nullptr);
  }
  InstallInventorySlots(nullptr);
}

}  // namespace entity_ai_simulation_test
