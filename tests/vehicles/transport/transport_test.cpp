/*
 * Builds vehicles from small config classes and checks how they behave as a whole: their starting
 * state, state blending, driver weapons, crew seats, vital parts, remote updates and script class.
 * The fixture's constructor sets up the classes, then each test makes its own vehicles and people
 * and drives them through their public methods. The vehicle world, object network, crew brains and
 * object scripts are shared hooks, so a test that installs one takes it out again before the local
 * object behind it is gone. Tests that still have people seated at their end either empty the
 * vehicle with CleanUpCrew or let the vehicle go first and check that it released them.
 */
#include "vehicles/transport/transport.h"

#include <gtest/gtest.h>

#include "entities/entity_messages.h"
#include "network/messages/network_object.h"
#include "objects/object_network.h"
#include "objects/object_scripts.h"
#include "vehicles/crew_brains.h"
#include "src/script/vm/script_types.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/vehicle_world.h"

namespace {

using vehicles_test::VehicleTest;

// Counts the category names asked for and answers 7 for "vehicle".
class CategoryWorld : public VehicleWorld {
 public:
  // The name must not be null, because strings are built from it. Each call replaces the stored
  // name, so asked holds the last one.
  int32_t EntityCategoryId(const char* name) override {
    asked = name;
    return std::string(name) == "vehicle" ? 7 : 0;
  }
  std::string asked;
};

class TransportTest : public VehicleTest {
 protected:
  TransportTest() {
    EnterModel("data\\truck");
    // Truck serves most tests: three cargo seats, a turret Main with Top nested inside it, a
    // turret Rear beside it, and three render targets of which Blank has no camera. Views and
    // CargoViews name a model that is not entered here; the test that makes them enters it first.
    UseVehicles(
        " class Truck : VehicleBase { scope = 2; model = \"data\\truck\"; transportSoldier = 3;"
        "   hideProxyInCombat = 1; fuelCapacity = 80; destrType = 6;"
        "   class RenderTargets { class Mirror { renderTarget = \"rendertarget0\";"
        "       class CameraView1 { pointPosition = \"mirror_pos\"; pointDirection = \"mirror_dir\"; }; };"
        "     class Blank { renderTarget = \"rendertarget1\"; };"
        "     class Rear { renderTarget = \"rendertarget2\";"
        "       class CameraView1 { pointPosition = \"rear_pos\"; pointDirection = \"rear_dir\"; }; }; };"
        "   class Turrets { class Main : TurretBase { gunnerName = \"main\"; canHideGunner = 1; initTurn = 45;"
        "       class Turrets { class Top : TurretBase { gunnerName = \"top\"; }; }; };"
        "     class Rear : TurretBase { gunnerName = \"rear\"; }; }; };"
        " class Gun : ItemBase {}; class Cannon : ItemBase {};"
        " class Views : VehicleBase { scope = 2; model = \"data\\views\";"
        "   class Turrets { class Main : TurretBase { primaryGunner = 1; gunnerUsesPilotView = 1; }; }; };"
        " class Plug : ItemBase {};"
        " class Van : VehicleBase { scope = 2; class Cargo { itemsCargoSize[] = {4, 4}; };"
        "   engineVitalParts[] = {\"Plug\"}; };"
        " class Battery : ItemBase {};"
        " class Hearse : VehicleBase { scope = 2; transportSoldier = 2; ejectDeadDriver = 1; ejectDeadCargo = 1;"
        "   class Turrets { class Main : TurretBase { ejectDeadGunner = 1; }; }; };"
        " class Tomb : VehicleBase { scope = 2; transportSoldier = 1; };"
        " class Wagon : VehicleBase { scope = 2; class Cargo { itemsCargoSize[] = {4, 4}; };"
        "   engineVitalParts[] = {\"Plug\"}; electricalVitalParts[] = {\"Battery\"}; };"
        " class CargoViews : VehicleBase { scope = 2; model = \"data\\views\";"
        "   class Turrets { class Main : TurretBase { primaryGunner = 1; }; }; };"
        " class Bus : VehicleBase { scope = 2; preciseGetInOut = 1; getOutAction = \"ManActGetOutBus\";"
        "   transportSoldier = 3; cargoPreciseGetInOut[] = {0, 1}; cargoGetOutAction[] = {\"GetOutA\", \"GetOutB\"};"
        "   class Turrets { class Main : TurretBase { class Turrets { class Top : TurretBase {"
        "     gunnerGetOutAction = \"ManActGetOutTop\"; }; }; }; }; };");
  }
};

TEST_F(TransportTest, ANewVehicleStandsReadyWithItsSeatsTurretsAndStateFromTheType) {
  CategoryWorld world;
  // The world must be in place before the truck is made, because the category is asked for during
  // creation. The earlier world is put back right after, so the shared pointer does not keep
  // pointing at this local object.
  VehicleWorld* const previous = InstallVehicleWorld(&world);
  const Ref<Transport> truck = MakeVehicle("Truck");
  InstallVehicleWorld(previous);
  ASSERT_TRUE(truck);
  EXPECT_TRUE(truck->engineOff);
  EXPECT_EQ(truck->GetEngineOnValue(), 0.0f);
  EXPECT_EQ(truck->lock, 1);
  EXPECT_EQ(truck->moveMode, MoveMode::Formation);
  EXPECT_EQ(truck->ejectCrewTime, kNeverTime);
  EXPECT_EQ(truck->wreckTime, kNeverTime);
  EXPECT_EQ(truck->pathIndex, -1);
  EXPECT_TRUE(truck->driverFreelook);
  EXPECT_FLOAT_EQ(truck->driverHiddenWanted, 1.0f);
  // The range is half open: 0 can occur, 1 cannot.
  EXPECT_GE(truck->randomizer, 0.0f);
  EXPECT_LT(truck->randomizer, 1.0f);
  EXPECT_EQ(truck->GetDestructType(), DestructType::Engine);
  EXPECT_EQ(truck->Driver(), nullptr);
  ASSERT_EQ(truck->CargoSeatCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(truck->CargoItem(i).man);
    EXPECT_FALSE(truck->CargoItem(i).locked);
  }
  // One turret per turret type, in order, the nested one inside its parent.
  ASSERT_EQ(truck->TurretCount(), 2);
  // Indexes count the direct children of the vehicle's Turrets class. Top does not take a number
  // here and is reached through its parent, so Rear is 1 and not 2.
  EXPECT_EQ(truck->GetTurret(0).Type().gunnerName, "main");
  EXPECT_EQ(truck->GetTurret(1).Type().gunnerName, "rear");
  ASSERT_EQ(truck->GetTurret(0).NestedCount(), 1);
  EXPECT_EQ(truck->GetTurret(0).Nested(0).Type().gunnerName, "top");
  EXPECT_EQ(&truck->GetTurret(0).Vehicle(), truck.Get());
  // Main sets canHideGunner and starts out wanting its gunner hidden; Rear does not set it itself
  // and starts at 0.
  EXPECT_FLOAT_EQ(truck->GetTurret(0).crewHiddenWanted, 1.0f);
  EXPECT_FLOAT_EQ(truck->GetTurret(1).crewHiddenWanted, 0.0f);
  ASSERT_EQ(truck->SoundControllerValues().Size(), kSoundControllerCount);
  for (const float value : truck->SoundControllerValues()) EXPECT_EQ(value, 0.0f);
  // The description without a camera source gets no run-time record.
  ASSERT_EQ(truck->RenderTargets().Size(), 2);
  // The config lists three targets, but the camera-less one in the middle is dropped. Index 1 is
  // therefore rendertarget2, so a run-time index is not the target's place in the config.
  EXPECT_EQ(truck->RenderTargets()[0]->Description()->name, "rendertarget0");
  EXPECT_EQ(truck->RenderTargets()[1]->Description()->name, "rendertarget2");
  EXPECT_EQ(world.asked, "vehicle");
  EXPECT_EQ(truck->Radio(), nullptr);

  const TransportVisualState& state = truck->TransportState();
  // A new vehicle starts with a full tank, here the fuelCapacity of 80.
  EXPECT_FLOAT_EQ(state.fuel, 80.0f);
  EXPECT_FLOAT_EQ(state.driverHidden, 1.0f);
  EXPECT_TRUE(state.blendFlag);
  ASSERT_EQ(state.TurretCount(), 2);
  // The config gives initTurn in degrees and the state keeps radians: 45 * 0.017453292 is about
  // 0.7854.
  EXPECT_NEAR(state.Turret(0).yRot, 45.0f * 0.017453292f, 1e-6f);
  EXPECT_FLOAT_EQ(state.Turret(0).crewHidden, 1.0f);
  EXPECT_EQ(state.Turret(0).NestedCount(), 1);
}

TEST_F(TransportTest, ItsStatesInterpolateFuelHidingTurretsAndTheBlendFlag) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  // The test works on clones, so the truck's own state stays as it was. The output is a clone too,
  // which gives it the same turret tree before Interpolate writes into it. Clone returns the base
  // type, hence the casts.
  const Ref<ObjectVisualState> earlierCopy = truck->TransportState().Clone();
  const Ref<ObjectVisualState> laterCopy = truck->TransportState().Clone();
  const Ref<ObjectVisualState> outCopy = truck->TransportState().Clone();
  auto& earlier = static_cast<TransportVisualState&>(*earlierCopy);
  auto& later = static_cast<TransportVisualState&>(*laterCopy);
  auto& out = static_cast<TransportVisualState&>(*outCopy);
  earlier.fuel = 10.0f;
  later.fuel = 30.0f;
  earlier.Turret(0).Nested(0).xRot = 0.0f;
  later.Turret(0).Nested(0).xRot = 1.0f;
  later.blendFlag = false;
  // At 0.25 the fuel is 10 + 0.25 * (30 - 10) = 15, and the nested turret's angle goes a quarter
  // of the way from 0 to 1, which shows that the blend reaches down the turret tree.
  earlier.Interpolate(later, 0.25f, out);
  EXPECT_FLOAT_EQ(out.fuel, 15.0f);
  EXPECT_FLOAT_EQ(out.Turret(0).Nested(0).xRot, 0.25f);
  // A flag has no value in between: a quarter of the way along it already reads the later state's
  // false, although the earlier state and the output both began with true.
  EXPECT_FALSE(out.blendFlag);
  // At t = 0 the blend is this state.
  earlier.driverHidden = 0.25f;
  later.driverHidden = 1.0f;
  earlier.extraTransforms[0].position = Vector3(1.0f, 2.0f, 3.0f);
  later.extraTransforms[0].position = Vector3(-5.0f, 0.0f, 0.0f);
  earlier.Interpolate(later, 0.0f, out);
  EXPECT_FLOAT_EQ(out.fuel, 10.0f);
  EXPECT_FLOAT_EQ(out.driverHidden, 0.25f);
  EXPECT_FLOAT_EQ(out.extraTransforms[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(out.extraTransforms[0].position.z, 3.0f);
  // A copy is deep: the copied tree does not share the turret states.
  EXPECT_NE(&earlier.Turret(0), &truck->TransportState().Turret(0));
  // The flag of the earlier state was never cleared, so copying that state gives true.
  out.CopyFrom(earlier);
  EXPECT_FLOAT_EQ(out.fuel, 10.0f);
  EXPECT_TRUE(out.blendFlag);
}

TEST_F(TransportTest, TheDriverPositionsWeaponsHolderKeepsOrderAndRemovesAsAsked) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  PositionWeapons& items = truck->DriverItems();
  const Ref<EntityAI> first = MakeItem("Gun");
  const Ref<EntityAI> second = MakeItem("Gun");
  const Ref<EntityAI> third = MakeItem("Cannon");
  for (const Ref<EntityAI>& item : {first, second, third}) EXPECT_TRUE(items.AddWeapon(*truck, *item));
  // Adding a weapon also makes the vehicle its parent in the hierarchy; removing it clears that
  // again, as checked below.
  EXPECT_EQ(first->HierParent(), truck.Get());
  // The name matches both guns (case ignored): only the first goes.
  EXPECT_TRUE(items.RemoveWeaponByName("gun"));
  ASSERT_EQ(items.Weapons().Size(), 2);
  EXPECT_EQ(items.Weapons().Get(0), second.Get());
  // Removal by name deletes the item as well as taking it out of the list. The test's own
  // reference keeps the object alive, so it can still be looked at.
  EXPECT_TRUE(first->IsMarkedDeleted());
  EXPECT_EQ(first->HierParent(), nullptr);
  EXPECT_FALSE(items.RemoveWeaponByName("Rifle"));
  // Removal from the end: the predicate sees the last item first.
  std::vector<EntityAI*> seen;
  // The predicate answers true to remove an item. The holder is left with second and third, so
  // third at index 1 is seen first, then second at index 0. Going backwards means that a removal
  // does not shift the items still to be visited.
  items.RemoveWeapons([&](EntityAI& item) {
    seen.push_back(&item);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<EntityAI*>{third.Get(), second.Get()}));
  EXPECT_EQ(items.Weapons().Size(), 0);
  // The item has already left the list, so there is nothing to remove and the answer is false.
  EXPECT_FALSE(items.RemoveWeapon(*third));
}

TEST_F(TransportTest, TheCurrentWeaponModeForgetsAWeaponThatIsGone) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  // The mode is declared outside the block so that it outlives the gun and still carries the
  // earlier answer when it is filled again.
  WeaponModePtr mode;
  {
    const Ref<EntityAI> gun = MakeItem();
    truck->DriverItems().AddWeapon(*truck, *gun);
    truck->GetWeaponsState()->SetCurrentWeapon(WeaponModePtr(gun.Get(), 0, 0));
    truck->DriverItems().GetCurrentWeapon(mode);
    EXPECT_EQ(mode.GetWeapon(), gun.Get());
    // This takes the gun out of the holder, and the end of the block drops the test's own
    // reference. The next query must work without the weapon that the state had selected.
    truck->DriverItems().RemoveAllWeapons();
  }
  // The caller's mode may hold anything from before, so a query that finds no weapon has to
  // overwrite all three parts: no weapon, and -1 for both muzzle and mode.
  truck->DriverItems().GetCurrentWeapon(mode);
  EXPECT_EQ(mode.GetWeapon(), nullptr);
  EXPECT_EQ(mode.muzzle, -1);
  EXPECT_EQ(mode.mode, -1);
}

TEST_F(TransportTest, AHitWhileTheEngineRunsSetsOffTheDamageAlarm) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  truck->OnHit(nullptr, 0.1f, nullptr, false);
  EXPECT_FALSE(truck->damageAlarm);
  // The same hit is repeated and the engine flag is the one thing that changes. Setting the flag
  // directly keeps the start conditions of EngineOn out of this test.
  truck->engineOff = false;
  truck->OnHit(nullptr, 0.1f, nullptr, false);
  EXPECT_TRUE(truck->damageAlarm);
  EXPECT_EQ(truck->GetEngineOnValue(), 1.0f);
}

TEST_F(TransportTest, SeatsTakeOnePersonAndReleaseThemWhenTheVehicleGoes) {
  // Both people are made outside the block so that they outlive the truck and their reference
  // counts can be read afterwards.
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  {
    const Ref<Transport> truck = MakeVehicle("Truck");
    ASSERT_TRUE(truck);
    EXPECT_TRUE(truck->GetInDriver(*rider));
    // The driver seat's holder is put out first.
    EXPECT_TRUE(truck->GetInDriver(*driver));
    EXPECT_FALSE(truck->IsCrewMember(*rider));
    EXPECT_TRUE(truck->GetInCargo(*rider, 2));
    // Seat 1 is free, yet the call fails because the rider already sits in seat 2.
    EXPECT_FALSE(truck->GetInCargo(*rider, 1)) << "a seated person moves through the crew moves";
    const Ref<Person> third = MakePerson();
    // Three seats give the indexes 0 to 2, so 3 is the first one out of range. The refusal must
    // also leave the person outside the crew.
    EXPECT_FALSE(truck->GetInCargo(*third, 3)) << "a seat past the seats is refused";
    EXPECT_FALSE(truck->IsCrewMember(*third));
    truck->GetTurret(0).Nested(0).SetGunner(third.Get());
    EXPECT_TRUE(truck->IsCrewed());
    EXPECT_EQ(truck->GetDrivingBrain(), driver.Get());
  }
  // The vehicle held one reference to each person while they sat in it.
  EXPECT_EQ(driver->RefCounter(), 1);
  EXPECT_EQ(rider->RefCounter(), 1);
}

// Inside-view levels at 1000 (gunner), 1100 (pilot) and 1200 (cargo).
constexpr const char* kViewsModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]},
  {"resolution": 1100, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]},
  {"resolution": 1200, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]}]})";

TEST_F(TransportTest, InsideViewsFallBackBetweenThePilotAndCargoLevels) {
  // The model has levels at 1, 1100 and 1200 and none at 1000, so a gunner has no view level of
  // his own and must be given another one.
  LODShape* const model = EnterModel("data\\views", kViewsModel);
  ASSERT_NE(model, nullptr);
  const Ref<Transport> views = MakeVehicle("Views");
  ASSERT_TRUE(views);
  const LODShape* const shape = views->GetShape();
  ASSERT_NE(shape, nullptr);
  // The level indexes are looked up by resolution instead of being assumed from the order in the
  // model text.
  int32_t pilot = -1;
  int32_t cargo = -1;
  for (int32_t i = 0; i < shape->levelCount; ++i) {
    if (shape->resolutions[i] == 1100.0f) pilot = i;
    if (shape->resolutions[i] == 1200.0f) cargo = i;
  }
  ASSERT_GE(pilot, 0);
  ASSERT_GE(cargo, 0);
  EXPECT_EQ(views->GetInsideViewLevel(CrewPositionKind::Driver), pilot);
  EXPECT_EQ(views->GetInsideViewLevel(CrewPositionKind::Cargo), cargo);
  // No gunner level: the primary gunner's type chooses the pilot's view.
  EXPECT_EQ(views->GetInsideViewLevel(CrewPositionKind::Gunner), pilot);
  // A position of no kind has no inside view, which is reported as -1.
  EXPECT_EQ(views->GetInsideViewLevel(CrewPositionKind::None), -1);
  const Ref<Transport> cargoViews = MakeVehicle("CargoViews");
  ASSERT_TRUE(cargoViews);
  // This class leaves out gunnerUsesPilotView, and its primary gunner gets the cargo level where
  // Views gave the pilot's.
  EXPECT_EQ(cargoViews->GetInsideViewLevel(CrewPositionKind::Gunner), cargo);
}

TEST_F(TransportTest, VitalPartsArePresentOnceTheCargoCarriesEveryNamedPart) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  // A type that names no vital parts needs none, so the answer is true even for an empty vehicle.
  EXPECT_TRUE(truck->EngineVitalPartsPresent());
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  ASSERT_NE(van->GetCargo(), nullptr);
  // "Plug" has no slot: it is asked of the cargo by its name.
  EXPECT_FALSE(van->EngineVitalPartsPresent());
  EXPECT_TRUE(van->ElectricalVitalPartsPresent());
  const Ref<EntityAI> gun = MakeItem("Gun");
  ASSERT_TRUE(van->GetCargo()->AddEntity(van.Get(), *gun));
  // Having something in the cargo is not enough; the item must be of the named class.
  EXPECT_FALSE(van->EngineVitalPartsPresent());
  const Ref<EntityAI> plug = MakeItem("Plug");
  ASSERT_TRUE(van->GetCargo()->AddEntity(van.Get(), *plug));
  EXPECT_TRUE(van->EngineVitalPartsPresent());
  // The cargo's items are the vehicle's children after its crew.
  std::vector<NetworkObject*> children;
  // Returning false lets the walk go on, so both children are collected. Nobody sits in this van,
  // which leaves just the cargo items, in the order they were added.
  van->ForEachChildren([&](NetworkObject& child) {
    children.push_back(&child);
    return false;
  });
  EXPECT_EQ(children, (std::vector<NetworkObject*>{gun.Get(), plug.Get()}));
  van->GetCargo()->Clear();
}

// Stands in as the object network for as long as it lives. It installs itself when made and leaves
// no network installed when it goes, so it must be declared before the vehicles that use it and
// must not be nested in another one.
class VehicleOwnerNetwork final : public ObjectNetwork {
 public:
  VehicleOwnerNetwork() { InstallObjectNetwork(this); }
  ~VehicleOwnerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // A plain member, so a test can change from server to client while its vehicle stays the same.
  bool server = true;
};

TEST_F(TransportTest, OnTheServerNoClientsUpdateOfAVehicleOrItsTurretsIsTaken) {
  VehicleOwnerNetwork network;
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  Turret& nested = truck->GetTurret(0).Nested(0);
  NetworkMessageUpdateVehicle message;
  // Each update class is tried on the vehicle, on a direct turret and on a nested one, since a
  // turret answers for itself and could take what its vehicle refuses.
  for (const int32_t updateClass : {NMCUpdateGeneric, NMCUpdatePosition, NMCUpdateBacktracking}) {
    SCOPED_TRACE(updateClass);
    EXPECT_FALSE(truck->AcceptsRemoteUpdate(message, 60, updateClass));
    EXPECT_FALSE(truck->GetTurret(1).AcceptsRemoteUpdate(message, 67, updateClass));
    EXPECT_FALSE(nested.AcceptsRemoteUpdate(message, 113, updateClass));
  }
  // The same objects now run as a client, where the generic update refused above must be accepted.
  network.server = false;
  EXPECT_TRUE(truck->AcceptsRemoteUpdate(message, 60, NMCUpdateGeneric)) << "a client takes the server's";
  EXPECT_TRUE(nested.AcceptsRemoteUpdate(message, 67, NMCUpdateGeneric));
}

// Every person has a unit.
class UnitBrains final : public CrewBrains {
 public:
  // Keeps whatever brains were installed before and puts them back at the end. Declared first in a
  // test, it is destroyed after the vehicles and people made later.
  UnitBrains() : previous_(InstallCrewBrains(this)) {}
  ~UnitBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }

 private:
  CrewBrains* previous_;
};

TEST_F(TransportTest, AfterDamageTheDeadCrewIsThrownOutAsTheTypeSays) {
  UnitBrains brains;
  const Ref<Transport> hearse = MakeVehicle("Hearse");
  const Ref<Transport> tomb = MakeVehicle("Tomb");
  ASSERT_TRUE(hearse && tomb);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> deadRider = MakePerson();
  const Ref<Person> livingRider = MakePerson();
  const Ref<Person> kept = MakePerson();
  ASSERT_TRUE(hearse->GetInDriver(*driver));
  ASSERT_TRUE(hearse->GetInTurret(hearse->GetTurret(0), *gunner));
  ASSERT_TRUE(hearse->GetInCargo(*deadRider, 0));
  ASSERT_TRUE(hearse->GetInCargo(*livingRider, 1));
  ASSERT_TRUE(tomb->GetInDriver(*kept));
  // Everyone but livingRider gets full damage, so the hearse carries both dead and living people
  // while the tomb carries one dead driver.
  for (const Ref<Person>& person : {driver, gunner, deadRider, kept}) person->SetDamage(1.0f, true);

  // Hearse sets ejectDeadDriver, ejectDeadCargo and the turret's ejectDeadGunner, so its dead
  // leave all three kinds of seat. Tomb sets none of these keys and its dead driver stays.
  hearse->OnDamaged();
  tomb->OnDamaged();
  EXPECT_EQ(hearse->Driver(), nullptr);
  EXPECT_EQ(hearse->GetTurret(0).Gunner(), nullptr);
  EXPECT_EQ(hearse->CargoSeat(0), nullptr);
  EXPECT_EQ(hearse->CargoSeat(1), livingRider.Get()) << "the living ride on";
  EXPECT_EQ(tomb->Driver(), kept.Get()) << "a type that keeps its dead";
  EXPECT_FALSE(hearse->IsDestroyedFlag());
  // The first call dealt with a dead crew in a vehicle that was not destroyed itself. Now the
  // vehicle's own damage is full, and the same call marks it destroyed.
  hearse->SetDamage(1.0f, true);
  hearse->OnDamaged();
  EXPECT_TRUE(hearse->IsDestroyedFlag());
  hearse->CleanUpCrew();
  tomb->CleanUpCrew();
}

TEST_F(TransportTest, TakingACargoSeatsPersonOutTakesThatSeatsPersonWhoeverIsNamed) {
  UnitBrains brains;
  const Ref<Transport> hearse = MakeVehicle("Hearse");
  ASSERT_TRUE(hearse);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(hearse->GetInDriver(*driver));
  ASSERT_TRUE(hearse->GetInCargo(*rider, 0));
  // The place that is passed in decides who leaves, not the person. The driver is named, but the
  // rider in cargo seat 0 is the one taken out, and the call still reports success.
  EXPECT_TRUE(hearse->RemoveCrewAt(*driver, 0, 1)) << "the driver named for cargo seat 0";
  EXPECT_EQ(hearse->Driver(), driver.Get()) << "the driver stays";
  EXPECT_EQ(hearse->CargoSeat(0), nullptr);
  EXPECT_FALSE(hearse->IsCrewMember(*rider));
  hearse->CleanUpCrew();
}

TEST_F(TransportTest, TakingAVitalPartOutStopsTheEngineAndPutsTheLightsOut) {
  const Ref<Transport> wagon = MakeVehicle("Wagon");
  ASSERT_TRUE(wagon);
  const Ref<EntityAI> plug = MakeItem("Plug");
  const Ref<EntityAI> battery = MakeItem("Battery");
  const Ref<EntityAI> gun = MakeItem("Gun");
  // All three items must be in the cargo before the engine and the lights are switched on, because
  // the engine needs the plug and the lights need the battery.
  for (const Ref<EntityAI>& item : {plug, battery, gun}) ASSERT_TRUE(wagon->GetCargo()->AddEntity(wagon.Get(), *item));
  ASSERT_TRUE(wagon->EngineOn());
  wagon->SetPilotLight(true);
  ASSERT_EQ(wagon->GetLightsOn(), 1.0f);

  ASSERT_TRUE(wagon->RemoveEntityInCargo(*gun));
  EXPECT_FALSE(wagon->engineOff) << "any other item leaves the engine running";
  EXPECT_EQ(wagon->GetLightsOn(), 1.0f);
  // Each system depends on its own list of parts: without the battery the lights go out at once,
  // while the engine runs on until the plug is taken.
  ASSERT_TRUE(wagon->RemoveEntityInCargo(*battery));
  EXPECT_EQ(wagon->GetLightsOn(), 0.0f);
  EXPECT_FALSE(wagon->engineOff) << "the engine needs only its own parts";
  ASSERT_TRUE(wagon->RemoveEntityInCargo(*plug));
  EXPECT_TRUE(wagon->engineOff);
  EXPECT_FALSE(wagon->EngineOn()) << "nor starts again without it";
}

}  // namespace

namespace {

// Scripts that bind "Object" and, when asked, "Transport": they record the
// class each native object is attached to.
class BoundScripts : public ObjectScripts {
 public:
  // The flag decides whether a lookup of "Transport" finds a class. Any other name gives null in
  // both cases.
  explicit BoundScripts(bool bindsTransport) : bindsTransport_(bindsTransport) {}
  zrn::Class* ObjectClass() const override { return &objectClass_; }
  zrn::Class* NativeClass(const char* name) const override {
    return bindsTransport_ && std::string(name) == "Transport" ? &transportClass_ : nullptr;
  }
  void AttachInstance(zrn::Instance& instance, zrn::Class& cls) const override { instance.SetClass(&cls); }
  void DetachInstance(zrn::Instance& instance) const override { instance.SetClass(nullptr); }
  zrn::Class* TransportClass() const { return &transportClass_; }
  zrn::Class* BaseClass() const { return &objectClass_; }

 private:
  bool bindsTransport_;
  // Both are mutable because the interface's const methods hand them out as plain pointers. The
  // second is given the address of the first, and both last as long as this object.
  mutable zrn::Class objectClass_{"Object", nullptr, 0, nullptr, 0};
  mutable zrn::Class transportClass_{"Transport", nullptr, 1, &objectClass_, 0};
};

TEST_F(TransportTest, ANewVehicleBelongsToTheScriptsTransportClassOnlyWhenTheyBindOne) {
  {
    const BoundScripts scripts(true);
    InstallObjectScripts(&scripts);
    // The truck is declared after the scripts and so is destroyed before them, which means the
    // class pointer it holds does not outlive the class.
    const Ref<Transport> truck = MakeVehicle("Truck");
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->GetClass(), scripts.TransportClass());
    // The shared pointer must be cleared before the local scripts end with the block.
    InstallObjectScripts(nullptr);
  }
  {
    const BoundScripts scripts(false);
    InstallObjectScripts(&scripts);
    const Ref<Transport> truck = MakeVehicle("Truck");
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->GetClass(), scripts.BaseClass()) << "without a bound Transport class the object's stays";
    InstallObjectScripts(nullptr);
  }
  const Ref<Transport> unbound = MakeVehicle("Truck");
  ASSERT_TRUE(unbound);
  EXPECT_EQ(unbound->GetClass(), nullptr) << "an object the scripts never attached is not attached later";
}

TEST_F(TransportTest, APersonsPreciseGetOutReadsItsSeatFromTheVehicle) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> front = MakePerson();
  const Ref<Person> back = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> outside = MakePerson();
  ASSERT_TRUE(bus->GetInDriver(*driver));
  ASSERT_TRUE(bus->GetInCargo(*front, 0));
  ASSERT_TRUE(bus->GetInCargo(*back, 2));
  // The gunner is set on the nested turret directly, which lets the test check that the search
  // goes below the first level of turrets.
  bus->GetTurret(0).Nested(0).SetGunner(gunner.Get());
  // A person is handed just this interface, so the checks below use the vehicle as the get-out
  // code sees it.
  const IGetOutTransport& seats = *bus;

  EXPECT_EQ(seats.Driver(), driver.Get());
  EXPECT_EQ(seats.CargoSeatCount(), 3);
  EXPECT_EQ(seats.CargoSeat(1), nullptr);
  EXPECT_EQ(seats.CargoSeat(3), nullptr) << "a seat past the end holds nobody";
  EXPECT_EQ(seats.CargoSeat(-1), nullptr);
  const TurretGetOutKeys* const top = seats.TurretOf(*gunner);
  ASSERT_NE(top, nullptr) << "a nested turret's gunner is found";
  // The config says "ManActGetOutTop"; the move names lose their "ManAct" prefix when the type is
  // read.
  EXPECT_EQ(top->gunnerGetOutAction, "GetOutTop");
  EXPECT_EQ(seats.TurretOf(*outside), nullptr);

  EXPECT_EQ(driver->GetPreciseGetOutAction(seats), "GetOutBus");
  EXPECT_EQ(front->GetPreciseGetOutAction(seats), "") << "seat 0 is not precise";
  // The lists have two entries for three seats, so seats past the end use the last one: seat 2
  // reads index 1, which is precise and gives "GetOutB". Seat 0 reads its own 0 and gets no
  // action.
  EXPECT_EQ(back->GetPreciseGetOutAction(seats), "GetOutB") << "seat 2 reads the lists' last entries";
  EXPECT_EQ(gunner->GetPreciseGetOutAction(seats), "") << "the turret's model gives no precise get-out";
  // Somebody who holds no seat gets an empty action and not an error.
  EXPECT_EQ(outside->GetPreciseGetOutAction(seats), "");
  bus->CleanUpCrew();
}

}  // namespace
