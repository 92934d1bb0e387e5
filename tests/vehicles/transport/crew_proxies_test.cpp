// The proxies a vehicle's model level draws: its own, then the crew on the
// seats it places, each where its seat lies; an empty seat, a driver turned
// in and a gunner turned in whose turret does not show him outside draw
// nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/lod_shape.h"
#include "objects/object_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"

namespace crew_proxies_test {

// A lamp that is no crew seat, the driver on the right, the gunner on the
// left, two cargo seats behind; the memory level places nobody.
constexpr const char* kCrewedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "misc\\lamp", "id": 1, "position": [0, 2, 2], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 2, "position": [-1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

// The driver's and a cargo seat in the pilot's inside view (1100) and in
// the distance level; a person is a box a metre above its origin.
constexpr const char* kViewsModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": 1100, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";
constexpr const char* kPersonModel = R"({
  "levels": [{"resolution": 1.0, "boxes": [{"min": [-0.3, 0, -0.3], "max": [0.3, 2, 0.3]}]}]
})";

// The draw list the crew join.
class RecordingScene final : public ObjectScene {
 public:
  // The destructor installs null, so one scene must be gone before the next is created. The loop
  // passes and the block below see to that.
  RecordingScene() { InstallObjectScene(this); }
  ~RecordingScene() override { InstallObjectScene(nullptr); }
  // The person model has a single level, so index 0 is valid for it at whatever distance.
  int32_t LevelForDistance(const LODShape&, float) const override { return 0; }
  void AddObjectToDraw(const ObjectDrawRequest& request) override { drawn.push_back(request); }
  std::vector<ObjectDrawRequest> drawn;
};

class CrewProxiesTest : public vehicles_test::VehicleTest {
 protected:
  CrewProxiesTest() {
    EnterModel("data\\crewed", kCrewedModel);
    EnterModel("data\\viewed", kViewsModel);
    personModel_ = EnterModel("data\\person", kPersonModel);
    // Lookout takes over the model and cargo seats of Crewed and differs in viewGunnerInExternal,
    // so the two together show the effect of that entry. Viewed names no turret, and its model
    // places just the driver and one rider.
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Crewed : VehicleBase { scope = 2; model = \"data\\crewed\"; hideProxyInCombat = 1;"
              "   transportSoldier = 2; class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };"
              " class Viewed : VehicleBase { scope = 2; model = \"data\\viewed\"; hideProxyInCombat = 1;"
              "   transportSoldier = 1; };"
              " class Lookout : Crewed {"
              "   class Turrets { class Main : TurretBase { canHideGunner = 1; viewGunnerInExternal = 1; }; }; }; };"
              " class CfgNonAIVehicles {"
              "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; };"
              "  class Proxygunnerseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 1; };"
              "  class Proxycargoseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 3; }; };");
  }

  // Gives a person whose model has known bounds, because the position handed to the scene includes
  // the centre of that model. GetDrawnProxy gives the seat's own place, so the tests of it make do
  // with MakePerson.
  Ref<Person> ModelledPerson() {
    return Ref<Person>(new Person(personModel_, PlainType("PersonBase"), CreationRecord{}));
  }

  LODShape* personModel_ = nullptr;
};

TEST_F(CrewProxiesTest, TheLevelDrawsItsOwnProxiesThenTheSeatedCrewWhereTheirSeatsLie) {
  const Ref<Transport> vehicle = MakeVehicle("Crewed");
  ASSERT_TRUE(vehicle);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
  // The rider takes the second cargo seat, which leaves the first empty for the row that expects
  // nothing there.
  ASSERT_TRUE(vehicle->GetInCargo(*rider, 1, false, true));
  TransportVisualState& state = vehicle->TransportState();

  // The enumeration does not follow the model's list, where the driver and gunner come before the
  // cargo seats. The lamp has index 0, the cargo seats 1 and 2, the driver 3 and the gunner 4, and
  // the indices in the cases below rest on this order.
  EXPECT_EQ(vehicle->CountProxies(0), 5) << "the lamp, two cargo seats, the driver's and the gunner's";
  EXPECT_EQ(vehicle->CountProxies(1), 0) << "the memory level places nobody";
  EXPECT_EQ(vehicle->CountProxies(7), 0) << "no such level";

  struct Case {
    const char* what;
    float driverHidden;
    float gunnerHidden;
    int32_t index;
    const Object* drawn;
    Vector3 at;
  };
  // A driver hidden by 0.1 is still drawn and one hidden by 0.5 is not. The place is expected in
  // every row, also where the object is null: the transform of an empty or hidden seat is filled
  // in all the same, so a caller must test the object to know whether someone is there.
  const Case cases[] = {
      {"the lamp, which holds no object", 0.0f, 0.0f, 0, nullptr, {0, 2, 2}},
      {"the empty first cargo seat", 0.0f, 0.0f, 1, nullptr, {1, 1, -2}},
      {"the rider on the second", 0.0f, 0.0f, 2, rider.Get(), {-1, 1, -2}},
      {"the driver turned out", 0.1f, 0.0f, 3, driver.Get(), {1, 1, 1}},
      {"the driver turned in", 0.5f, 0.0f, 3, nullptr, {1, 1, 1}},
      {"the gunner turned out", 0.0f, 0.0f, 4, gunner.Get(), {-1, 1, 1}},
      {"the gunner turned in", 0.0f, 1.0f, 4, nullptr, {-1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both hidden values are set in every row, so no row depends on what the one before left
    // behind.
    state.driverHidden = c.driverHidden;
    state.Turret(0).crewHidden = c.gunnerHidden;
    const Transport::DrawnProxy drawn = vehicle->GetDrawnProxy(0, c.index);
    EXPECT_EQ(drawn.object, c.drawn);
    // The model is centred on its bounds.
    const Vector3 at = c.at - vehicle->GetShape()->boundingCenter;
    EXPECT_NEAR(drawn.transform.position.x, at.x, 1e-4f);
    EXPECT_NEAR(drawn.transform.position.y, at.y, 1e-4f);
    EXPECT_NEAR(drawn.transform.position.z, at.z, 1e-4f);
  }
  // Five proxies take indices 0 to 4, so 5 is the first past the end. Like -1, it gives a result
  // without an object.
  EXPECT_EQ(vehicle->GetDrawnProxy(0, 5).object, nullptr) << "past the enumeration";
  EXPECT_EQ(vehicle->GetDrawnProxy(0, -1).object, nullptr);
  vehicle->CleanUpCrew();
}

TEST_F(CrewProxiesTest, AGunnerTurnedInIsDrawnWhereHisTurretShowsHimOutside) {
  const Ref<Transport> vehicle = MakeVehicle("Lookout");
  ASSERT_TRUE(vehicle);
  const Ref<Person> gunner = MakePerson();
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
  // The same value keeps the gunner of Crewed from being drawn at index 4. Here the turret's
  // viewGunnerInExternal makes the difference.
  vehicle->TransportState().Turret(0).crewHidden = 1.0f;
  EXPECT_EQ(vehicle->GetDrawnProxy(0, 4).object, gunner.Get());
  vehicle->CleanUpCrew();
}

TEST_F(CrewProxiesTest, AnInsideViewLevelDrawsTheDriverTurnedInOrOutAndADistanceLevelOnlyTurnedOut) {
  const Ref<Transport> vehicle = MakeVehicle("Viewed");
  ASSERT_TRUE(vehicle);
  // The cases use this index as the level to draw, so a negative one, meaning no such level was
  // found, must end the test here.
  const int32_t inside = vehicle->GetShape()->LevelByResolution(1100.0f);
  ASSERT_GE(inside, 0);
  const Ref<Person> driver = ModelledPerson();
  const Ref<Person> rider = ModelledPerson();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  ASSERT_TRUE(vehicle->GetInCargo(*rider, 0, false, true));
  Matrix4 at = kIdentityMatrix4;
  at.position = Vector3(100.0f, 0.0f, 50.0f);
  struct Case {
    const char* what;
    int32_t level;
    float driverHidden;
    bool driverDrawn;
  };
  // The inside view draws the driver at 1.0 and at 0.0 alike, so the hidden value plays no part
  // there. In the distance level 0.1 is the edge and belongs to the turned out side.
  const Case cases[] = {
      {"inside view, driver turned in", inside, 1.0f, true},
      {"inside view, driver turned out", inside, 0.0f, true},
      {"distance level, driver turned in", 0, 1.0f, false},
      {"distance level, driver turned out (hidden exactly 0.1)", 0, 0.1f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vehicle->TransportState().driverHidden = c.driverHidden;
    // A new scene in each pass starts with an empty list, so a driver drawn in one row cannot be
    // found in the next.
    RecordingScene scene;
    vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, at, c.level, 0, ObjectDrawParameters{});
    // Compares by address and gives null for a person who was not drawn. The pointer leads into
    // this pass's list and must not be kept beyond it.
    const auto drawnOf = [&](const Person& person) -> const ObjectDrawRequest* {
      for (const ObjectDrawRequest& request : scene.drawn) {
        if (request.object == &person) return &request;
      }
      return nullptr;
    };
    EXPECT_EQ(drawnOf(*driver) != nullptr, c.driverDrawn);
    const ObjectDrawRequest* const seated = drawnOf(*rider);
    ASSERT_NE(seated, nullptr) << "a rider is drawn in every level";
    EXPECT_EQ(seated->parent, vehicle.Get());
    // The seat in the world, the person's model centred on it.
    const Vector3 seat = Vector3(1, 1, -2) - vehicle->GetShape()->boundingCenter + personModel_->boundingCenter;
    // On x this is 100 + 1 - centre.x, where centre is the vehicle's, as the person's box is even
    // about x. On y the seat's 1 and the 1 metre from the person's box add up to 2 - centre.y, and
    // on z 50 - 2 gives 48 - centre.z.
    EXPECT_NEAR(seated->transform.position.x, 100.0f + seat.x, 1e-4f);
    EXPECT_NEAR(seated->transform.position.y, seat.y, 1e-4f);
    EXPECT_NEAR(seated->transform.position.z, 50.0f + seat.z, 1e-4f);
  }
  {
    // The model has levels 0 to 2. At level 7 the crew is left out as well, though both persons
    // are still seated.
    RecordingScene scene;
    vehicle->PrepareProxiesForDrawing(nullptr, 0, nullptr, at, 7, 0, ObjectDrawParameters{});
    EXPECT_TRUE(scene.drawn.empty()) << "no such level";
  }
  vehicle->CleanUpCrew();
}

}  // namespace crew_proxies_test
