// The parachute: the canopy's drag by its opening, the start in flight, a
// fall that opens the canopy, lands and ends the ride, crash damage from
// hard landings, the sea that never lets it rest (and the ride that ends
// there after ten minutes), no torque on land, the passenger's ways out,
// the tail values, message 74 and the archive; and the aircraft that let
// a unit out in flight under a parachute.

#include <gtest/gtest.h>

#include <cmath>

#include "config/param_archive.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"
#include "tests/vehicles/aircraft/parachute_fixtures.h"
#include "vehicles/aircraft/parachute_messages.h"

namespace parachute_test {
namespace {

using aircraft_test::ExitBrains;
using aircraft_test::ParachuteTest;

// gtest builds a new fixture object for each test, so UseParachutes runs again before each test
// body and MakeChute can be called straight away.
class ParachuteFallTest : public ParachuteTest {
 protected:
  ParachuteFallTest() { UseParachutes(); }
};

// Drag and OpenFactor are static and work on plain numbers, so this test needs no fixture, world
// or parachute.
TEST(ParachuteDrag, TheCanopyDragsAFifthOfATwentiethClosedAndInFullOnceOpen) {
  const Vector3 air(3.0f, -6.0f, 2.0f);
  // The drag of a fully open canopy is the yardstick: the cases below are judged as a share of it.
  const Vector3 full = Parachute::Drag(air, 1.0f);
  // Each axis adds a quadratic and a linear part that keep the sign of the air speed. Aside the
  // factors are 10 and 30, so 3 m/s gives 90 + 90 = 180. Upright they are 30 and 100, so -6 m/s
  // gives -1080 - 600 = -1680.
  EXPECT_NEAR(full.x, 3.0f * 3.0f * 10.0f + 3.0f * 30.0f, 1e-3f);
  EXPECT_NEAR(full.y, -36.0f * 30.0f - 600.0f, 1e-3f);
  EXPECT_NEAR(full.z, 4.0f * 10.0f + 60.0f, 1e-3f);
  struct Case {
    float openState;
    float share;
  };
  // k = (0.75 f^2 + 0.25 f) 0.95 + 0.05 for f = openState - 1 within 0 ... 1.
  const Case cases[] = {{0.0f, 0.05f}, {1.0f, 0.05f}, {1.5f, 0.05f + 0.95f * 0.3125f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
  // Worked for 1.5: f is 0.5, so 0.75 x 0.25 + 0.25 x 0.5 = 0.3125, and the share is 0.95 x 0.3125
  // + 0.05, about 0.347. The rows 0 and 3 lie outside the opening's span and must give the same
  // shares as 1 and 2.
  for (const Case& c : cases) {
    const Vector3 drag = Parachute::Drag(air, Parachute::OpenFactor(c.openState));
    EXPECT_NEAR(drag.y / full.y, c.share, 1e-5f) << c.openState;
    EXPECT_NEAR(drag.x / full.x, c.share, 1e-5f) << c.openState;
  }
}

TEST_F(ParachuteFallTest, PlacedInFlightItStartsFullyOpenFallingAtSevenMetresASecond) {
  ParachuteAuto& chute = MakeChute();
  // A contact left over from before the start is set on purpose. Without it the check that the
  // parachute is not on land would pass even if the start cleared nothing.
  chute.SetLandContact(true);
  EXPECT_EQ(StartParachuteFlight(chute), 150.0f);
  EXPECT_EQ(chute.ChuteState().openState, ParachuteVisualState::kOpen);
  // The compare is exact because the start sets this speed itself. No step has run that could have
  // changed it.
  EXPECT_EQ(chute.ChuteState().Speed(), Vector3(0.0f, -7.0f, 0.0f));
  EXPECT_FALSE(chute.IsOnLand());
  EXPECT_FALSE(chute.HasObjectContact());
  EXPECT_TRUE(chute.InFlight());
}

TEST_F(ParachuteFallTest, AFallOpensTheCanopySinksSlowlyLandsUnhurtPutsThePassengerOutAndDeletesItself) {
  // Its counts tell the two ways out apart: left is an ordinary exit, ejected one under a new
  // parachute.
  ExitBrains brains;
  HoldClock();
  ParachuteAuto& chute = MakeChute();
  SeatPassenger(chute);
  PlaceAt(chute, kLandX, 200.0f);
  // 1/0.7 s to start opening, 1/0.3 s more to open fully.
  Run(chute, 1.0f);
  // One second at 0.7 a second gives 0.7. The tolerance of 0.05 covers one step more or less,
  // which is 0.7 / 15 or about 0.047.
  EXPECT_NEAR(chute.ChuteState().openState, 0.7f, 0.05f);
  // Opening takes 1 / 0.7 + 1 / 0.3, about 4.8 s, so five seconds in all are just enough for the
  // exact compare with kOpen.
  Run(chute, 4.0f);
  EXPECT_EQ(chute.ChuteState().openState, ParachuteVisualState::kOpen);
  Run(chute, 10.0f);
  // The sink speed can only be measured in free fall, so a parachute that is already down ends the
  // test here.
  ASSERT_FALSE(chute.IsOnLand());
  // Fully open, it sinks where the drag 30 v^2 + 100 v carries its weight.
  const float weight = chute.GetMass() * Parachute::kGravity;
  // The positive root of 30 v^2 + 100 v - weight = 0. The 120 under the root is 4 x 30 and the
  // divisor 60 is 2 x 30.
  const float sink = (-100.0f + std::sqrt(100.0f * 100.0f + 120.0f * weight)) / 60.0f;
  EXPECT_NEAR(chute.ChuteState().Speed().y, -sink, 0.05f * sink);
  // Keeps the steady fall well below the 8.5 m/s at which an impact starts to hurt, which is why
  // the landing further down may expect a damage of exactly 0.
  EXPECT_LT(sink, 6.0f);
  // Stops in the very step that puts the passenger out, so the checks below see the parachute
  // before it is deleted. The bound of 120 s keeps a passenger who never leaves from hanging the
  // test.
  for (int i = 0; i < 15 * 120 && chute.Driver() != nullptr; ++i) StepOnce(chute);
  ASSERT_EQ(chute.Driver(), nullptr) << "height " << chute.ChuteState().Position().y;
  EXPECT_EQ(brains.left, 1);
  EXPECT_EQ(brains.ejected, 0) << "leaving a parachute makes no other";
  EXPECT_EQ(chute.ChuteState().openState, ParachuteVisualState::kCollapsed) << "no drop animation: at once";
  EXPECT_EQ(chute.GetDamage(), 0.0f) << "a soft landing";
  EXPECT_NEAR(chute.ChuteState().Position().y, kGroundHeight + 1.0f, 0.5f) << "standing on its base";
  EXPECT_FALSE(chute.IsMarkedDeleted());
  // Exit and deletion come in two separate steps: the parachute is still there after the step that
  // empties it, and the next step finds it empty and marks it.
  StepOnce(chute);
  EXPECT_TRUE(chute.IsMarkedDeleted()) << "the empty parachute goes";
}

TEST_F(ParachuteFallTest, WithoutADropAnimationTheFirstContactStepCollapsesItAndLetsThePassengerOut) {
  ExitBrains brains;
  ParachuteAuto& chute = MakeChute();
  SeatPassenger(chute);
  // The parachute stands with its position about 1 m above the ground, so from 1.3 m at 3 m/s it
  // touches down within a few steps.
  PlaceAt(chute, kLandX, 1.3f, Vector3(0.0f, -3.0f, 0.0f));
  // Set by hand, since the fall is far too short for the canopy to open by itself.
  chute.ChuteState().openState = ParachuteVisualState::kOpen;
  int steps = 0;
  // Nothing is stepped after the first contact, so the checks below prove that the collapse and
  // the exit happen in that same step.
  while (!chute.IsOnLand() && steps < 30) {
    StepOnce(chute);
    ++steps;
  }
  ASSERT_TRUE(chute.IsOnLand());
  EXPECT_EQ(chute.ChuteState().openState, ParachuteVisualState::kCollapsed);
  EXPECT_EQ(chute.Driver(), nullptr);
  EXPECT_EQ(brains.left, 1);
}

TEST_F(ParachuteFallTest, OnlyAnImpactAboveEightAndAHalfMetresASecondDamagesAndOnlyOnceASecond) {
  struct Case {
    const char* what;
    float sink;
    bool damaged;
  };
  // The first row sits on the limit itself, which does no damage yet. In the second, 8 m/s down
  // and 1.6 m/s along combine to about 8.16 m/s, still below 8.5, whereas simply adding them would
  // give 9.6 and hurt.
  const Case cases[] = {{"8.5 m/s", 8.5f, false}, {"8 m/s with 1.6 m/s along", 8.0f, false}, {"12 m/s", 12.0f, true}};
  float x = kLandX;
  for (const Case& c : cases) {
    // Each case away from the others' parachutes.
    x += 30.0f;
    ParachuteAuto& chute = MakeChute();
    const float along = c.sink == 8.0f ? 1.6f : 0.0f;
    // Deep enough in for a contact in the first step.
    PlaceAt(chute, x, 0.85f, Vector3(along, -c.sink, 0.0f));
    StepOnce(chute);
    ASSERT_TRUE(chute.IsOnLand()) << c.what;
    EXPECT_EQ(chute.GetDamage() > 0.0f, c.damaged) << c.what << ": " << chute.GetDamage();
    if (!c.damaged) continue;
    EXPECT_EQ(chute.crashSoundKind, 1) << "the ground";
    // The volume grows by 0.6 for each m/s above the limit: (12 - 8.5) x 0.6 = 2.1.
    EXPECT_NEAR(chute.crashSoundVolume, (c.sink - 8.5f) * 0.6f, 0.05f);
    // A second hard impact within the second does nothing more.
    const float once = chute.GetDamage();
    // The first impact changed place and speed, so both are set again. The two impacts are then
    // alike and differ only in the time since the last damage.
    PlaceAt(chute, x, 0.85f, Vector3(0.0f, -c.sink, 0.0f));
    StepOnce(chute);
    EXPECT_EQ(chute.GetDamage(), once) << c.what;
    // Lets the pause between two damages run out. The parachute moves on meanwhile, so it has to
    // be placed once more.
    Run(chute, 1.0f);
    PlaceAt(chute, x, 0.85f, Vector3(0.0f, -c.sink, 0.0f));
    StepOnce(chute);
    EXPECT_GT(chute.GetDamage(), once) << c.what << ": a second later it hurts again";
  }
}

// Land and water are told apart by two flags. Both end the ride, but the sea sets no land contact
// and gives no rest, so code that waits for IsOnLand would miss a landing in the sea.
TEST_F(ParachuteFallTest, InTheSeaItCollapsesAndLetsThePassengerOutButNeverRests) {
  ExitBrains brains;
  ParachuteAuto& chute = MakeChute();
  SeatPassenger(chute);
  chute.ChuteState().openState = ParachuteVisualState::kOpen;
  PlaceAt(chute, kSeaX, 1.5f, Vector3(0.0f, -2.0f, 0.0f));
  // Ten seconds leave time to reach the water, collapse, and then be slow for long enough that a
  // parachute able to rest there would have done so.
  Run(chute, 10.0f);
  EXPECT_TRUE(chute.IsInWater());
  EXPECT_FALSE(chute.IsOnLand()) << "water never counts as land";
  // The sea holds it up a thousandth as hard as land: it sinks on.
  EXPECT_LT(chute.ChuteState().Position().y, -1.0f);
  EXPECT_TRUE(chute.IsMoving()) << "slow in the sea for 10 s, it still does not rest";
  // The sea collapses the canopy like land and lets the passenger out.
  EXPECT_EQ(chute.ChuteState().openState, ParachuteVisualState::kCollapsed);
  EXPECT_EQ(brains.left, 1);
}

TEST_F(ParachuteFallTest, ARideThatNeverLandsEndsAfterTenMinutes) {
  ExitBrains brains;
  ParachuteAuto& chute = MakeChute();
  SeatPassenger(chute);
  // Held high in the air: every step starts it again 300 m up.
  for (int i = 0; i < 15 * 601 && chute.Driver() != nullptr; ++i) {
    // Lifted back once in 150 steps, which is ten seconds. An open canopy sinks less than 6 m/s,
    // so it loses under 60 m in between and never comes near the ground.
    if (i % 150 == 0) PlaceAt(chute, kLandX, 300.0f, Vector3(0.0f, -4.0f, 0.0f));
    StepOnce(chute);
  }
  EXPECT_EQ(chute.Driver(), nullptr);
  EXPECT_GE(chute.RideSeconds(), Parachute::kLongestRide);
  // The ride ends in the first step at or past the limit, so it can overshoot by about one step,
  // 1/15 s. The 0.2 leaves room for rounding over some nine thousand additions.
  EXPECT_LT(chute.RideSeconds(), Parachute::kLongestRide + 0.2f);
  StepOnce(chute);
  EXPECT_TRUE(chute.IsMarkedDeleted());
}

TEST_F(ParachuteFallTest, OnLandAloneItTakesNoTorqueWhateverTheContactsGive) {
  ParachuteAuto& chute = MakeChute();
  Matrix4 tilted = kIdentityMatrix4;
  // The tilt and the sideways speed make the contacts push off centre. In a level, straight
  // landing a zero torque could come from symmetry alone.
  tilted.orientation.SetRotationZ(0.3f);
  tilted.position = Vector3(kLandX, kGroundHeight + 0.9f, kZ);
  chute.Move(tilted);
  chute.SetSpeed(Vector3(4.0f, -2.0f, 3.0f));
  chute.SetModelSpeed(tilted.orientation.Transform(Vector3(4.0f, -2.0f, 3.0f)));
  chute.WakeUp();
  StepOnce(chute);
  ASSERT_TRUE(chute.IsOnLand());
  // The rule holds for land without water, so the test first makes sure that this is the case it
  // has set up.
  ASSERT_FALSE(chute.IsInWater());
  EXPECT_EQ(chute.LastTorque(), Vector3(0.0f, 0.0f, 0.0f));
  // In the air the canopy's drag turns it.
  ParachuteAuto& falling = MakeChute();
  PlaceAt(falling, kLandX, 100.0f, Vector3(6.0f, -5.0f, 0.0f));
  StepOnce(falling);
  EXPECT_GT(falling.LastTorque().SquaredSize(), 0.0f);
}

TEST_F(ParachuteFallTest, APassengerLeavesByHisUnitUnlessItIsDeadAndAnEmptyOneGoesAtOnce) {
  struct Case {
    const char* what;
    bool units;
    UnitLifeState life;
    int byUnit;
  };
  // The last column counts exits made through the unit. A dead unit or none at all gives 0, and
  // the parachute then has to put the person out itself.
  const Case cases[] = {{"alive", true, UnitLifeState::Alive, 1},
                        {"unconscious", true, UnitLifeState::Unconscious, 1},
                        {"dead", true, UnitLifeState::Dead, 0},
                        {"no unit", false, UnitLifeState::Alive, 0}};
  float x = kLandX;
  for (const Case& c : cases) {
    x += 30.0f;
    // Made anew for each case, so the counts start from zero.
    ExitBrains brains;
    brains.units = c.units;
    brains.life = c.life;
    ParachuteAuto& chute = MakeChute();
    Person& passenger = SeatPassenger(chute);
    // Below the height of about 1 m at which it stands, so the first step already has a contact.
    PlaceAt(chute, x, 0.9f);
    StepOnce(chute);
    EXPECT_EQ(chute.Driver(), nullptr) << c.what;
    EXPECT_EQ(brains.left, c.byUnit) << c.what;
    EXPECT_FALSE(chute.IsMarkedDeleted()) << c.what;
    // Where the unit handles the exit, its brains here merely count it. The person's place is
    // therefore checked just for the cases in which the parachute moved him.
    if (c.byUnit == 0) {
      // Put out at the driver's get-out point, upright.
      const Vector3 at = passenger.CurrentState().Position();
      EXPECT_NEAR(at.x, x + 1.5f, 0.3f) << c.what;
      // An upright part above 0.99 allows a lean of about 8 degrees.
      EXPECT_GT(passenger.CurrentState().Orientation().Up().y, 0.99f) << c.what;
    }
    StepOnce(chute);
    EXPECT_TRUE(chute.IsMarkedDeleted()) << c.what;
  }
}

// Stands in as the network for as long as it lives and puts the former one back at its end, so it
// has to be a local that outlives the steps and transfers of the test.
class ClientOrServer final : public ObjectNetwork {
 public:
  // The current network is read in the initialiser, before the body replaces it. The other way
  // round it would remember itself.
  ClientOrServer() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ~ClientOrServer() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;

 private:
  ObjectNetwork* previous_;
};

TEST_F(ParachuteFallTest, TheTailValuesAreZeroAfterEveryStepSoMessage74CarriesZero) {
  ClientOrServer network;
  ParachuteAuto& chute = MakeChute();
  EXPECT_EQ(chute.GetNMType(NMCUpdateGeneric), NetworkMessageUpdateParachute::kType);
  EXPECT_EQ(chute.GetNMType(NMCUpdatePosition), chute.Transport::GetNMType(NMCUpdatePosition));
  PlaceAt(chute, kLandX, 100.0f);
  // Both values start away from zero, so the zeros after the step must come from the step.
  chute.backRotor = 0.7f;
  chute.backRotorWanted = -0.4f;
  StepOnce(chute);
  EXPECT_EQ(chute.backRotor, 0.0f);
  EXPECT_EQ(chute.backRotorWanted, 0.0f);
  NetworkMessageUpdateParachute sent;
  // Filled beforehand, so that a transfer which skips the item would leave 0.5 and be noticed.
  sent.backRotorWanted = 0.5f;
  {
    NetworkMessageContext context(&sent, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    EXPECT_EQ(chute.TransferMsg(context), kNetworkTransferOk);
  }
  EXPECT_EQ(sent.backRotorWanted, 0.0f);
  // The error weighs the item 10 a unit, on both sides.
  const float base = chute.Transport::CalculateKindError(sent, NMCUpdateGeneric);
  sent.backRotorWanted = 0.25f;
  EXPECT_NEAR(chute.CalculateKindError(sent, NMCUpdateGeneric) - base, 2.5f, 1e-4f);
  NetworkMessageUpdateParachute earlier;
  // The record has its own error function beside the object's, and both must use the same weight.
  // The default record holds 0, so the difference is again 0.25.
  EXPECT_NEAR(sent.CalculateError(earlier) - sent.NetworkMessageUpdateTransport::CalculateError(earlier), 2.5f, 1e-4f);

  // The server's parachute takes nothing from a client; a client's copy
  // takes the wish within its range.
  NetworkMessageUpdateParachute received;
  // Out of range on purpose: the server must ignore it, and the client must cut it to 1.
  received.backRotorWanted = 5.0f;
  {
    NetworkMessageContext context(&received, nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    chute.TransferMsg(context);
  }
  EXPECT_EQ(chute.backRotorWanted, 0.0f);
  network.server = false;
  {
    NetworkMessageContext context(&received, nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    chute.TransferMsg(context);
  }
  EXPECT_EQ(chute.backRotorWanted, 1.0f);
}

TEST_F(ParachuteFallTest, TheArchiveKeepsTheOpeningAndTheTailSkipsDefaultsAndHoldsNothingInReducedVersions) {
  ParachuteAuto& chute = MakeChute();
  chute.ChuteState().openState = 1.25f;
  chute.backRotorWanted = 0.5f;
  {
    ParamArchiveSave archive(0x20000);
    ASSERT_EQ(chute.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    EXPECT_TRUE(root.FindEntry("openState"));
    EXPECT_TRUE(root.FindEntry("backRotorWanted"));
    EXPECT_FALSE(root.FindEntry("backRotor")) << "0 is not saved";
    ParachuteAuto& loaded = MakeChute();
    // Set away from the default. The archive has no such key, so the 0 read back shows that
    // loading writes the default over the old value.
    loaded.backRotor = 0.3f;
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
    EXPECT_EQ(loaded.ChuteState().openState, 1.25f);
    EXPECT_EQ(loaded.backRotorWanted, 0.5f);
    EXPECT_EQ(loaded.backRotor, 0.0f) << "a missing key reads as its default";
  }
  // The oldest of the two and the last version before 0x20000, so the border is checked from just
  // below.
  for (const int32_t version : {0x10000, 0x1FFFF}) {
    ParamArchiveSave archive(version);
    ASSERT_EQ(chute.Serialize(archive), LSOK);
    EXPECT_FALSE(entities_test::SavedRoot(archive).FindEntry("openState")) << version;
  }
  // A saved opening out of its range, or no number, is cut to it.
  ParamArchiveSave archive(0x20000);
  // Saves the transport's part alone. The parachute's keys are then absent and can be added by
  // hand with broken values.
  ASSERT_EQ(chute.Transport::Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  root.AddFloat("openState", 9.0f);
  root.AddFloat("backRotorWanted", std::nanf(""));
  ParachuteAuto& cut = MakeChute();
  ASSERT_EQ(entities_test::LoadBack(root, cut), LSOK);
  EXPECT_EQ(cut.ChuteState().openState, ParachuteVisualState::kCollapsed);
  EXPECT_EQ(cut.backRotorWanted, 0.0f);
}

TEST_F(ParachuteFallTest, TheTypeReadsThePilotPointAndTheDisplayUnits) {
  const auto* const type = static_cast<const ParachuteType*>(BoundType("TestParachute"));
  ASSERT_NE(type, nullptr);
  MakeChute();
  EXPECT_EQ(type->pilotPosition, Vector3(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(type->OpenAnimation(), nullptr) << "no skeleton";
  EXPECT_FALSE(type->HasDropAnimation());
  // The configured 30 km/h make about 8.33 m/s, and the cost below is its inverse: 3.6 / 30 = 0.12
  // s for each metre.
  EXPECT_NEAR(type->MaxSpeedMs(), 30.0f * 0.2777778f, 1e-5f);
  EXPECT_NEAR(type->FieldCost(0u, false), 3.6f / 30.0f, 1e-6f);
  EXPECT_NEAR(type->FieldCost(7u << 11, true), 2.0f * 3.6f / 30.0f, 1e-6f);
  // With 0 as the second argument 1500 m show as 1.5 km and 900 m stay metres. With 1, 1000 m show
  // as feet and 1853 m as nautical miles of 1852 m.
  EXPECT_NEAR(ParachuteType::DisplayDistance(1500.0f, 0), 1.5f, 1e-5f);
  EXPECT_EQ(ParachuteType::DisplayDistance(900.0f, 0), 900.0f);
  EXPECT_NEAR(ParachuteType::DisplayDistance(1000.0f, 1), 3280.83f, 1e-2f);
  EXPECT_NEAR(ParachuteType::DisplayDistance(1853.0f, 1), 1.0005f, 1e-3f);
}

// --- in-flight exits of the aircraft ------------------------------------------------------------

class AirplaneExitTest : public aircraft_test::AirplaneTest {
 protected:
  // SeatlessPlane inherits the whole of TestPlane and changes the ejection speed alone, so a
  // different outcome at the same height comes from that key.
  AirplaneExitTest() { UsePlanes(" class SeatlessPlane : TestPlane { ejectSpeed[] = {0, 1, 0}; };"); }
};

TEST_F(AirplaneExitTest, APilotGetsOutLowWithoutASeatAndIsEjectedUnderAParachuteHigherOrWithASeat) {
  struct Case {
    const char* plane;
    float height;
    bool ejected;
  };
  // The 30 m row sits on the limit, where a pilot without a seat still gets out in the ordinary
  // way. With a seat, 20 m are enough to be ejected.
  const Case cases[] = {{"SeatlessPlane", 20.0f, false},
                        {"SeatlessPlane", 30.0f, false},
                        {"SeatlessPlane", 40.0f, true},
                        {"TestPlane", 20.0f, true}};
  for (const Case& c : cases) {
    ExitBrains brains;
    AirplaneAuto& plane = MakePlane(c.plane);
    plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
    PlaceAt(plane, c.height);
    // Cleared after the placing, since a plane that still counts as landed would not test an exit
    // in flight.
    plane.SetLandContact(false);
    Person& pilot = SeatPilot(plane);
    plane.LeaveVehicle(pilot);
    EXPECT_EQ(brains.ejected, c.ejected ? 1 : 0) << c.plane << " at " << c.height;
    EXPECT_EQ(brains.left, c.ejected ? 0 : 1) << c.plane << " at " << c.height;
    EXPECT_EQ(plane.Driver(), nullptr) << c.plane << " at " << c.height;
    // Compared as a std::string, because two char pointers would compare addresses and not text.
    if (c.plane == std::string("TestPlane")) {
      // The seat throws him up at its speed.
      EXPECT_NEAR(brains.speedAtExit.y, 40.0f, 1e-3f);
    }
  }
}

TEST_F(AirplaneExitTest, ADeadPilotIsNotEjectedUnderAParachute) {
  ExitBrains brains;
  brains.life = UnitLifeState::Dead;
  AirplaneAuto& plane = MakePlane();
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  // Far above the 30 m limit, where a living pilot would be ejected, so that his death alone
  // explains the 0.
  PlaceAt(plane, 200.0f);
  Person& pilot = SeatPilot(plane);
  plane.LeaveVehicle(pilot);
  EXPECT_EQ(brains.ejected, 0);
}

class HelicopterExitTest : public aircraft_test::HelicopterTest {
 protected:
  HelicopterExitTest() { UseHelis(); }
};

TEST_F(HelicopterExitTest, AUnitLeavingMoreThanThirtyMetresUpTakesAParachute) {
  // 30 m itself still counts as low: the limit has to be passed, not reached.
  for (const float height : {25.0f, 30.0f, 35.0f}) {
    ExitBrains brains;
    HelicopterAuto& helicopter = MakeHeli();
    PlaceAt(helicopter, height);
    Person& pilot = SeatPilot(helicopter);
    helicopter.LeaveVehicle(pilot);
    EXPECT_EQ(brains.ejected, height > 30.0f ? 1 : 0) << height;
    EXPECT_EQ(brains.left, height > 30.0f ? 0 : 1) << height;
  }
}

}  // namespace
}  // namespace parachute_test
