// Explosions and collapsing objects: the factors a blast's intensity
// gives, when an explosion goes, the collapse curve and its end with the
// navigation update, and the collapse's creation message.

#include "effects/explosion_entities.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "effects/effect_messages.h"
#include "effects/effects_world.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "tests/effects/effects_test_support.h"

namespace explosion_entities_test {
namespace {

using effects_test::EffectsTest;

// The light is the one item of the blast and lasts 0.5 seconds, so it alone decides when an
// explosion is over. Its other values are constants and do not depend on the intensity.
const std::string kBlastConfig = std::string(effects_test::kEffectBoxClass) + R"(
class CfgLights { class BlastLight { color[] = {1, 1, 1}; ambient[] = {0, 0, 0}; radius = 5; }; };
class BlastEffects { class Flash { simulation = "light"; type = "BlastLight"; intensity = 1; interval = 1; lifeTime = 0.5; }; };
)";

// One recorded request for a navigation update. The object is kept as a plain pointer, to be
// compared and not to be used later.
struct NavUpdate {
  Object* object;
  Vector3 boxMin;
  Vector3 boxMax;
};

// Answers the questions a collapse asks of the world and records its navigation updates. As it
// starts out, no camera is near and there is a navigation mesh, so a collapse completes in its
// first step unless a test sets nearCamera.
class RecordingEffectsWorld final : public EffectsWorld {
 public:
  bool IsNearCamera(const Object&) const override { return nearCamera; }
  bool HasNavMesh() const override { return navMesh; }
  void UpdateNavMeshAround(Object& object, const Vector3& boxMin, const Vector3& boxMax) override {
    updates.push_back({&object, boxMin, boxMax});
  }
  bool nearCamera = false;
  bool navMesh = true;
  std::vector<NavUpdate> updates;
};

class ExplosionEntitiesTest : public EffectsTest {
 protected:
  // Run once for the suite. The message test looks up a registered format by number and needs this
  // done before it.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterEffectMessageFormats();
  }
  ExplosionEntitiesTest() {
    UseGlobalConfig(kBlastConfig);
    // The previous world is kept and put back by the destructor, whose body runs before the
    // members go, so no one is left with a pointer to world_effects_.
    previousWorld_ = InstallEffectsWorld(&world_effects_);
  }
  ~ExplosionEntitiesTest() override { InstallEffectsWorld(previousWorld_); }

  // Makes a collapse and keeps it in collapses_. The returned reference stays good when more are
  // added, as the vector then moves its references and not the objects, and it lasts past the
  // point where the collapse is marked deleted.
  ObjectDestructed& Collapse(Object* object, float time) {
    collapses_.push_back(Ref<ObjectDestructed>(new ObjectDestructed(ObjectDestructedType())));
    collapses_.back()->SetCollapse(object, time);
    return *collapses_.back();
  }

  RecordingEffectsWorld world_effects_;
  std::vector<Ref<ObjectDestructed>> collapses_;

 private:
  EffectsWorld* previousWorld_ = nullptr;
};

// The fields a to d are the expected intensity, interval, fire intensity and fire interval. For
// intensity 1 these are 0.6, then 0.03 x 0.6 = 0.018, and half of each for the fire: 0.3 and
// 0.009. The lifetime is the intensity itself.
TEST_F(ExplosionEntitiesTest, AnIntensityGivesTheFiveFactors) {
  struct Case {
    float intensity;
    float a, b, c, d;
  };
  const Case cases[] = {{1.0f, 0.6f, 0.018f, 0.3f, 0.009f}, {0.01f, 0.006f, 0.00018f, 0.003f, 0.00009f}};
  for (const Case& c : cases) {
    const ExplosionFactors f = ExplosionFactors::ForIntensity(c.intensity);
    EXPECT_FLOAT_EQ(f.intensity, c.a) << c.intensity;
    EXPECT_FLOAT_EQ(f.interval, c.b) << c.intensity;
    EXPECT_FLOAT_EQ(f.fireIntensity, c.c) << c.intensity;
    EXPECT_FLOAT_EQ(f.fireInterval, c.d) << c.intensity;
    EXPECT_FLOAT_EQ(f.lifeTime, c.intensity) << c.intensity;
  }
  // The larger of 0.03 a (0.000018) and 0.001 min(I, 0.1) (0.000001).
  EXPECT_FLOAT_EQ(ExplosionFactors::ForIntensity(0.001f).interval, 0.000018f);
}

TEST_F(ExplosionEntitiesTest, AnExplosionRunsItsEffectsThenGoesAndAtLevelThreeGoesAtOnce) {
  const Ref<Explosion> blast(new Explosion(ExplosionType(), "BlastEffects", 1.0f));
  EXPECT_FLOAT_EQ(blast->SimulationPrecision(), 0.2f);
  EXPECT_TRUE(blast->IsInActiveArea(0));
  ASSERT_EQ(blast->Effects().LightItems().size(), 1u);
  blast->Simulate(0.2f, 0);
  EXPECT_FALSE(blast->IsMarkedDeleted());
  blast->Simulate(0.4f, 0);
  EXPECT_TRUE(blast->IsMarkedDeleted());

  const Ref<Explosion> far(new Explosion(ExplosionType(), "BlastEffects", 1.0f));
  far->Simulate(0.2f, 3);
  EXPECT_TRUE(far->IsMarkedDeleted());
  // The full time is left: at level 3 the explosion goes without running its effects even once.
  EXPECT_FLOAT_EQ(far->Effects().LightItems()[0].timeToLive, 0.5f);

  // Without a class (the factory's form) there is nothing to run.
  const Ref<Explosion> empty(new Explosion(ExplosionType(), "", 1.0f));
  empty->Simulate(0.2f, 0);
  EXPECT_TRUE(empty->IsMarkedDeleted());
}

// Near a camera the progress grows by the step divided by the collapse time, so three steps of 1
// second out of 4 give 0.75. The curve turns that into 0.6, and the object stores it as 0.6 x 255
// = 153.
TEST_F(ExplosionEntitiesTest, ACollapseNearACameraFollowsTheCurveAndNeverLowersThePhase) {
  world_effects_.nearCamera = true;
  Entity* const box = EffectBox();
  ObjectDestructed& collapse = Collapse(box, 4.0f);
  for (int i = 0; i < 3; ++i) collapse.Simulate(1.0f, 0);
  EXPECT_FLOAT_EQ(collapse.Anim(), 0.75f);
  EXPECT_NEAR(CollapsePhase(0.75f), 0.6f, 1e-6f);
  EXPECT_EQ(box->DestroyPhase(), 153);
  EXPECT_FALSE(collapse.IsMarkedDeleted());
  // The navigation update belongs to the end of the collapse, so there must be none at 0.75.
  EXPECT_TRUE(world_effects_.updates.empty());

  Entity* const ruined = EffectBox();
  // Already fully destroyed. A quarter of the way the curve asks for less than that, and the phase
  // must stay at 255 and not make the object whole again.
  ruined->SetDestroyPhase(1.0f);
  ObjectDestructed& late = Collapse(ruined, 4.0f);
  late.Simulate(1.0f, 0);
  EXPECT_EQ(ruined->DestroyPhase(), 255);
}

// No camera is near, so one step of 0.1 seconds finishes a collapse of 4. The same step sends the
// navigation update and marks the collapse deleted.
TEST_F(ExplosionEntitiesTest, AwayFromCamerasTheCollapseCompletesInTheFirstStepWithTheNavigationUpdate) {
  Entity* const box = EffectBox();
  box->CurrentState().SetPosition(Vector3(100, 5, 200));
  const float radius = box->GetScaledRadius();
  // With a radius of zero the box checks below would hold even if the radius were never applied.
  ASSERT_GT(radius, 0.0f);
  ObjectDestructed& collapse = Collapse(box, 4.0f);
  collapse.Simulate(0.1f, 0);
  EXPECT_EQ(box->DestroyPhase(), 255);
  EXPECT_TRUE(collapse.IsMarkedDeleted());
  ASSERT_EQ(world_effects_.updates.size(), 1u);
  const NavUpdate& update = world_effects_.updates[0];
  EXPECT_EQ(update.object, box);
  EXPECT_FLOAT_EQ(update.boxMin.x, 100 - radius);
  EXPECT_FLOAT_EQ(update.boxMax.z, 200 + radius);
  // The box reaches out by the radius to the sides, but its lower face lies at the object's own
  // height.
  EXPECT_FLOAT_EQ(update.boxMin.y, 5.0f);

  // Without a navigation mesh nothing is updated; a gone object ends it.
  world_effects_.navMesh = false;
  Collapse(EffectBox(), 1.0f).Simulate(0.1f, 0);
  EXPECT_EQ(world_effects_.updates.size(), 1u);
  // With a null object the collapse has nothing to move and ends in its first step.
  ObjectDestructed& orphan = Collapse(nullptr, 1.0f);
  orphan.Simulate(0.1f, 0);
  EXPECT_TRUE(orphan.IsMarkedDeleted());
}

TEST_F(ExplosionEntitiesTest, ACollapseTimeThatIsNoPositiveNumberCompletesAtTheFirstStep) {
  // Needed for the test to mean anything: away from cameras each collapse would complete in the
  // first step whatever its time was.
  world_effects_.nearCamera = true;
  // Each of these would break a plain division: 1 / 0 has no finite result, -2 gives a negative
  // speed that never arrives, NaN fails each ordered comparison, and infinity gives the speed 0.
  const float cases[] = {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
  for (const float time : cases) {
    Entity* const box = EffectBox();
    ObjectDestructed& collapse = Collapse(box, time);
    EXPECT_GT(collapse.DestSpeed(), 0.0f) << time;
    // The step is short on purpose: at 0.05 seconds the collapse can complete only if its speed is
    // at least 20 per second.
    collapse.Simulate(0.05f, 0);
    EXPECT_EQ(box->DestroyPhase(), 255) << time;
    EXPECT_TRUE(collapse.IsMarkedDeleted()) << time;
  }
}

// One second out of 4 is run before saving, so the progress and the speed both come back as 0.25.
// The speed has to be saved or worked out again, since the loaded collapse never gets a call to
// SetCollapse.
TEST_F(ExplosionEntitiesTest, ASavedCollapseKeepsItsProgressAndMeasuresTheRadiusOnlyFromTheStart) {
  world_effects_.nearCamera = true;
  Entity* const box = EffectBox();
  box->SetId(int64_t{31});
  ObjectDestructed& saved = Collapse(box, 4.0f);
  saved.Simulate(1.0f, 0);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // The radius is left out of the save.
  EXPECT_FALSE(root.FindEntry("radius"));

  entities_test::OneObjectWorld world;
  world.known = box;
  InstallObjectWorld(&world);
  const Ref<ObjectDestructed> loaded(new ObjectDestructed(ObjectDestructedType()));
  // The result is kept and checked after the world is taken out, because a failing ASSERT would
  // leave the test with a pointer to a local still installed.
  const LSError result = entities_test::LoadBack(root, *loaded);
  InstallObjectWorld(nullptr);
  ASSERT_EQ(result, LSOK);
  EXPECT_EQ(loaded->Collapsing(), box);
  EXPECT_FLOAT_EQ(loaded->Anim(), 0.25f);
  EXPECT_FLOAT_EQ(loaded->DestSpeed(), 0.25f);
  // A step of zero length leaves the progress at 0.25. The radius is measured only when a collapse
  // starts from nothing, so in a loaded one it stays 0.
  loaded->Simulate(0.0f, 0);
  EXPECT_FLOAT_EQ(loaded->Radius(), 0.0f);
}

// A collapse is sent as a creation message of type 54 and has no damage update, for which the type
// is -1. The record is filled from the object, encoded once, and then decoded anew for each case.
TEST_F(ExplosionEntitiesTest, TheCollapseTravelsWithItsObjectAndTimeAndTheServerMakesNoneFromAMessage) {
  Entity* const box = EffectBox();
  box->SetNetworkId(NetworkId(1, 12));
  ObjectDestructed& collapse = Collapse(box, 4.0f);
  EXPECT_EQ(collapse.GetNMType(NMCCreate), 54);
  EXPECT_EQ(collapse.GetNMType(NMCUpdateDamage), -1);
  const NetworkMessageRef record = CreateNetworkMessage(54);
  auto* const sent = dynamic_cast<NetworkMessageCreateObjectDestructed*>(record.Get());
  ASSERT_NE(sent, nullptr);
  NetworkMessageContext sending(sent, nullptr, NMCCreate, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(collapse.TransferMsg(sending), 1);
  // The collapsing object travels as its network id, so the box needs one before the transfer.
  EXPECT_EQ(sent->destroy, (NetworkRef{1, 12}));
  EXPECT_FLOAT_EQ(sent->timeToLive, 4.0f);
  sent->list = 0;
  sent->objectCreator = 2;
  sent->objectId = 3;
  const NetworkMessageFormat* const format = GetRegisteredFormat(54);
  ASSERT_NE(format, nullptr);
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *sent, *format));

  struct Case {
    const char* what;
    bool onServer;
    float timeToLive;
    bool made;
  };
  const Case cases[] = {{"a client", false, 4.0f, true},
                        {"a client, no time", false, 0.0f, true},
                        {"a client, negative time", false, -3.0f, true},
                        {"the server", true, 4.0f, false}};
  for (const Case& c : cases) {
    const NetworkMessageRef read = CreateNetworkMessage(54);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    ASSERT_TRUE(DecodeItems(*read, reader, *format, 54));
    // The time is replaced after decoding, so one encoded message serves for all the cases,
    // including times that no valid collapse would send.
    static_cast<NetworkMessageCreateObjectDestructed&>(*read).timeToLive = c.timeToLive;
    // The counter runs on from case to case, so each one is measured from its value just before.
    const uint64_t dropped = DroppedEffectCreations();
    EffectRemoteFactory factory(c.onServer);
    const Ref<NetworkObject> made = factory.Create(54, *read);
    auto* const received = dynamic_cast<ObjectDestructed*>(made.Get());
    // A server makes nothing from this message and counts it as dropped; a client makes the
    // collapse and leaves the counter alone.
    EXPECT_EQ(received != nullptr, c.made) << c.what;
    EXPECT_EQ(DroppedEffectCreations(), dropped + (c.made ? 0 : 1)) << c.what;
    if (received == nullptr) continue;
    EXPECT_FALSE(received->IsLocal()) << c.what;
    // A received time of 0 or -3 must still give a speed above zero, or the collapse would never
    // end on the client.
    EXPECT_GT(received->DestSpeed(), 0.0f) << c.what;
    if (c.timeToLive > 0.0f) {
      // A usable time is taken as it is: 1 / 4 = 0.25.
      EXPECT_FLOAT_EQ(received->DestSpeed(), 0.25f) << c.what;
    }
  }
}

}  // namespace
}  // namespace explosion_entities_test
