// The soldier: made for the "soldier" and "soldierold" classes, stepped only
// in its player's input frames when this server controls it, raising the
// water events once per change, with its fire blend and impulse recoil.

#include "game/characters/soldier/soldier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_events.h"
#include "entities/type_creation.h"
#include "entities/weapons_state.h"
#include "game/characters/man/character_factory.h"
#include "game/characters/soldier/soldier_control_link.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace soldier_test {
namespace {

// Takes the process-wide network slot on construction and sets it to null on destruction, not back
// to an earlier network, so two of these must not be alive in nested scopes. The server flag stays
// writable, which lets one installed object play both roles in turn.
class ServerNetwork final : public ObjectNetwork {
 public:
  ServerNetwork() { InstallObjectNetwork(this); }
  ~ServerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// A process with both halves, so a person with a player id is controlled
// here.
class HostingPlayers final : public IPersonPlayers {
 public:
  HostingPlayers() { SetPersonPlayers(this); }
  ~HostingPlayers() override { SetPersonPlayers(nullptr); }
  // No identity is ever found, and the output argument is left as the caller passed it.
  bool FindIdentity(int32_t, PersonPlayerIdentity&) const override { return false; }
  void ResendSubscriptions(bool) override {}
  bool HasClient() const override { return true; }
  bool HasServer() const override { return true; }
};

// Holds the soldier control slot for its lifetime and puts the earlier link back afterwards. Pilot
// calls and zoom steps land in one shared list, so a test can check which were called, how often
// and in what order.
class RecordingControl final : public SoldierControlLink {
 public:
  RecordingControl() : previous_(InstallSoldierControl(this)) {}
  ~RecordingControl() override { InstallSoldierControl(previous_); }
  bool HasAIUnit(const Soldier&) const override { return aiUnit; }
  bool IsPlayerSuspended() const override { return false; }
  // The precision becomes part of the word, so a step handed on with precision 0 reads "input0".
  void InputPilot(Soldier&, float, int32_t precision) override { pilots.push_back("input" + std::to_string(precision)); }
  void SuspendedPilot(Soldier&, float, int32_t) override { pilots.emplace_back("suspended"); }
  void ProxyPilot(Soldier&, float, int32_t) override { pilots.emplace_back("proxy"); }
  void AIPilot(Soldier&, float, int32_t) override { pilots.emplace_back("ai"); }
  void ControlZoom(Soldier&, float deltaT, bool reset) override {
    // std::to_string writes a float with six decimals, so a reset with no elapsed time reads "zoom
    // reset 0.000000".
    pilots.push_back(std::string(reset ? "zoom reset " : "zoom ") + std::to_string(deltaT));
  }
  bool aiUnit = false;
  std::vector<std::string> pilots;

 private:
  SoldierControlLink* previous_;
};

// A soldier that records its events and recoils.
class ProbeSoldier final : public Soldier {
 public:
  explicit ProbeSoldier(ManType& type) : Soldier(type, true, CreationRecord{}) {}
  // Replaces the soldier's own event handling with a log of names. The event number indexes the
  // name table directly, so it must be one the table holds.
  void OnEvent(int32_t event) override { events.push_back(kEntityEventNames[event]); }
  std::vector<std::string> events;
  std::vector<float> recoils;

 protected:
  // Records the strength without calling the base, so a recoil started on this soldier goes no
  // further. A test that wants to see the weapons layer called has to use a plain Soldier.
  void StartNamedRecoil(const char* name, float strength) override {
    EXPECT_STREQ(name, "impulse");
    recoils.push_back(strength);
  }
};

class SoldierTest : public man_type_test::ManTypeTest {
 protected:
  // The factory is installed in the initializer, before the body binds the config classes, and the
  // one it displaced is kept so that the destructor can put it back.
  SoldierTest() : previousFactory_(InstallSoldierFactory()) {
    // Rifleman takes its simulation from ManBase, while OldRifleman overrides it with
    // "soldierold", which gives one class for each of the two simulation words.
    UseMen("class Rifleman: ManBase {}; class OldRifleman: ManBase { simulation = \"soldierold\"; };");
  }
  ~SoldierTest() override { InstallCharacterFactory(previousFactory_); }

  // The cast is unchecked, so the name must belong to a class whose type really is a ManType, as
  // both classes bound above are.
  ManType& Type(const char* className) { return *static_cast<ManType*>(BoundType(className)); }
  Ref<ProbeSoldier> MakeSoldier() { return Ref<ProbeSoldier>(new ProbeSoldier(Type("Rifleman"))); }

 private:
  CharacterFactory* previousFactory_;
};

TEST_F(SoldierTest, BothSoldierSimulationsMakeASoldierThroughTheTypeAndThroughNewVehicle) {
  for (const char* className : {"Rifleman", "OldRifleman"}) {
    SCOPED_TRACE(className);
    Ref<Object> made(Type(className).CreateObject(true, CreationRecord{}));
    EXPECT_NE(dynamic_cast<Soldier*>(made.Get()), nullptr);
    // The second route starts from the class name and the bank instead of from a type already in
    // hand, and must end in the same C++ class.
    Ref<Object> byName(NewVehicle(className, "", true, &bank_));
    EXPECT_NE(dynamic_cast<Soldier*>(byName.Get()), nullptr);
  }
  // Asked after both loops, so it covers all four creations.
  EXPECT_FALSE(Reported("nothing behind this step yet"));
}

TEST_F(SoldierTest, TheScriptClassBuildsASoldierInPlaceEvenWithoutACharacterType) {
  // Raw storage with the size and alignment of a Soldier. Nothing owns what is built in it, so
  // each soldier's destructor has to be called by hand.
  alignas(Soldier) unsigned char memory[sizeof(Soldier)];
  zrn::Instance* const made = ConstructSoldierInPlace(memory, &Type("Rifleman"), true, CreationRecord{});
  // The result comes back as a script instance, and the dynamic cast finds the Soldier around it
  // without assuming that both start at the same address.
  auto* const soldier = dynamic_cast<Soldier*>(made);
  ASSERT_NE(soldier, nullptr);
  EXPECT_EQ(&soldier->Type(), &Type("Rifleman"));
  // The first soldier must be ended before the same bytes take the second one.
  soldier->~Soldier();

  // This type is an EntityAIType but not a ManType, so the soldier has to be constructed without
  // any character data to read.
  const Ref<EntityType> plain(new EntityAIType(ParamEntryPtr()));
  zrn::Instance* const typeless = ConstructSoldierInPlace(memory, plain.Get(), true, CreationRecord{});
  ASSERT_NE(dynamic_cast<Soldier*>(typeless), nullptr);
  dynamic_cast<Soldier*>(typeless)->~Soldier();
}

// On the server a soldier this machine controls steps only in its player's
// input frames, and hands them on as precise steps.
TEST_F(SoldierTest, AControlledSoldierOnTheServerStepsOnlyInInputFrames) {
  struct Case {
    bool server;
    bool controlledHere;
    int32_t precision;
    bool steps;
  };
  // With server and local control both true, precision 0 and 1 are held back and only 5, the
  // input-frame value, steps. Taking away either condition lets an ordinary step with precision 0
  // through.
  const Case cases[] = {
      {true, true, 0, false}, {true, true, 5, true}, {true, false, 0, true},
      {false, true, 0, true}, {true, true, 1, false},
  };
  ServerNetwork network;
  HostingPlayers players;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.server << c.controlledHere << c.precision);
    network.server = c.server;
    // Made anew for each case, so the list starts empty. It is declared before the soldier and
    // therefore destroyed after it, which keeps the link installed for the soldier's whole life.
    RecordingControl control;
    Ref<ProbeSoldier> soldier = MakeSoldier();
    // A player id, together with HostingPlayers reporting both a client and a server, is what
    // makes the soldier controlled here. Without the id it counts as nobody's.
    if (c.controlledHere) soldier->SetRemotePlayer(3);
    soldier->Simulate(0.1f, c.precision);
    soldier->SimulateAI(0.1f, c.precision);
    // Both calls get the same 0.1 seconds, yet the total must be 0.1 and not 0.2: the time is
    // counted once per step.
    EXPECT_FLOAT_EQ(soldier->simulatedTime, c.steps ? 0.1f : 0.0f);
    if (c.steps && c.controlledHere) {
      ASSERT_EQ(control.pilots.size(), 1u);
      // The marker value 5 is not passed on. The pilot sees 0 in its place, so both stepping cases
      // with local control log "input0".
      EXPECT_EQ(control.pilots[0], "input" + std::to_string(c.precision == 5 ? 0 : c.precision));
    }
    if (!c.steps) {
      EXPECT_TRUE(control.pilots.empty());
    }
  }
}

TEST_F(SoldierTest, ANetworkLocalSoldierWithoutAnAIUnitHasNoPilot) {
  RecordingControl control;
  Ref<ProbeSoldier> soldier = MakeSoldier();
  soldier->SimulateAI(0.1f, 0);
  control.aiUnit = true;
  soldier->SimulateAI(0.1f, 0);
  // The single entry comes from the second call. The first, made while the link reported no AI
  // unit, must have reached no pilot at all.
  EXPECT_EQ(control.pilots, std::vector<std::string>{"ai"});
}

TEST_F(SoldierTest, EnteringAndLeavingWaterRaiseTheirEventsOncePerChange) {
  Ref<ProbeSoldier> soldier = MakeSoldier();
  soldier->waterDepth = 0.0f;
  soldier->Simulate(0.1f, 0);  // a new entity starts as in water
  // Drops the exit event raised by that first dry step, so that only the changes in the loop are
  // counted.
  soldier->events.clear();
  // Traced: 0.5 enters, 0.6 is still in water, 0 leaves, the second 0 changes nothing, and 0.3
  // enters again, which makes three events from five steps.
  for (const float depth : {0.5f, 0.6f, 0.0f, 0.0f, 0.3f}) {
    soldier->waterDepth = depth;
    soldier->Simulate(0.1f, 0);
  }
  EXPECT_EQ(soldier->events, (std::vector<std::string>{"OnWaterEnter", "OnWaterExit", "OnWaterEnter"}));
}

TEST_F(SoldierTest, TheFireBlendReachesExactlyTwoThenFallsByTenPerSecondToZero) {
  Ref<ProbeSoldier> soldier = MakeSoldier();
  soldier->MarkFired();
  // Reaching 1.5 in 0.03 seconds is a rise of 50 per second.
  soldier->Simulate(0.03f, 0);
  EXPECT_NEAR(soldier->fireBlend, 1.5f, 1e-5f);
  EXPECT_TRUE(soldier->justFired);
  soldier->Simulate(0.03f, 0);
  // Another 0.03 seconds would give 3.0, so the value is cut to 2. Because it is set and not
  // summed, the comparison can be exact, and reaching the top is also what clears justFired.
  EXPECT_EQ(soldier->fireBlend, 2.0f);
  EXPECT_FALSE(soldier->justFired);
  soldier->Simulate(0.05f, 0);
  EXPECT_NEAR(soldier->fireBlend, 1.5f, 1e-5f);
  // A whole second at 10 per second would take 1.5 down to -8.5; the fall stops at exactly zero.
  soldier->Simulate(1.0f, 0);
  EXPECT_EQ(soldier->fireBlend, 0.0f);
}

TEST_F(SoldierTest, AnImpulseStartsRecoilOnlyAboveTheThresholdAndAtMostOne) {
  struct Case {
    float forceZ;
    std::vector<float> recoils;
  };
  // Without a model the mass factor is 1 and without moves the aim
  // precision 0.5.
  const Case cases[] = {{0.05f, {}}, {-0.09f, {}}, {0.5f, {0.5f * 0.05f}}, {30.0f, {0.5f}}, {-30.0f, {0.5f}}};
  // The impulse is scaled by 0.1 and its size, not its sign, is compared with the threshold. So
  // 0.09 gives 0.009 and no recoil, 0.5 gives 0.05 and then 0.025 after the aim precision, and 30
  // gives 3, cut to 1 and halved to 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forceZ);
    Ref<ProbeSoldier> soldier = MakeSoldier();
    soldier->OnImpulse(Vector3(0.0f, 0.0f, c.forceZ), Vector3());
    // Must stop the test on a mismatch, since the loop below indexes the recorded list by the
    // expected count.
    ASSERT_EQ(soldier->recoils.size(), c.recoils.size());
    for (size_t i = 0; i < c.recoils.size(); ++i) EXPECT_NEAR(soldier->recoils[i], c.recoils[i], 1e-6f);
  }
}

// The recoils the weapons layer is asked to start.
class RecordedRecoils final : public WeaponItems {
 public:
  RecordedRecoils() { InstallWeaponItems(this); }
  ~RecordedRecoils() override { InstallWeaponItems(nullptr); }
  struct Recoil {
    EntityAIFull* entity;
    // Held as a string and not as the caller's pointer, so the record stays readable after the
    // call has returned.
    std::string name;
    float factor;
    Vector3 modifier;
  };
  void StartRecoil(EntityAIFull& entity, const char* name, float factor,
                   const Vector3& modifier) const override {
    started.push_back({&entity, name, factor, modifier});
  }
  // Mutable because the interface makes StartRecoil const, while recording has to add to the list.
  mutable std::vector<Recoil> started;
};

TEST_F(SoldierTest, AnImpulsesRecoilIsTheEntitysNamedRecoilAtFullScale) {
  const RecordedRecoils recoils;
  // Made through the type and not as a ProbeSoldier, whose override would catch the recoil before
  // it got to the weapons layer.
  const Ref<Object> made(Type("Rifleman").CreateObject(true, CreationRecord{}));
  auto* const soldier = dynamic_cast<Soldier*>(made.Get());
  ASSERT_NE(soldier, nullptr);
  soldier->OnImpulse(Vector3(0.0f, 0.0f, 0.05f), Vector3());
  EXPECT_TRUE(recoils.started.empty()) << "0.005 is below the threshold";
  soldier->OnImpulse(Vector3(0.0f, 0.0f, 30.0f), Vector3());
  ASSERT_EQ(recoils.started.size(), 1u);
  const RecordedRecoils::Recoil& recoil = recoils.started[0];
  EXPECT_EQ(recoil.entity, soldier);
  EXPECT_EQ(recoil.name, "impulse");
  EXPECT_LE(recoil.factor, 1.0f);
  EXPECT_NEAR(recoil.factor, 0.5f, 1e-6f) << "at most 1, times the aim precision";
  // A modifier of one on each axis leaves the recoil's shape alone, so the factor is the only
  // scaling.
  EXPECT_EQ(recoil.modifier.x, 1.0f);
  EXPECT_EQ(recoil.modifier.y, 1.0f);
  EXPECT_EQ(recoil.modifier.z, 1.0f);
}

TEST_F(SoldierTest, WithoutClothingOrFootwearTheVisibilityAndStepNoiseFactorsAreOne) {
  Ref<ProbeSoldier> soldier = MakeSoldier();
  EXPECT_EQ(soldier->GetVisibilityFactor(), 1.0f);
  EXPECT_EQ(soldier->GetStepNoiseFactor(), 1.0f);
}

TEST_F(SoldierTest, TheRecoilOffsetSetsTheAimRatesTwentyTimesOver) {
  Ref<ProbeSoldier> soldier = MakeSoldier();
  // The first two values are multiplied by 20, giving 2 and -4 with their signs kept. The third is
  // stored as it is.
  soldier->SetRecoilOffset(0.1f, -0.2f, 0.3f);
  EXPECT_FLOAT_EQ(soldier->recoilRateX, 2.0f);
  EXPECT_FLOAT_EQ(soldier->recoilRateY, -4.0f);
  EXPECT_FLOAT_EQ(soldier->recoilOffsetZ, 0.3f);
}

TEST_F(SoldierTest, TheWeaponLightAndPointerGoOutWhenDeadOrWithoutAWeaponToCarryThem) {
  // Wanted on, but no weapon in hand carries a light or a pointer; and a
  // dead soldier's go out whatever is wanted.
  for (const bool dead : {false, true}) {
    Ref<ProbeSoldier> soldier = MakeSoldier();
    soldier->lightWanted = true;
    soldier->irWanted = true;
    // The update only has to find a non-null light here to have something to put out.
    soldier->lightSource = Ref<RefCount>(new RefCount());
    soldier->irEnable = true;
    // Full damage is what makes the soldier dead for the second pass.
    if (dead) soldier->SetDamageRaw(1.0f);
    soldier->UpdateJoined();
    EXPECT_EQ(soldier->lightSource.Get(), nullptr) << "dead " << dead;
    EXPECT_FALSE(soldier->irEnable) << "dead " << dead;
    EXPECT_TRUE(soldier->lightWanted) << "the wish stays for when a weapon can carry it";
  }
}

TEST_F(SoldierTest, ResettingTheZoomRunsTheZoomStepAtOnceWithTheResetFlag) {
  RecordingControl control;
  Ref<ProbeSoldier> soldier = MakeSoldier();
  // No simulation step is run in this test, so the one recorded call can only come from ResetZoom
  // itself.
  soldier->ResetZoom();
  ASSERT_EQ(control.pilots.size(), 1u);
  EXPECT_EQ(control.pilots[0], "zoom reset 0.000000");
}

}  // namespace
}  // namespace soldier_test
