// What drawing a vehicle's level needs ready, and what it hands the scene
// besides its own model: the crew the level shows (every one in an inside
// view, else the driver and gunners only turned out, the riders up to the
// first seat the level does not place) each loaded with what he carries,
// the gunners drawn at their seats (at the model's origin during a precise
// get-in), the attachments at the level's item proxies, and what the
// crew's proxies cost to draw.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "entities/proxy_types.h"
#include "entities/weapons_state.h"
#include "models/lod_shape.h"
#include "objects/object_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_visual_state.h"

namespace crew_preload_test {
namespace {

// The driver, the gunner and one cargo seat in the outside level and in
// the pilot's inside view (1100); an item proxy in the outside level.
constexpr const char* kCrewedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "m\\wheelslot", "id": 1, "position": [0, 2, 2], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "m\\rocket", "id": 1, "position": [1.5, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "m\\rocket", "id": 2, "position": [-1.5, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": 1100, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";
// A person, and a wheel of two levels: boxes of 12 faces each.
constexpr const char* kPersonModel = R"({
  "levels": [{"resolution": 1.0, "boxes": [{"min": [-0.3, 0, -0.3], "max": [0.3, 2, 0.3]}]}]
})";
// Both levels hold the same box, so the level a wheel is drawn at shows in the request's level
// index and not in its position.
constexpr const char* kWheelModel = R"({
  "levels": [{"resolution": 1.0, "boxes": [{"min": [-0.4, -0.4, -0.1], "max": [0.4, 0.4, 0.1]}]},
             {"resolution": 2.0, "boxes": [{"min": [-0.4, -0.4, -0.1], "max": [0.4, 0.4, 0.1]}]}]
})";

// A person whose own proxies are not yet loaded while he says so.
class LoadingPerson final : public Person {
 public:
  LoadingPerson(LODShape* model, EntityAIType* type) : Person(model, type, CreationRecord{}) {}
  // The arguments are ignored and the answer is `loaded` alone, so a test decides for each person
  // whether he holds the vehicle's level back.
  bool PreloadProxies(int32_t, float, bool) const override { return loaded; }
  bool loaded = true;
};

// The draw list.
class RecordingScene final : public ObjectScene {
 public:
  // The destructor installs null instead of an earlier scene, so a second scene must not be
  // created until the first is gone; otherwise the end of the first would remove the second. The
  // tests below keep each one to its own block, call or loop pass where another follows.
  RecordingScene() { InstallObjectScene(this); }
  ~RecordingScene() override { InstallObjectScene(nullptr); }
  void AddObjectToDraw(const ObjectDrawRequest& request) override { drawn.push_back(request); }
  // Gives the first request for the object, or null if it was not drawn. The pointer leads into
  // `drawn`, so it holds only until another request is added or the scene ends.
  const ObjectDrawRequest* Of(const Object& object) const {
    for (const ObjectDrawRequest& request : drawn) {
      if (request.object == &object) return &request;
    }
    return nullptr;
  }
  std::vector<ObjectDrawRequest> drawn;
};

// Every person plays a precise get-in.
class GettingIn final : public CrewPerson {
 public:
  GettingIn() : previous_(InstallCrewPerson(this)) {}
  ~GettingIn() override { InstallCrewPerson(previous_); }
  // The answer is the same for everybody, so the turret's own setting decides whether a gunner is
  // drawn at the origin.
  bool IsPlayingGetInOut(const Person&) const override { return true; }

 private:
  CrewPerson* previous_;
};

class OneSlot final : public InventorySlotTable {
 public:
  // Slot 10 is the number the attachment test passes to AddAttachment. Name and number must stay
  // paired, since the wheel item and the wheelslot proxy both refer to the slot as "wheel".
  int32_t FindSlot(const char* name) const override { return std::string(name) == "wheel" ? 10 : -1; }
  const char* SlotName(int32_t id) const override { return id == 10 ? "wheel" : ""; }
};

// Every item is a magazine of two guided missiles filling the first two
// weapon proxies, with the rounds left given.
class RocketMagazines final : public WeaponItems {
 public:
  // The current WeaponItems is read in the initialiser, before the body installs this object, so
  // the destructor restores what was there before.
  RocketMagazines() : previous_(&CurrentWeaponItems()) { InstallWeaponItems(this); }
  ~RocketMagazines() override { InstallWeaponItems(previous_); }
  bool IsMagazine(const EntityAI&) const override { return true; }
  // The facts are built afresh at each call from `loaded` and `round`, so a test can fire a round
  // by lowering `loaded`, without touching the magazine on the vehicle. `round` stays null until a
  // test gives it a model.
  std::optional<MissileMagazineFacts> MissileMagazineOf(const EntityAI&) const override {
    return MissileMagazineFacts{true, 0, 2, loaded, round};
  }
  const LODShape* round = nullptr;
  int32_t loaded = 2;

 private:
  WeaponItems* previous_;
};

class CrewPreloadTest : public vehicles_test::VehicleTest {
 protected:
  // The slot table is installed before the configuration that names the "wheel" slot, and the
  // models are entered under the paths used here, one of which is the model entry of Crewed.
  CrewPreloadTest() {
    InstallInventorySlots(&slots_);
    EnterModel("data\\preloaded", kCrewedModel);
    personModel_ = EnterModel("data\\person", kPersonModel);
    wheelModel_ = EnterModel("data\\wheel", kWheelModel);
    // A proxy class is named "Proxy" followed by the last part of the proxy's name in the model,
    // so the driverseat proxy belongs to Proxydriverseat. crewPosition is 0 for the driver's seat,
    // 1 for the gunner's and 3 for cargo. The Main turret of PreciseGunner derives from TurretBase
    // again, so it repeats canHideGunner and differs from that of Crewed by preciseGetInOut.
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Crewed : VehicleBase { scope = 2; model = \"data\\preloaded\"; hideProxyInCombat = 1;"
              "   transportSoldier = 2; class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };"
              " class PreciseGunner : Crewed {"
              "   class Turrets { class Main : TurretBase { canHideGunner = 1; preciseGetInOut = 2; }; }; };"
              " class Wheel : ItemBase { inventorySlot[] = {\"wheel\"}; }; };"
              " class CfgNonAIVehicles {"
              "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; };"
              "  class Proxygunnerseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 1; };"
              "  class Proxycargoseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 3; };"
              "  class Proxywheelslot { scope = 2; simulation = \"proxyinventory\"; model = \"\";"
              "    inventorySlot[] = {\"wheel\"}; };"
              "  class Proxyrocket { scope = 2; simulation = \"maverickweapon\"; model = \"\"; }; };");
  }
  // The table is a member and is destroyed after this body, so it is uninstalled while it still
  // exists.
  ~CrewPreloadTest() override { InstallInventorySlots(nullptr); }

  Ref<LoadingPerson> Loading() { return Ref<LoadingPerson>(new LoadingPerson(personModel_, PlainType("PersonBase"))); }

  OneSlot slots_;
  LODShape* personModel_ = nullptr;
  LODShape* wheelModel_ = nullptr;
};

TEST_F(CrewPreloadTest, ALevelIsReadyOnlyWhenEveryCrewMemberItShowsIsLoaded) {
  const Ref<Transport> vehicle = MakeVehicle("Crewed");
  ASSERT_TRUE(vehicle);
  const int32_t inside = vehicle->GetShape()->LevelByResolution(1100.0f);
  ASSERT_GE(inside, 0);
  const Ref<LoadingPerson> driver = Loading();
  const Ref<LoadingPerson> gunner = Loading();
  const Ref<LoadingPerson> placed = Loading();
  const Ref<LoadingPerson> unplaced = Loading();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
  ASSERT_TRUE(vehicle->GetInCargo(*placed, 0, false, true));
  ASSERT_TRUE(vehicle->GetInCargo(*unplaced, 1, false, true));
  TransportVisualState& state = vehicle->TransportState();
  // With nobody loading the level is ready, so a false result below comes from the one person set
  // to loading.
  EXPECT_TRUE(vehicle->PreloadProxies(0, 100.0f, true)) << "everybody loaded";

  struct Case {
    const char* what;
    LoadingPerson* loading;
    int32_t level;  // -1: the inside view
    float driverHidden;
    float gunnerHidden;
    bool ready;
  };
  // A hidden value of 0.1 still counts as turned out, so the driver in the second row is shown and
  // holds the level back. At 1.0 the outside level skips him, while the inside view shows him all
  // the same. The outside level has one cargo seat proxy, so the rider on seat 1 is not waited
  // for.
  const Case cases[] = {
      {"the driver turned in, outside", driver.Get(), 0, 1.0f, 0.0f, true},
      {"the driver turned out, outside", driver.Get(), 0, 0.1f, 0.0f, false},
      {"the driver turned in, inside", driver.Get(), -1, 1.0f, 0.0f, false},
      {"the gunner turned in, outside", gunner.Get(), 0, 0.0f, 1.0f, true},
      {"the gunner turned out, outside", gunner.Get(), 0, 0.0f, 0.0f, false},
      {"the gunner turned in, inside", gunner.Get(), -1, 0.0f, 1.0f, false},
      {"the rider the level places", placed.Get(), 0, 0.0f, 0.0f, false},
      {"the rider past the seats the level places", unplaced.Get(), 0, 0.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.driverHidden = c.driverHidden;
    state.Turret(0).crewHidden = c.gunnerHidden;
    c.loading->loaded = false;
    EXPECT_EQ(vehicle->PreloadProxies(c.level < 0 ? inside : c.level, 100.0f, true), c.ready);
    // Restored so that the next row again has a single person loading.
    c.loading->loaded = true;
  }
  // The model has three levels, so index 9 has nothing to wait for and counts as ready.
  EXPECT_TRUE(vehicle->PreloadProxies(9, 100.0f, true)) << "no such level";
  vehicle->CleanUpCrew();
}

TEST_F(CrewPreloadTest, AGunnerIsDrawnAtHisSeatTurnedOutAndAtTheOriginDuringAPreciseGetIn) {
  // The vehicle stands away from the world's origin, so a drawn position that left out the
  // vehicle's transform would not match.
  const Matrix4 at = [] {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(100.0f, 0.0f, 50.0f);
    return placed;
  }();
  for (const char* type : {"Crewed", "PreciseGunner"}) {
    SCOPED_TRACE(type);
    const Ref<Transport> vehicle = MakeVehicle(type);
    ASSERT_TRUE(vehicle);
    const Ref<LoadingPerson> gunner = Loading();
    ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
    const Vector3 centre = vehicle->GetShape()->boundingCenter;
    const bool precise = std::string(type) == "PreciseGunner";
    // Installed for both types: the gunner of Crewed is drawn at his seat even while he plays a
    // get-in, so it takes preciseGetInOut as well to draw him at the origin.
    GettingIn gettingIn;
    for (const float hidden : {0.0f, 1.0f}) {
      vehicle->TransportState().Turret(0).crewHidden = hidden;
      RecordingScene scene;
      vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, at, 0, 0, ObjectDrawParameters{});
      const ObjectDrawRequest* const drawn = scene.Of(*gunner);
      if (hidden > 0.1f) {
        EXPECT_EQ(drawn, nullptr) << "turned in, the outside level does not show him";
        continue;
      }
      ASSERT_NE(drawn, nullptr);
      // Both models are centred on their bounds, so the vehicle's centre is taken off and the
      // person's is added. On x the seat comes to 100 - 1 - centre.x = 99 - centre.x and the
      // model's origin to 100 - centre.x, as the person's box is even about x. On y that box runs
      // from 0 to 2 and adds 1.
      const Vector3 seat = (precise ? -centre : Vector3(-1, 1, 1) - centre) + personModel_->boundingCenter;
      EXPECT_NEAR(drawn->transform.position.x, 100.0f + seat.x, 1e-4f);
      EXPECT_NEAR(drawn->transform.position.y, seat.y, 1e-4f);
      EXPECT_NEAR(drawn->transform.position.z, 50.0f + seat.z, 1e-4f);
    }
    vehicle->CleanUpCrew();
  }
}

TEST_F(CrewPreloadTest, TheAttachmentInAnItemProxysSlotIsDrawnThereAtTheVehicleLevelsIndex) {
  const Ref<Transport> vehicle = MakeVehicle("Crewed");
  ASSERT_TRUE(vehicle);
  const Ref<EntityAI> wheel(new EntityAI(wheelModel_, PlainType("Wheel"), CreationRecord{}));
  {
    // Drawing with the slot empty first shows that the request found later comes from the
    // attachment and not from the proxy itself.
    RecordingScene scene;
    vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, kIdentityMatrix4, 0, 0, ObjectDrawParameters{});
    EXPECT_EQ(scene.Of(*wheel), nullptr) << "nothing attached";
  }
  ASSERT_TRUE(vehicle->AddAttachment(*wheel, 10));
  RecordingScene scene;
  vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, kIdentityMatrix4, 0, 0, ObjectDrawParameters{});
  const ObjectDrawRequest* const drawn = scene.Of(*wheel);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->level, 0);
  EXPECT_EQ(drawn->parent, vehicle.Get());
  const Vector3 slot = Vector3(0, 2, 2) - vehicle->GetShape()->boundingCenter + wheelModel_->boundingCenter;
  EXPECT_NEAR(drawn->transform.position.x, slot.x, 1e-4f);
  EXPECT_NEAR(drawn->transform.position.y, slot.y, 1e-4f);
  EXPECT_NEAR(drawn->transform.position.z, slot.z, 1e-4f);
}

TEST_F(CrewPreloadTest, AWeaponProxyShowsTheRoundItsMagazineHoldsThereAndAFiredOnesNothing) {
  const Ref<Transport> vehicle = MakeVehicle("Crewed");
  ASSERT_TRUE(vehicle);
  RocketMagazines magazines;
  // The round borrows the wheel's model, and the checks below recognise a round by this pointer.
  magazines.round = wheelModel_;
  {
    RecordingScene scene;
    vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, kIdentityMatrix4, 0, 0, ObjectDrawParameters{});
    for (const ObjectDrawRequest& request : scene.drawn) EXPECT_EQ(request.model, nullptr) << "no magazine";
  }
  const Ref<EntityAI> rack = MakeItem();
  ASSERT_TRUE(vehicle->AddMagazine(*rack));
  EXPECT_TRUE(vehicle->PreloadProxies(0, 100.0f, true)) << "the round's model is loaded";
  // Returns copies, since the scene and its list end with the call. A round is told from other
  // requests by its model, which is null for the rest. Capturing by reference lets each call draw
  // with the present value of `loaded`.
  const auto roundsDrawn = [&] {
    RecordingScene scene;
    vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, kIdentityMatrix4, 0, 0, ObjectDrawParameters{});
    std::vector<ObjectDrawRequest> rounds;
    for (const ObjectDrawRequest& request : scene.drawn) {
      if (request.model != nullptr) rounds.push_back(request);
    }
    return rounds;
  };
  const std::vector<ObjectDrawRequest> full = roundsDrawn();
  ASSERT_EQ(full.size(), 2u) << "both rounds";
  const Vector3 centre = wheelModel_->boundingCenter - vehicle->GetShape()->boundingCenter;
  // The distance from the middle is compared without its sign, because the rockets sit at x = 1.5
  // and x = -1.5 and the order of the requests is not relied on.
  for (const ObjectDrawRequest& round : full) {
    EXPECT_EQ(round.model, wheelModel_);
    EXPECT_NEAR(std::fabs(round.transform.position.x - centre.x), 1.5f, 1e-4f) << "at a rocket proxy";
    EXPECT_NEAR(round.transform.position.y, centre.y, 1e-4f);
  }
  // One round left of two fills the first proxy, id 1 at x = 1.5, and leaves id 2 at x = -1.5
  // bare. The sign is therefore checked this time.
  magazines.loaded = 1;
  const std::vector<ObjectDrawRequest> fired = roundsDrawn();
  ASSERT_EQ(fired.size(), 1u) << "the last proxy's round is fired";
  EXPECT_NEAR(fired[0].transform.position.x, 1.5f + centre.x, 1e-4f);
}

TEST_F(CrewPreloadTest, TheCrewsProxiesCostTheFacesOfThoseTheLevelShows) {
  const Ref<Transport> vehicle = MakeVehicle("Crewed");
  ASSERT_TRUE(vehicle);
  // The vehicle's own share, counted before anyone is aboard, so that the sums below do not depend
  // on what its other proxies cost.
  const int32_t empty = vehicle->CountProxyPrimitives(0, 100.0f, 0);
  const Ref<LoadingPerson> driver = Loading();
  const Ref<LoadingPerson> rider = Loading();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  ASSERT_TRUE(vehicle->GetInCargo(*rider, 0, false, true));
  const int32_t person = driver->CountDrawPrimitives(0);
  ASSERT_GT(person, 0);
  vehicle->TransportState().driverHidden = 0.0f;
  // The rider has seat 0, which the outside level places, so he counts whether the driver is
  // turned in or out. If a person costs 12 faces, the sum goes from empty + 24 here to empty + 12
  // below.
  EXPECT_EQ(vehicle->CountProxyPrimitives(0, 100.0f, 0), empty + 2 * person) << "driver turned out and rider";
  vehicle->TransportState().driverHidden = 1.0f;
  EXPECT_EQ(vehicle->CountProxyPrimitives(0, 100.0f, 0), empty + person) << "the driver turned in is not drawn";
  // At the nesting limit the count is 0, without even the vehicle's own share.
  EXPECT_EQ(vehicle->CountProxyPrimitives(0, 100.0f, Object::kMaxProxyNesting), 0) << "nested too deep";
  vehicle->CleanUpCrew();
}

}  // namespace
}  // namespace crew_preload_test
