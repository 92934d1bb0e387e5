// A character's weapon answers on the sample survivor: without a weapon
// proxy the shot starts at the pilot point and points along the aim; an
// aim selects the gun's wanted angles in the body's frame; an empty mode
// has no cartridge or upward aim; a scream is heard for 30 s; a gesture
// holds the hands' IK back; and a received transform is believed only
// when the character could have got there.

#include <gtest/gtest.h>

#include <cmath>

#include "core/name_hash_crc.h"
#include "entities/ai_noise.h"
#include "entities/entity_world.h"
#include "game/characters/animation/impulse_accumulator.h"
#include "game/characters/animation/man_weapon_rules.h"
#include "objects/object_network.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

using man_weapon_rules::AnglesOf;

// The fixture adds to ManAnimationTest a fixed answer to who simulates and a way to place the
// character. A test calls UseSurvivor first, since the others work on man_ and type_; the two
// received-transform tests then install a network of their own, which the destructor takes out
// again.
class ManWeaponAnswersTest : public ManAnimationTest {
 protected:
  // The server's (or a client's) word on who simulates.
  class FixedObjectNetwork final : public ObjectNetwork {
   public:
    // The answer is settled at construction, so one test can play the server, which judges
    // received positions, and another the client, which smooths them.
    explicit FixedObjectNetwork(bool server) : server_(server) {}
    bool IsServer() const override { return server_; }
    void CreateLocalObject(NetworkObject&) override {}

   private:
    bool server_;
  };
  // Tests install the address of a local FixedObjectNetwork, which dies when the test body ends.
  // Clearing the pointer here, also reached when an ASSERT leaves a test early, keeps the next
  // test from calling into a dead object.
  ~ManWeaponAnswersTest() override { InstallObjectNetwork(nullptr); }

  static Matrix4 At(const Vector3& position) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = position;
    return transform;
  }
};

TEST_F(ManWeaponAnswersTest, WithoutAWeaponProxyTheShotStartsAtThePilotPointAlongTheAim) {
  UseSurvivor();
  ManVisualState& state = man_->ManState();
  ASSERT_GE(type_->pilotPointIndex, 0);
  ASSERT_LT(type_->handsProxyIndex, 0) << "the survivor has no hands proxy";
  const WeaponModePtr none;
  // With a weapon proxy the exact flag chooses between two muzzle points; without one there is
  // nothing to choose, so both values must give the pilot point.
  for (const bool exact : {false, true}) {
    ExpectNearPoint(man_->GetMuzzlePosition(state, none, exact), man_->GetPilotPosition(state), "the pilot point");
  }
  // The aim's forward over the body's aim, carried by the body's turn.
  state.aimAdjustments.SetAim(TurnAboutY(0.3f));
  // Both turns are about Y, so they add: 0.3 for the aim over 0.2 for the body's aim gives the 0.5
  // expected of the axis. Both sides go through AnglesOf, so its sign convention cancels out.
  state.aimAdjustments.SetAimBody(TurnAboutY(0.2f));
  const Vector3 axis = man_->GetWeaponAxis(state, none, Vector3(0.0f, 0.0f, 1.0f), true);
  EXPECT_NEAR(AnglesOf(axis).yaw, AnglesOf(TurnAboutY(0.5f).orientation.Direction()).yaw, 1e-5f);
  man_->TurnBody(state, 1.0f);
  // GetWeaponAxis answers in the body's frame, GetWeaponDirection in the world's. The body's turn
  // of 1.0 therefore shows only here: 0.3 + 0.2 + 1.0 = 1.5.
  const Vector3 world = man_->GetWeaponDirection(TurretContextEx{}, none);
  EXPECT_NEAR(AnglesOf(world).yaw, AnglesOf(TurnAboutY(1.5f).orientation.Direction()).yaw, 1e-5f);
  Vector3 position;
  Vector3 direction;
  EXPECT_FALSE(man_->GetMuzzleWorld(position, direction)) << "no current weapon";
}

TEST_F(ManWeaponAnswersTest, AnEmptyModeHasNoCartridgeAndNoUpwardAim) {
  UseSurvivor();
  Matrix4 frame = kIdentityMatrix4;
  // A non-zero start value makes a write visible: a refused call that cleared the velocity would
  // fail the comparison below.
  Vector3 velocity(1.0f, 2.0f, 3.0f);
  EXPECT_FALSE(man_->GetCartridgeEjection(WeaponModePtr(), frame, velocity));
  EXPECT_TRUE(Logged("Cannot find cartridge pos, weapon index out of bounds"));
  EXPECT_EQ(velocity, Vector3(1.0f, 2.0f, 3.0f)) << "left as it was";

  // Set away from zero, so that a refused upward aim which still reset the wanted angle would be
  // noticed.
  man_->gunXRotWanted = 0.1f;
  EXPECT_FALSE(man_->AimForcedFire(TurretContextEx{}, WeaponModePtr()));
  EXPECT_FLOAT_EQ(man_->gunXRotWanted, 0.1f) << "nothing aimed";
  EXPECT_TRUE(man_->GetCurrentWeaponModeName().IsEmpty());
  EXPECT_FLOAT_EQ(man_->GetCurrentZeroing(), 0.0f);
  EXPECT_EQ(man_->GetNextAmmoType(), nullptr);
  EXPECT_EQ(man_->FindWeapon(0), nullptr);
  EXPECT_FALSE(man_->GetUsableWeaponMode().IsValid());
}

TEST_F(ManWeaponAnswersTest, AnAimSetsTheGunsWantedAnglesInTheBodysFrame) {
  UseSurvivor();
  ManVisualState& state = man_->ManState();
  man_->TurnBody(state, 0.4f);
  // Up and to the body's left by 0.25, as the world sees it.
  Matrix3 turn;
  // The body already stands at 0.4, so a world yaw of 0.65 leaves 0.65 - 0.4 = 0.25 for the gun.
  // An aim that forgot the body's turn would want 0.65.
  turn.SetRotationY(0.65f);
  Matrix3 raise;
  raise.SetRotationX(-0.3f);
  // The raise is applied before the turn, so the pitch stays 0.3 whatever the yaw. In the other
  // order the two angles would mix.
  const Vector3 direction = (turn * raise).Direction();
  // The gun is put where the aim should send it, so nothing is left to travel and the aim can
  // answer true at once.
  man_->gunYRot = 0.25f;
  man_->gunXRot = 0.3f;
  EXPECT_TRUE(man_->AimWeapon(TurretContextEx{}, WeaponModePtr(), direction));
  EXPECT_NEAR(man_->gunYRotWanted, 0.25f, 1e-5f);
  EXPECT_NEAR(man_->gunXRotWanted, 0.3f, 1e-5f);
  EXPECT_NEAR(man_->aimYaw, 0.25f, 1e-5f);
  EXPECT_NEAR(man_->aimPitch, 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(man_->aimOffsetYaw, 0.0f) << "a steady aim";

  // Pitch and yaw are packed into one vector to be compared exactly and together. A NaN that
  // leaked into either would fail too, since NaN equals nothing.
  const Vector3 before(man_->gunXRotWanted, man_->gunYRotWanted, 0.0f);
  Vector3 broken(NAN, 0.0f, 1.0f);
  EXPECT_FALSE(man_->AimWeapon(TurretContextEx{}, WeaponModePtr(), broken));
  EXPECT_EQ(Vector3(man_->gunXRotWanted, man_->gunYRotWanted, 0.0f), before) << "a broken direction aims nothing";
}

TEST_F(ManWeaponAnswersTest, AScreamIsHeardForThirtySeconds) {
  UseSurvivor();
  const Time now = CurrentEntityWorld().GetGameTime();
  EXPECT_FLOAT_EQ(man_->GetNoiseLevel(), 0.05f) << "never screamed";
  man_->whenScreamed = now.SubSeconds(1.0f);
  // Only a lower bound is checked: a scream counts 1.2 times a scale, and the louder of scream and
  // movement wins. The quiet answers are exact, because they fall to the floor of 0.05.
  EXPECT_GE(man_->GetNoiseLevel(), 1.2f);
  // 29 s and 31 s lie on either side of the limit, so the test does not depend on how exactly 30 s
  // is rounded.
  man_->whenScreamed = now.SubSeconds(29.0f);
  EXPECT_GE(man_->GetNoiseLevel(), 1.2f);
  man_->whenScreamed = now.SubSeconds(31.0f);
  EXPECT_FLOAT_EQ(man_->GetNoiseLevel(), 0.05f);
}

TEST_F(ManWeaponAnswersTest, ANamedNoiseIsTheTypesTemplateAtFullStrength) {
  UseSurvivor();
  struct RecordingSink final : AINoiseSink {
    void AddNoise(Entity* source, const Vector3& position, const AINoiseParams& params, float multiplier) override {
      ++count;
      from = source;
      // The product is kept, so the expected 40 holds only if the template's strength arrives with
      // a multiplier that leaves it unchanged.
      strength = params.strength * multiplier;
    }
    int count = 0;
    Entity* from = nullptr;
    float strength = 0.0f;
  } sink;
  // The sink is a local, so the previous one has to come back before the test ends. The checks
  // between are EXPECTs, which do not leave the function; an ASSERT among them could skip the
  // restore.
  AINoiseSink* const previous = InstallAINoiseSink(&sink);
  AINoiseParams scream;
  scream.strength = 40.0f;
  // Templates are keyed by the hash of their name, so the entry must be stored under CalcNameHash
  // for EmitNamedNoise to find it by text.
  type_->noiseTemplates[CalcNameHash("Scream")] = scream;
  EXPECT_TRUE(man_->EmitNamedNoise("Scream"));
  EXPECT_EQ(sink.count, 1);
  EXPECT_EQ(sink.from, man_.Get());
  EXPECT_FLOAT_EQ(sink.strength, 40.0f);
  EXPECT_FALSE(man_->EmitNamedNoise("Whisper"));
  EXPECT_FALSE(man_->EmitNamedNoise(nullptr));
  EXPECT_EQ(sink.count, 1) << "nothing for a name the type lacks";
  InstallAINoiseSink(previous);
}

TEST_F(ManWeaponAnswersTest, ACarriedLightGrowsTowardItsReachByBoundedSteps) {
  UseSurvivor();
  man_->lightRange = 0.0f;
  man_->UpdateCarriedLight(1.0f, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(man_->lightRange, 0.0f) << "no light wanted";
  man_->lightWanted = true;
  // The whole 50 is still to go, and a deltaT of 1 would cover it at once; the bound on a step
  // holds the range at 0.4.
  man_->UpdateCarriedLight(1.0f, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(man_->lightRangeTarget, 50.0f) << "nothing in the way";
  EXPECT_FLOAT_EQ(man_->lightRange, 0.4f) << "one bounded step";
  man_->lightRange = 49.9f;
  // Near the target the bound no longer matters: 0.1 is left, half of it is 0.05, and 49.9 becomes
  // 49.95.
  man_->UpdateCarriedLight(0.5f, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(man_->lightRange, 49.95f, 1e-4f) << "the rest of the way by deltaT";
}

TEST_F(ManWeaponAnswersTest, ImpulsesAreSummedPerTargetAndHandedOverOnTheNext) {
  UseSurvivor();
  const Ref<TestMan> other(new TestMan(*type_));
  {
    // The inner block exists for the accumulator's destructor, which hands over what is still
    // held. The other target is declared outside it, so it is alive to receive that last impulse.
    ImpulseAccumulator impulses;
    impulses.Add(man_.Get(), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    impulses.Add(man_.Get(), Vector3(2.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(man_->ImpulseForce(), Vector3()) << "held while the target stays";
    // A different target is what triggers the handover: the first one now gets 1 + 2 = 3 of force
    // and of torque, while the new target's impulse waits in turn.
    impulses.Add(other.Get(), Vector3(0.0f, 0.0f, 5.0f), Vector3());
    EXPECT_EQ(man_->ImpulseForce(), Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(man_->ImpulseTorque(), Vector3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(other->ImpulseForce(), Vector3());
  }
  EXPECT_EQ(other->ImpulseForce(), Vector3(0.0f, 0.0f, 5.0f)) << "the last sums are not lost";
}

TEST_F(ManWeaponAnswersTest, LeavingTheSightGivesTheGogglesTheirStateBackOnce) {
  UseSurvivor();
  // As a sight left it: goggles were on before it.
  man_->wasNVGActive = true;
  man_->wasNVGStateSet = false;
  man_->nvg = false;
  man_->flir = true;
  man_->useVisionModes = true;
  man_->UpdateVisionMode();
  EXPECT_TRUE(man_->nvg);
  EXPECT_FALSE(man_->flir);
  EXPECT_FALSE(man_->useVisionModes);
  // The goggles are switched off as a player might do it. If the remembered state were applied
  // again, the next update would turn them back on.
  man_->nvg = false;
  man_->UpdateVisionMode();
  EXPECT_FALSE(man_->nvg) << "given back once, not every frame";
}

TEST_F(ManWeaponAnswersTest, ARunningGestureCapsTheHandsIKButNotTheLegs) {
  UseSurvivor("class Wave: Default {};");
  ASSERT_TRUE(type_->gestureType);
  ManVisualState& state = man_->ManState();
  // The moves are reached as const, and the cast lets the test write curves with known weights
  // into the move itself, not into a copy.
  auto& stand = const_cast<MoveInfoMan&>(*man_->ResolvedMove(state.movesState.primary.move));
  const int32_t wave = type_->gestureType->GetMoveId("Wave");
  ASSERT_GE(wave, 0);
  auto& gesture = const_cast<MoveInfoGestureMan&>(*man_->GestureMove(wave));
  for (AutoArray<float>* curve : {&stand.rightHandIKCurve, &stand.leftHandIKCurve, &stand.rightLegIKCurve}) {
    curve->Clear();
    // One point makes the curve constant, so the weight does not depend on how far the move has
    // played.
    curve->Add(1.0f);
  }
  gesture.rightHandIKCurve.Clear();
  gesture.rightHandIKCurve.Add(0.3f);
  gesture.leftHandIKCurve.Clear();
  gesture.leftHandIKCurve.Add(1.0f);
  gesture.rightLegIKCurve.Clear();
  gesture.rightLegIKCurve.Add(0.0f);

  Man::LimbIKWeights weights = man_->GetLimbIKWeights(state);
  EXPECT_FLOAT_EQ(weights.rightHand, 1.0f) << "no gesture runs yet";
  // From here the smaller weight wins for each hand: min(1.0, 0.3) = 0.3 on the right and min(1.0,
  // 1.0) = 1.0 on the left. The gesture's 0.0 for the leg is not consulted.
  state.gesturesState.primary.move = wave;
  weights = man_->GetLimbIKWeights(state);
  EXPECT_FLOAT_EQ(weights.rightHand, 0.3f);
  EXPECT_FLOAT_EQ(weights.leftHand, 1.0f) << "a gesture never raises a weight";
  EXPECT_FLOAT_EQ(weights.rightLeg, 1.0f) << "the legs follow the primary moves only";
  for (AutoArray<float>* curve : {&stand.rightHandIKCurve, &stand.leftHandIKCurve, &stand.rightLegIKCurve}) {
    curve->Clear();
  }
}

TEST_F(ManWeaponAnswersTest, TheServerBelievesOnlyAReceivedPositionTheCharacterCouldReach) {
  UseSurvivor();
  FixedObjectNetwork server(true);
  InstallObjectNetwork(&server);
  ManVisualState& state = man_->ManState();
  state.SetTransform(At(Vector3(10.0f, 0.0f, 10.0f)));
  // The counter is static and may already have counted, so the test compares against its value at
  // the start.
  const int64_t refused = Man::RefusedControllerTransforms();

  // Six metres away: kept out whatever the time.
  man_->ctrlAcceptedTime = -10000;
  // The received stamp is 0, so an accepted time of -10000 means ten seconds have passed. Six
  // metres would then be a slow walk, and the five metre range alone refuses it.
  man_->SetPendingRemoteTransform(At(Vector3(16.0f, 0.0f, 10.0f)));
  EXPECT_FALSE(man_->SyncControllerState(state));
  ExpectNearPoint(state.Position(), Vector3(10.0f, 0.0f, 10.0f), "kept");
  EXPECT_EQ(Man::RefusedControllerTransforms(), refused + 1);
  EXPECT_EQ(man_->PendingRemoteTransform(), nullptr) << "used up";

  // 2.5 m in a tenth of a second is faster than any of its moves.
  man_->ctrlAcceptedTime = -100;
  man_->SetPendingRemoteTransform(At(Vector3(12.5f, 0.0f, 10.0f)));
  man_->SyncControllerState(state);
  ExpectNearPoint(state.Position(), Vector3(10.0f, 0.0f, 10.0f), "too fast");
  EXPECT_EQ(Man::RefusedControllerTransforms(), refused + 2);

  // The same in a second is a run: the midpoint is taken.
  man_->ctrlAcceptedTime = -1000;
  man_->SetPendingRemoteTransform(At(Vector3(12.5f, 0.0f, 10.0f)));
  // The refusals left the character at 10, so the midpoint is (10 + 12.5) / 2 = 11.25, reached at
  // a believable 2.5 m/s.
  man_->SyncControllerState(state);
  ExpectNearPoint(state.Position(), Vector3(11.25f, 0.0f, 10.0f), "the midpoint");
  EXPECT_EQ(man_->ctrlAcceptedTime, 0) << "the stamp of the taken transform";
  EXPECT_EQ(Man::RefusedControllerTransforms(), refused + 2);
}

TEST_F(ManWeaponAnswersTest, AClientSmoothsAReceivedTransformOverFiveSteps) {
  UseSurvivor();
  FixedObjectNetwork client(false);
  InstallObjectNetwork(&client);
  ManVisualState& state = man_->ManState();
  state.SetTransform(At(Vector3(0.0f, 0.0f, 0.0f)));
  man_->SetPendingRemoteTransform(At(Vector3(5.0f, 0.0f, 0.0f)));
  EXPECT_FALSE(man_->SyncControllerState(state));
  ExpectNearPoint(state.Position(), Vector3(1.0f, 0.0f, 0.0f), "a fifth of the way");
  // The steps are equal, 1 to 5 m, and not a fifth of what remains, which would give 1.8 at the
  // second. No new transform is set, so the character itself carries the rest of the way.
  for (int step = 2; step <= 5; ++step) {
    EXPECT_TRUE(man_->SyncControllerState(state)) << step;
    ExpectNearPoint(state.Position(), Vector3(static_cast<float>(step), 0.0f, 0.0f), "step");
  }
  EXPECT_FALSE(man_->SyncControllerState(state)) << "arrived";
}

}  // namespace
}  // namespace man_type_test
