// A vehicle's tank (consumed and refilled only where the world is owned,
// "Fuel" raised when it empties or fills from empty), the doors its crew
// positions close, and the animation sources its type makes by name: the
// dashboard instruments and the turret parts addressed by their path.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "modelanim/animation_holder.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_animation_sources.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"

namespace {

class FuelOwnerNetwork final : public ObjectNetwork {
 public:
  FuelOwnerNetwork() { InstallObjectNetwork(this); }
  ~FuelOwnerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // Read afresh by each IsServer call, so a test can flip ownership in the middle without
  // installing another network.
  bool server = true;
};

// Runs the postponed events when the test asks, as the World's pass does.
class FuelEventWorld final : public ObjectWorld {
 public:
  FuelEventWorld() { InstallObjectWorld(this); }
  ~FuelEventWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  // Goes by index and asks for the size each round, because a handler may postpone another event
  // while this one runs. Such an event joins the end of the queue and is still processed in the
  // same pass; iterators could be left dangling when the vector grows.
  void RunPass() {
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

constexpr int32_t kFuelEvent = 10;

// Coach has everything, Car has one seat and an empty list of cargo doors, and Van names a battery
// that nothing here supplies. Tests pick the class whose lack they want to see.
class FuelAndSourcesTest : public vehicles_test::VehicleTest {
 protected:
  FuelAndSourcesTest() {
    LODShape* const model = EnterModel("data\\coach");
    auto animations = std::make_unique<ModelAnimations>();
    // The order matters to the door numbers the tests expect: DoorF is 0, DoorR is 1 and DoorX is
    // 2, the same order as in the AnimationSources class below.
    for (const auto& [name, source] :
         {std::pair<const char*, const char*>{"frontDoor", "DoorF"}, {"rearDoor", "DoorR"}, {"lastDoor", "DoorX"}}) {
      animations->animations.Add(animation_type_text::MakeNamed(name, source));
    }
    model->animationHolder = std::move(animations);
    // Turret paths follow the order of the classes: Main is {0}, its First {0, 0}, its Second {0,
    // 1}, and Rear {1}. Second names its gun source "speed" on purpose, so that a turret's word
    // collides with an instrument's. The driver uses the last door and the gunner of Main shares
    // DoorR with the second cargo door.
    UseVehicles(
        " class Coach : VehicleBase { scope = 2; model = \"data\\coach\"; transportSoldier = 6;"
        "   driverDoor = \"DoorX\"; cargoDoors[] = {\"DoorF\", \"DoorR\"};"
        "   class AnimationSources { class DoorF { source = \"door\"; animPeriod = 1; };"
        "     class DoorR { source = \"door\"; animPeriod = 1; };"
        "     class DoorX { source = \"door\"; animPeriod = 1; }; };"
        "   class Turrets {"
        "     class Main : TurretBase { gunnerDoor = \"DoorR\"; animationSourceBody = \"mainTurn\";"
        "       animationSourceGun = \"mainGun\"; animationSourceHatch = \"mainHatch\";"
        "       class Turrets { class First : TurretBase { animationSourceBody = \"firstTurn\";"
        "           animationSourceGun = \"firstGun\"; animationSourceHatch = \"firstHatch\"; };"
        "         class Second : TurretBase { animationSourceBody = \"secondTurn\";"
        "           animationSourceGun = \"speed\"; animationSourceHatch = \"secondHatch\"; }; }; };"
        "     class Rear : TurretBase { animationSourceBody = \"rearTurn\"; animationSourceGun = \"rearGun\";"
        "       animationSourceHatch = \"rearHatch\"; }; }; };"
        " class Car : VehicleBase { scope = 2; transportSoldier = 1; cargoDoors[] = {}; };"
        " class Van : VehicleBase { scope = 2; electricalVitalParts[] = {\"Battery\"}; };");
  }

  // Asks the vehicle's type for the source that an animation naming this word would get. The word
  // serves twice, as the source of a throwaway animation and as the name looked up. An unknown
  // vehicle class gives an empty Ref, which a caller has to check before using it.
  Ref<AnimationSource> SourceNamed(const char* vehicle, const char* word) {
    auto* const type = const_cast<TransportType*>(Type(vehicle));
    if (type == nullptr) return Ref<AnimationSource>();
    const Ref<AnimationType> animation = animation_type_text::MakeNamed("probe", word);
    return type->GetAnimationSource(*animation, InternedString(word));
  }
};

// One call of ConsumeFuel: the tank is set to start, amount is taken (a negative one fills), and
// then the level, the answer and the logged events are compared. An empty events list means that
// no "Fuel" event may be raised.
struct FuelCase {
  const char* what;
  float start;
  float amount;
  float fuelAfter;
  bool answer;
  std::vector<bool> events;
};

// The expected answer is whether fuel is left after the call, not whether the full amount could be
// taken.
TEST_F(FuelAndSourcesTest, ConsumingFuelClampsToTheTankAndRaisesFuelWhenItEmptiesOrFillsFromEmpty) {
  GameStateConfigCodeCompiler compiler(GlobalGameState());
  // The handler text added below is script code, so a compiler has to be installed first. The
  // former one is kept and put back at the end, since this one lives on the test's stack.
  ConfigCodeCompiler* const previousCompiler = InstallConfigCodeCompiler(&compiler);
  FuelOwnerNetwork network;
  FuelEventWorld world;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // Taking 5 from 3 would leave -2, so the tank stops at 0 and one event carries false. Taking
  // -1000 from 0 would leave 1000, so it stops at 50 and the event carries true. Going from 50 to
  // 40 or from 10 to 15 crosses no empty mark and raises nothing. Amounts that are not finite are
  // ignored whole: an infinite one leaves 30 at 30, where plain clamping would have emptied the
  // tank.
  const FuelCase cases[] = {
      {"more than the tank holds", 3.0f, 5.0f, 0.0f, false, {false}},
      {"a refill of an empty tank past its capacity", 0.0f, -1000.0f, 50.0f, true, {true}},
      {"some of a full tank", 50.0f, 10.0f, 40.0f, true, {}},
      {"a refill of a tank holding some", 10.0f, -5.0f, 15.0f, true, {}},
      {"nothing from an empty tank", 0.0f, 0.0f, 0.0f, false, {}},
      {"no number", 30.0f, nan, 30.0f, true, {}},
      {"no number from an empty tank", 0.0f, nan, 0.0f, false, {}},
      {"an endless amount", 30.0f, infinity, 30.0f, true, {}},
      {"an endless refill", 0.0f, -infinity, 0.0f, false, {}},
  };
  for (const FuelCase& fuelCase : cases) {
    SCOPED_TRACE(fuelCase.what);
    // Starts each case with an empty array, both to drop the events of the case before and because
    // the handler can only append to an array that exists.
    GlobalGameState().VarSet("fuelLog", GameValue(GameArrayType()), false, false, nullptr);
    {
      const Ref<Transport> car = MakeVehicle("Car");
      ASSERT_TRUE(car);
      EXPECT_FLOAT_EQ(car->GetFuel(), 50.0f) << "a new vehicle starts full";
      // Element 1 of the event's arguments is the flag that tells filled (true) from emptied
      // (false); the handler adds it to the log as a one-element array.
      car->AddEventHandler(kFuelEvent, "fuelLog = fuelLog + [_this select 1]");
      // Set straight in the state, so that reaching the starting level does not itself go through
      // ConsumeFuel and raise an event.
      car->TransportState().fuel = fuelCase.start;
      EXPECT_EQ(car->ConsumeFuel(fuelCase.amount), fuelCase.answer);
      EXPECT_FLOAT_EQ(car->GetFuel(), fuelCase.fuelAfter);
      // Without this pass the event would still be waiting in the queue and the log would stay
      // empty.
      world.RunPass();
    }
    const GameValue log = GlobalGameState().VarGet("fuelLog", false, nullptr);
    std::vector<bool> events;
    if (log.GetType() == GameArray) {
      for (int32_t i = 0; i < log.GetArray().Size(); ++i) events.push_back(log.GetArray()[i].GetBool());
    }
    EXPECT_EQ(events, fuelCase.events);
  }
  // The script variables are global to the process, so the log is replaced by a default value
  // before the next test runs.
  GlobalGameState().VarSet("fuelLog", GameValue(), false, false, nullptr);
  InstallConfigCodeCompiler(previousCompiler);
}

// A client that does not own the world must leave the tank alone in both directions, whether
// consuming or refuelling.
TEST_F(FuelAndSourcesTest, FuelChangesOnlyWhereTheWorldIsOwned) {
  FuelOwnerNetwork network;
  network.server = false;
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  car->TransportState().fuel = 3.0f;
  // The answer comes from the untouched level of 3. Had the 5 been taken, the tank would be at 0
  // and the answer false.
  EXPECT_TRUE(car->ConsumeFuel(5.0f)) << "answers whether fuel was left";
  EXPECT_FLOAT_EQ(car->GetFuel(), 3.0f);
  car->TransportState().fuel = 0.0f;
  car->Refuel(20.0f);
  EXPECT_FLOAT_EQ(car->GetFuel(), 0.0f);

  // The same car and the same refuel now take effect, which shows that ownership alone held the
  // earlier call back.
  network.server = true;
  car->Refuel(20.0f);
  EXPECT_FLOAT_EQ(car->GetFuel(), 20.0f) << "a refuel is a negated consumption";
}

// Each position maps to a door index in the type, and closing by person must clear the wish of
// that one door only.
TEST_F(FuelAndSourcesTest, ThePositionsCloseTheirOwnDoors) {
  const Ref<Transport> coach = MakeVehicle("Coach");
  ASSERT_TRUE(coach);
  const TransportType& type = coach->Type();
  ASSERT_EQ(type.doors.Size(), 3);
  // The index of DoorX, which the config names as the driver's door.
  ASSERT_EQ(type.driverDoor, 2);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> walker = MakePerson();
  // Holds the riders for the whole test, since the table below keeps only raw pointers to them.
  std::vector<Ref<Person>> riders;
  ASSERT_TRUE(coach->GetInDriver(*driver));
  ASSERT_TRUE(coach->GetInTurret(coach->GetTurret(0), *gunner));
  // Fills all six seats, though there are only two cargo doors, so that seats past the last door
  // are tried too.
  for (int32_t seat = 0; seat < 6; ++seat) {
    riders.push_back(MakePerson());
    ASSERT_TRUE(coach->GetInCargo(*riders.back(), seat));
  }
  struct DoorCase {
    const char* what;
    const Person* unit;
    // Index into the vehicle's doors, or -1 for a person who has none.
    int32_t door;
  };
  // Cargo seats take the cargo door of their own number, and seats beyond the list share the last
  // one: seat 5 with two doors uses entry 1, DoorR.
  const DoorCase cases[] = {{"the driver", driver.Get(), 2},
                            {"the gunner", gunner.Get(), 1},
                            {"cargo seat 0", riders[0].Get(), 0},
                            {"cargo seat 1", riders[1].Get(), 1},
                            {"cargo seat 5 beyond the two cargo doors", riders[5].Get(), 1},
                            {"no crew", walker.Get(), -1}};
  for (const DoorCase& doorCase : cases) {
    SCOPED_TRACE(doorCase.what);
    EXPECT_EQ(coach->DoorOfPosition(*doorCase.unit), doorCase.door);
    AutoArray<DoorInfo>& doors = coach->TransportState().doors;
    // Every door is wanted open again before each case, so the one that ends up closed was closed
    // by this call.
    for (DoorInfo& door : doors) door.wantedOpen = true;
    coach->CloseDoorOf(*doorCase.unit);
    // For the walker the door is -1, which no index equals, so all three must still be wanted
    // open.
    for (int32_t i = 0; i < doors.Size(); ++i) EXPECT_EQ(doors[i].wantedOpen, i != doorCase.door) << i;
  }
  // The two indices just outside 0 to 2. There is nothing to compare; the calls must simply return
  // without touching memory beyond the list.
  for (const int32_t outside : {-1, 3}) coach->SetDoorWanted(outside, false);

  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(car->GetInCargo(*rider, 0));
  EXPECT_EQ(car->DoorOfPosition(*rider), -1) << "no cargo doors";
  // With door -1 this has nothing to close and must get through an empty list of cargo doors.
  car->CloseDoorOf(*rider);
  car->CleanUpCrew();
  coach->CleanUpCrew();
}

// Opening takes two steps: the call sets the wish, and only the door's phase decides the answer. A
// caller therefore repeats the question until it gets true.
TEST_F(FuelAndSourcesTest, APositionsDoorOpensOnAskingAndCountsOpenOnlyNearlyFullyOpen) {
  const Ref<Transport> coach = MakeVehicle("Coach");
  ASSERT_TRUE(coach);
  std::vector<Ref<Person>> riders;
  for (int32_t seat = 0; seat < 6; ++seat) {
    riders.push_back(MakePerson());
    ASSERT_TRUE(coach->GetInCargo(*riders.back(), seat));
  }
  AutoArray<DoorInfo>& doors = coach->TransportState().doors;
  // Only sets the wish; seat 5 is past the two cargo doors and falls back to door 1.
  coach->OpenDoorOf(*riders[5]);
  EXPECT_TRUE(doors[1].wantedOpen) << "seat 5 of two cargo doors uses the second";
  EXPECT_FALSE(doors[0].wantedOpen);
  // The phase is written by hand, as no simulation runs here. The limit lies above 0.99, and 1
  // passes it.
  doors[1].phase = 0.99f;
  EXPECT_FALSE(coach->OpenPositionDoor(*riders[5])) << "not yet open";
  doors[1].phase = 1.0f;
  EXPECT_TRUE(coach->OpenPositionDoor(*riders[5]));
  const Ref<Person> walker = MakePerson();
  // True means that nothing stands in the way, so someone without a position is not kept waiting
  // for a door that does not exist.
  EXPECT_TRUE(coach->OpenPositionDoor(*walker)) << "no position, no door";
  struct ForCase {
    const char* what;
    CrewPositionKind kind;
    bool turret;
    int32_t seat;
    int32_t door;
  };
  // These ask for a position before anyone sits there. In the last row the kind and seat alone
  // would give door 0, but the turret passed in wins and gives its gunner's door, 1.
  const ForCase cases[] = {{"the driver", CrewPositionKind::Driver, false, 0, 2},
                           {"cargo seat 0", CrewPositionKind::Cargo, false, 0, 0},
                           {"cargo seat 9 beyond the doors", CrewPositionKind::Cargo, false, 9, 1},
                           {"the turret given", CrewPositionKind::Cargo, true, 0, 1}};
  for (const ForCase& forCase : cases) {
    SCOPED_TRACE(forCase.what);
    // Clears wish and phase, so that each case starts from three shut doors and its own wish
    // stands out.
    for (DoorInfo& door : doors) {
      door.wantedOpen = false;
      door.phase = 0.0f;
    }
    // The answer is false because the phase is still 0, yet the wish must already be set on the
    // door of that position.
    EXPECT_FALSE(coach->OpenPositionDoorFor(forCase.kind, forCase.turret ? &coach->GetTurret(0) : nullptr,
                                            forCase.seat));
    for (int32_t i = 0; i < doors.Size(); ++i) EXPECT_EQ(doors[i].wantedOpen, i == forCase.door) << i;
  }
  // A state that lost its doors answers not open and changes nothing.
  doors.Clear();
  EXPECT_FALSE(coach->OpenPositionDoor(*riders[0]));
  coach->CleanUpCrew();
}

// The place is given as row and column: column 0 is the driver and column n is cargo seat n - 1.
TEST_F(FuelAndSourcesTest, RemovingACrewPlaceTakesThatPersonOutAtOnce) {
  const Ref<Transport> coach = MakeVehicle("Coach");
  ASSERT_TRUE(coach);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> first = MakePerson();
  const Ref<Person> second = MakePerson();
  ASSERT_TRUE(coach->GetInDriver(*driver));
  ASSERT_TRUE(coach->GetInCargo(*first, 0));
  ASSERT_TRUE(coach->GetInCargo(*second, 1));
  EXPECT_TRUE(coach->RemoveCrewAt(*second, 0, 2));
  EXPECT_EQ(coach->CargoSeat(1), nullptr) << "column 2 is cargo seat 1";
  EXPECT_EQ(coach->CargoSeat(0), first.Get());
  EXPECT_FALSE(coach->IsCrewMember(*second));
  // Column 40 would be cargo seat 39 of six. The call still answers true, so the answer does not
  // tell whether anyone was removed.
  EXPECT_TRUE(coach->RemoveCrewAt(*first, 0, 40)) << "a seat the vehicle lacks changes nothing";
  EXPECT_EQ(coach->CargoSeat(0), first.Get());
  EXPECT_TRUE(coach->RemoveCrewAt(*driver, 0, 0));
  EXPECT_EQ(coach->Driver(), nullptr);
  // Leaving must also undo the parent link, not just empty the seat.
  EXPECT_EQ(driver->HierParent(), nullptr);
  coach->CleanUpCrew();
}

TEST_F(FuelAndSourcesTest, LightsBurnOnlyWithTheElectricalPartsPresent) {
  const Ref<Transport> car = MakeVehicle("Car");
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(car);
  ASSERT_TRUE(van);
  car->SetPilotLight(true);
  EXPECT_EQ(car->GetLightsOn(), 1.0f);
  // Switched off so that the collision light is tested alone; either light is enough to give 1.
  car->SetPilotLight(false);
  car->SetCollisionLight(true);
  EXPECT_EQ(car->GetLightsOn(), 1.0f);
  // Both switches are on, so only the missing part can keep the result at 0.
  van->SetPilotLight(true);
  van->SetCollisionLight(true);
  EXPECT_EQ(van->GetLightsOn(), 0.0f) << "no battery";
}

// An instrument's word is matched before the turrets' words, and the source gives the same value
// as asking the vehicle directly.
TEST_F(FuelAndSourcesTest, InstrumentNamesMakeInstrumentSourcesThatReadTheVehiclesInstruments) {
  const Ref<Transport> coach = MakeVehicle("Coach");
  ASSERT_TRUE(coach);
  // Goes through the enum by number, so an instrument added to it is covered without changing this
  // test.
  for (int32_t i = 0; i < kVehicleInstrumentCount; ++i) {
    const char* const name = VehicleInstrumentName(static_cast<VehicleInstrument>(i));
    SCOPED_TRACE(name);
    const Ref<AnimationSource> source = SourceNamed("Coach", name);
    ASSERT_TRUE(source);
    EXPECT_STREQ(source->GetName().CStr(), name);
    // The case that counts is "speed", which is also the gun source of the turret Second.
    EXPECT_EQ(dynamic_cast<const AnimationSourceTurret*>(source.Get()), nullptr)
        << "an instrument name is an instrument even where a turret uses it";
    EXPECT_EQ(source->GetPhase(coach->TransportState(), *coach),
              coach->GetInstrumentValue(static_cast<VehicleInstrument>(i), coach->TransportState()));
  }
  // Starts at a different value than the one expected, so the check below fails if the lookup does
  // not write its result.
  VehicleInstrument found = VehicleInstrument::Speed;
  EXPECT_TRUE(FindVehicleInstrument("gmeterz", found));
  EXPECT_EQ(found, VehicleInstrument::GMeterZ);
  EXPECT_FALSE(FindVehicleInstrument("Speed", found)) << "the words are exact";
  EXPECT_FALSE(FindVehicleInstrument(nullptr, found));
}

// A turret source keeps a path of indices rather than a pointer, and follows it through the state
// it is given at each reading. One source can therefore read any vehicle's state, and has to cope
// with a path that leads nowhere.
TEST_F(FuelAndSourcesTest, TurretSourcesCarryTheirPathAndReadThatTurretsState) {
  const Ref<Transport> coach = MakeVehicle("Coach");
  ASSERT_TRUE(coach);
  struct SourceCase {
    const char* word;
    TurretSourcePart part;
    std::vector<int32_t> path;
  };
  // "MAINGUN" finds "mainGun", so turret words ignore case, unlike the instrument words.
  const SourceCase cases[] = {{"mainTurn", TurretSourcePart::Body, {0}},
                              {"MAINGUN", TurretSourcePart::Gun, {0}},
                              {"firstHatch", TurretSourcePart::Hatch, {0, 0}},
                              {"secondTurn", TurretSourcePart::Body, {0, 1}},
                              {"rearGun", TurretSourcePart::Gun, {1}}};
  TurretVisualState& second = coach->TransportState().Turret(0).Nested(1);
  // The two angles differ, so a body source that read xRot would give 0.25 instead of 0.5.
  second.yRot = 0.5f;
  second.xRot = 0.25f;
  TurretVisualState& rear = coach->TransportState().Turret(1);
  rear.xRot = -0.125f;
  for (const SourceCase& sourceCase : cases) {
    SCOPED_TRACE(sourceCase.word);
    const Ref<AnimationSource> source = SourceNamed("Coach", sourceCase.word);
    const auto* const turret = dynamic_cast<const AnimationSourceTurret*>(source.Get());
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->Part(), sourceCase.part);
    EXPECT_EQ(std::vector<int32_t>(turret->Path().begin(), turret->Path().end()), sourceCase.path);
  }
  EXPECT_FLOAT_EQ(SourceNamed("Coach", "secondTurn")->GetPhase(coach->TransportState(), *coach), 0.5f);
  EXPECT_FLOAT_EQ(SourceNamed("Coach", "rearGun")->GetPhase(coach->TransportState(), *coach), -0.125f);
  // Nothing has turned this gun, so it reads the starting angle.
  EXPECT_EQ(SourceNamed("Coach", "firstGun")->GetPhase(coach->TransportState(), *coach), 0.0f);
  // The hatch opens as the gunner turns out: closed over a hidden gunner.
  TurretVisualState& first = coach->TransportState().Turret(0).Nested(0);
  // The phase is the reverse of crewHidden: 0.25 hidden reads as 0.75 open.
  for (const float hidden : {0.0f, 0.25f, 1.0f}) {
    first.crewHidden = hidden;
    EXPECT_FLOAT_EQ(SourceNamed("Coach", "firstHatch")->GetPhase(coach->TransportState(), *coach), 1.0f - hidden);
  }

  // A path the vehicle's turrets no longer have reads 0.
  AutoArray<int32_t> lost;
  // Main has only the nested turrets 0 and 1, so {0, 2} fails at its second step.
  lost.Add(0);
  lost.Add(2);
  EXPECT_EQ(AnimationSourceTurret(RString("lost"), TurretSourcePart::Body, lost)
                .GetPhase(coach->TransportState(), *coach),
            0.0f);
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  // A source made for Coach is handed the state of a Car, which has no turret 1.
  EXPECT_EQ(SourceNamed("Coach", "rearGun")->GetPhase(car->TransportState(), *car), 0.0f) << "no turret there";
  const Ref<EntityAI> item = MakeItem();
  // Here the state does have the turret, with its gun at -0.125, but the owner is not a vehicle,
  // and that alone makes the reading 0.
  EXPECT_EQ(SourceNamed("Coach", "rearGun")->GetPhase(coach->TransportState(), *item), 0.0f) << "no vehicle";

  EXPECT_EQ(dynamic_cast<const AnimationSourceTurret*>(SourceNamed("Car", "mainTurn").Get()), nullptr)
      << "a type without that turret hands the word on";
}

}  // namespace
