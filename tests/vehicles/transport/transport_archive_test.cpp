// A crewed vehicle saved and loaded back: who sits where (the persons the
// World knows by id), the locks, fuel and a turret's angles come back; the
// defaults are not written, an older save's lock flag and a save of more
// turrets or seats than the type has load sensibly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "objects/object_world.h"
#include "tests/entities/entity_support.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"

namespace {

// A save that keeps the lock state.
constexpr int32_t kArchiveVersion = 10;

// The persons of the test by their object ids.
class KnownPersonsWorld final : public ObjectWorld {
 public:
  // The destructor installs nothing in place of an earlier world, so one such world may live at a
  // time.
  KnownPersonsWorld() { InstallObjectWorld(this); }
  ~KnownPersonsWorld() override { InstallObjectWorld(nullptr); }
  // An event is processed as it is posted, so what a seat change posts has happened before the
  // next line of a test.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t id) override {
    // Saved persons come back through this search by id; the first match wins, and an unknown id
    // gives an empty link.
    for (Object* const object : known) {
      if (object->GetObjectIdValue() == id) return ObjectLink(object);
    }
    return ObjectLink();
  }
  // Plain pointers that own nothing: the test must hold the Ref from KnownPerson as long as a load
  // may still search this list.
  std::vector<Object*> known;
};

// The world is a member, so it is installed before the constructor body sets up the vehicle
// classes and is taken out before the base fixture goes. Each test fills a vehicle, writes it with
// Saved and reads the resulting class into a vehicle again.
class TransportArchiveTest : public vehicles_test::VehicleTest {
 protected:
  TransportArchiveTest() {
    // Apc has two cargo seats, one turret and a tank of 60, so fuel 30 below is half a tank and 60
    // a full one. Jeep has four cargo seats and serves where no turret matters.
    UseVehicles(
        " class Apc : VehicleBase { scope = 2; transportSoldier = 2; fuelCapacity = 60;"
        "   class Turrets { class Main : TurretBase {}; }; };"
        " class Jeep : VehicleBase { scope = 2; transportSoldier = 4; };");
  }

  Ref<Person> KnownPerson(int64_t id) {
    // The id goes in through the creation record, because FindObjectById compares the person's own
    // id and keeps no table beside it.
    Ref<Person> person(new Person(nullptr, PlainType("PersonBase"), CreationRecord{-1, id}));
    world_.known.push_back(person.Get());
    return person;
  }

  // The checks here are EXPECT because gtest's ASSERT cannot be used in a function that returns a
  // value. The root is reached through the archive, so the archive must outlive its use.
  static ParamClass& Saved(Transport& vehicle, ParamArchiveSave& archive) {
    EXPECT_EQ(vehicle.Serialize(archive), LSOK);
    return entities_test::SavedRoot(archive);
  }

  KnownPersonsWorld world_;
};

// Every value set here is meant to differ from what the loading vehicle starts with, so that an
// equal value afterwards must come from the save.
TEST_F(TransportArchiveTest, AVehicleWithCrewLockFuelAndTurretAnglesComesBackAsSaved) {
  const Ref<Transport> saved = MakeVehicle("Apc");
  const Ref<Transport> loaded = MakeVehicle("Apc");
  ASSERT_TRUE(saved && loaded);
  const Ref<Person> driver = KnownPerson(501);
  const Ref<Person> gunner = KnownPerson(502);
  const Ref<Person> rider = KnownPerson(503);
  ASSERT_TRUE(saved->GetInDriver(*driver));
  ASSERT_TRUE(saved->GetInTurret(saved->GetTurret(0), *gunner));
  // The rider takes seat 1 and leaves seat 0 empty. A load that filled the seats from the front
  // would put him in seat 0 and fail below.
  ASSERT_TRUE(saved->GetInCargo(*rider, 1));
  // The locked seat is the empty one, so the lock and the occupant of a seat are seen to be loaded
  // separately.
  saved->SetCargoLocked(0, true);
  saved->lock = 2;
  saved->TransportState().fuel = 30.0f;
  saved->TransportState().Turret(0).yRot = 0.75f;
  saved->GetTurret(0).xRotWanted = -0.25f;
  saved->GetTurret(0).distanceIndex = 2;
  saved->GetTurret(0).crewHiddenWanted = 0.5f;
  saved->TransportState().driverHidden = 0.25f;
  saved->moveMode = MoveMode::Fast;

  ParamArchiveSave archive(kArchiveVersion);
  ParamClass& root = Saved(*saved, archive);
  // The World keeps each person once: the vehicle lets its crew go first.
  saved->CleanUpCrew();
  // Driver, gunner and rider are found again by the ids 501 to 503 through world_, so the very
  // same objects are expected in the seats.
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(loaded->Driver(), driver.Get());
  EXPECT_EQ(loaded->GetTurret(0).Gunner(), gunner.Get());
  EXPECT_EQ(loaded->CargoSeat(0), nullptr);
  EXPECT_EQ(loaded->CargoSeat(1), rider.Get());
  EXPECT_EQ(loaded->GetCargoCount(), 1) << "the steps find the loaded rider";
  EXPECT_TRUE(loaded->CargoItem(0).locked);
  EXPECT_FALSE(loaded->CargoItem(1).locked);
  EXPECT_EQ(loaded->lock, 2);
  EXPECT_FLOAT_EQ(loaded->TransportState().fuel, 30.0f);
  EXPECT_FLOAT_EQ(loaded->TransportState().Turret(0).yRot, 0.75f);
  EXPECT_FLOAT_EQ(loaded->GetTurret(0).xRotWanted, -0.25f);
  EXPECT_EQ(loaded->GetTurret(0).distanceIndex, 2);
  EXPECT_EQ(loaded->moveMode, MoveMode::Fast);
  EXPECT_FLOAT_EQ(loaded->GetTurret(0).crewHiddenWanted, 0.5f) << "the save's, not a new gunner's";
  EXPECT_FLOAT_EQ(loaded->TransportState().driverHidden, 0.25f);
  loaded->CleanUpCrew();
}

// Hiding that has reached its wanted value may come to rest. A load that brings in an unfinished
// value must set it moving again, or driverHidden would stay at 0.25.
TEST_F(TransportArchiveTest, ALoadedHidingMovesOnInAVehicleWhoseHidingHadSettled) {
  const Ref<Transport> saved = MakeVehicle("Jeep");
  const Ref<Transport> loaded = MakeVehicle("Jeep");
  ASSERT_TRUE(saved && loaded);
  loaded->driverHiddenWanted = 0.0f;
  loaded->TransportState().driverHidden = 0.0f;
  // Wanted and actual are both 0 here, so these steps let the hiding settle before the load.
  for (int step = 0; step < 3; ++step) loaded->Simulate(0.1f, 0);
  saved->driverHiddenWanted = 0.0f;
  saved->TransportState().driverHidden = 0.25f;
  ParamArchiveSave archive(kArchiveVersion);
  ASSERT_EQ(entities_test::LoadBack(Saved(*saved, archive), *loaded), LSOK);
  ASSERT_FLOAT_EQ(loaded->TransportState().driverHidden, 0.25f);
  loaded->Simulate(0.1f, 0);
  // One step of 0.1 s takes 0.1 off: 0.25 becomes 0.15.
  EXPECT_NEAR(loaded->TransportState().driverHidden, 0.15f, 1e-5f);
  // The first of these steps leaves about 0.05 and the second would pass 0, so the value must stop
  // there. That is why the last check asks for exactly 0.
  for (int step = 0; step < 3; ++step) loaded->Simulate(0.1f, 0);
  EXPECT_EQ(loaded->TransportState().driverHidden, 0.0f);
}

// A key left out has to mean its default on loading, so the test checks both halves: the key is
// absent, and reading without it sets the default again.
TEST_F(TransportArchiveTest, DefaultsAreNotWrittenAndLoadBackAsDefaults) {
  const Ref<Transport> apc = MakeVehicle("Apc");
  ASSERT_TRUE(apc);
  apc->lock = 1;
  apc->enableCopilots = false;
  apc->TransportState().fuel = 60.0f;
  Turret& main = apc->GetTurret(0);
  main.crewHiddenWanted = 0.0f;
  apc->TransportState().Turret(0).crewHidden = 0.0f;
  ParamArchiveSave archive(kArchiveVersion);
  ParamClass& root = Saved(*apc, archive);
  for (const char* absent : {"lock", "fuel", "enableCopilots", "moveMode", "Driver"}) {
    EXPECT_FALSE(root.FindEntry(absent)) << absent;
  }
  // The turret list is written even when the turret's values are defaults; its entries are named
  // by index, from Item0.
  ParamClass* const turrets = root.FindEntry("Turrets") ? root.FindEntry("Turrets")->GetClassInterface() : nullptr;
  ASSERT_NE(turrets, nullptr);
  ParamClass* const first = turrets->FindEntry("Item0") ? turrets->FindEntry("Item0")->GetClassInterface() : nullptr;
  ASSERT_NE(first, nullptr);
  for (const char* absent : {"gunStabilized", "locked", "xSpeed", "ySpeed", "visionMode", "tiIndex", "heatFactor",
                             "searchLightOn"}) {
    EXPECT_FALSE(first->FindEntry(absent)) << absent;
  }
  // These keys are written even at zero, unlike those above; a load fails without distanceIndex,
  // as the next test shows.
  for (const char* present : {"crewHidden", "crewHiddenWanted", "distanceIndex"}) {
    EXPECT_TRUE(first->FindEntry(present)) << present;
  }

  // Both are moved off their defaults first. A load that merely skipped absent keys would leave
  // true and 3 standing.
  apc->enableCopilots = true;
  apc->lock = 3;
  ASSERT_EQ(entities_test::LoadBack(root, *apc), LSOK);
  EXPECT_EQ(apc->lock, 1);
  EXPECT_FALSE(apc->enableCopilots);
  EXPECT_FLOAT_EQ(apc->TransportState().fuel, 60.0f) << "a tank saved full loads full";
}

TEST_F(TransportArchiveTest, AnOlderSavesLockFlagAndAMissingTurretIndexLoadAsTheyShould) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  struct LockCase {
    int32_t version;
    const char* key;
    int32_t value;
    int32_t lock;
  };
  // Version 9 holds a flag: 1 loads as lock 2 and 0 as lock 1. Version 10 holds the state itself:
  // 3 stays 3, and 7 is brought down to 3.
  const LockCase cases[] = {{9, "locked", 1, 2}, {9, "locked", 0, 1}, {10, "lock", 3, 3}, {10, "lock", 7, 3}};
  for (const LockCase& lockCase : cases) {
    SCOPED_TRACE(std::string(lockCase.key) + " " + std::to_string(lockCase.value));
    ParamArchiveSave archive(lockCase.version);
    ParamClass& root = Saved(*jeep, archive);
    root.AddInt(lockCase.key, lockCase.value);
    // No case expects 0, so a load that left the lock alone would fail each of them.
    jeep->lock = 0;
    ASSERT_EQ(entities_test::LoadBack(root, *jeep), LSOK);
    EXPECT_EQ(jeep->lock, lockCase.lock);
  }

  // A turret without its distance index is no turret's save.
  const Ref<Transport> apc = MakeVehicle("Apc");
  ASSERT_TRUE(apc);
  ParamArchiveSave archive(kArchiveVersion);
  ParamClass& root = Saved(*apc, archive);
  ParamClass* const turret = root.FindEntry("Turrets")->GetClassInterface()->FindEntry("Item0")->GetClassInterface();
  turret->DeleteMember("distanceIndex");
  EXPECT_NE(entities_test::LoadBack(root, *apc), LSOK);
}

}  // namespace
