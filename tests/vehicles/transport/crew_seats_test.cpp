// A vehicle type's crew binding to its model (get-in points, cargo proxy
// numbers, the turret's gun points and flags) and the crew getting in and
// out: seats, inventory places, the effective commander, get-out points,
// ejection offsets and the inventory's crew places.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entities/entity_network.h"
#include "entities/inventory_location.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "objects/object_world.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/optics_models.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "tools/model_builder/model_builder.h"
#include "vehicles/vehicle_player_lines.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace {

using vehicles_test::VehicleTest;

// A memory level with the driver's point and direction, two cargo points
// sharing one direction point near the first, three points with one
// direction near the middle one, the gunner's point and direction, the
// gun's two axis points and two gun points of squared length 0.09 and
// 0.11. The body's box holds every point, so that the model's centre
// stays at the origin.
constexpr const char* kCrewModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-6, -6, -6], "max": [6, 6, 6], "selection": "dash"}]},
    {"resolution": "memory", "points": {
      "pos driver": [[2, 0, 1]], "pos driver dir": [[3, 0, 1]],
      "pos cargo": [[-2, 0, -1], [2, 0, -1]], "pos cargo dir": [[-3, 0, -1]],
      "three": [[0, 0, 4], [1, 0, 4], [5, 0, 4]], "three dir": [[0.9, 0, 4]],
      "pos gunner": [[0, 1, 2]], "pos gunner dir": [[0, 1, 3]],
      "gun_beg": [[0, 1, 1]], "gun_end": [[0, 1, 0]],
      "gun_small": [[0.3, 0, 0]], "gun_big": [[0.3317, 0, 0]]}}
  ]
})";

// Writes a list as text such as "{4,5}{6,-1}", the point before its direction and in list order,
// so that one string comparison checks the length, the order and both indexes. An empty list gives
// an empty string, which differs from the "{-1,-1}" of a list holding one unset entry.
std::string Points(const AutoArray<GetInPoint>& points) {
  std::string text;
  for (const GetInPoint& point : points) {
    text += "{" + std::to_string(point.point) + "," + std::to_string(point.dirPoint) + "}";
  }
  return text;
}

// Gives the tests one model and one set of vehicle classes. NoDriverPoints, ThreeOne, CargoNames
// and CoDriver derive from Bus and override just the lines they are about, so a change to Bus
// reaches them and the tests that use them.
class CrewSeatsTest : public VehicleTest {
 protected:
  CrewSeatsTest() {
    // The model is entered before the classes that name it, so that it is there when a type binds
    // its points.
    EnterModel("data\\crew", kCrewModel);
    // Some classes need more than this constructor provides: Optics names two optic models and
    // Memoryless a model that their tests enter first. Van, Coach and Wreck name no model here.
    // Top derives from TurretBase and not from the Main it is nested in, so it takes none of
    // Main's settings.
    UseVehicles(
        " class Bus : VehicleBase { scope = 2; model = \"data\\crew\"; transportSoldier = 2;"
        "   memoryPointsGetInDriver = \"pos driver\"; memoryPointsGetInDriverDir = \"pos driver dir\";"
        "   memoryPointsGetInCargo = \"pos cargo\"; memoryPointsGetInCargoDir = \"pos cargo dir\";"
        "   class Turrets { class Main : TurretBase { memoryPointsGetInGunner = \"pos gunner\";"
        "       memoryPointsGetInGunnerDir = \"pos gunner dir\"; gunBeg = \"gun_beg\"; gunEnd = \"gun_end\";"
        "       memoryPointGun = \"gun_small\"; allowTabLock = 0; commanding = 2;"
        "       class HitPoints { class HitTurret { armor = 1; material = 0; name = \"turret\"; passThrough = 1; };"
        "         class HitGun { armor = 1; material = 0; name = \"gun\"; passThrough = 1; }; };"
        "       class Turrets { class Top : TurretBase { memoryPointGun = \"gun_big\"; }; }; }; }; };"
        " class NoDriverPoints : Bus { memoryPointsGetInDriver = \"missing\"; memoryPointsGetInCargo = \"\"; };"
        " class ThreeOne : Bus { memoryPointsGetInDriver = \"three\"; memoryPointsGetInDriverDir = \"three dir\"; };"
        " class CargoNames : Bus { transportSoldier = 3;"
        "   memoryPointsGetInCargo[] = {\"pos cargo\", \"three\", \"pos driver\"};"
        "   memoryPointsGetInCargoDir[] = {\"pos cargo dir\"}; };"
        " class CoDriver : Bus { memoryPointsGetInCoDriver = \"pos driver\"; cargoIsCoDriver[] = {1, 0}; };"
        " class LoneDirections : VehicleBase { scope = 2; model = \"data\\crew\";"
        "   class Turrets { class Main : TurretBase { memoryPointsGetInGunner = \"missing\";"
        "       memoryPointsGetInGunnerDir = \"pos cargo\"; }; }; };"
        " class Optics : VehicleBase { scope = 2; model = \"data\\crew\"; driverOpticsModel = \"data\\driverOptic\";"
        "   dashboardMatOn = \"data\\dash_on.rvmat\"; selectionDashboard = \"Dash\"; selectionLightFrontL = \"none\";"
        "   class Turrets { class Main : TurretBase { gunnerOutOpticsModel = \"data\\optic.p3d\";"
        "       class OpticsIn { class Wide { gunnerOpticsModel = \"\"; }; class Narrow { gunnerOpticsModel = \"data\\optic\"; }; }; }; }; };"
        " class Memoryless : VehicleBase { scope = 2; model = \"data\\memoryless\"; transportSoldier = 1; };"
        " class Van : VehicleBase { scope = 2; transportSoldier = 5; };"
        " class Coach : VehicleBase { scope = 2; transportSoldier = 3; };"
        " class Wreck : VehicleBase { scope = 2; transportSoldier = 1; ejectDeadDriver = 1; ejectDeadCargo = 1;"
        "   class Turrets { class Main : TurretBase { ejectDeadGunner = 1; }; class Kept : TurretBase {}; }; };");
  }

  // The vertex of the memory point of the name.
  int32_t Vertex(const TransportType& type, const char* name, int32_t index = 0) {
    // Get-in points are stored as vertex numbers of the memory level, so the expected numbers must
    // be looked up in that same level.
    const Shape* const memory = type.GetShape()->LevelShape(type.GetShape()->memoryLevel);
    const int32_t selection = memory->FindNamedSel(name);
    EXPECT_GE(selection, 0) << name;
    // A found vertex goes through uint16_t and so comes out between 0 and 65535; -1 can thus mean
    // nothing but a missing selection, which has already failed the test above. The index is not
    // checked and must be below the number of points in the selection.
    return selection < 0 ? -1 : static_cast<uint16_t>(memory->namedSelections[selection].Points().Indices()[index]);
  }
};

// Walks through the ways a get-in list is filled: matching points and directions, too few
// directions, no points at all, one list for each named selection and one list for each seat.
TEST_F(CrewSeatsTest, GetInPointsBindFromTheMemoryLevelWithTheirFallBacks) {
  const TransportType* const bus = Type("Bus");
  ASSERT_NE(bus, nullptr);
  const int32_t driver = Vertex(*bus, "pos driver");
  const int32_t driverDir = Vertex(*bus, "pos driver dir");
  // One point and one direction pair up directly, which is the plain case the later ones depart
  // from.
  EXPECT_EQ(Points(bus->driverGetInPoints), "{" + std::to_string(driver) + "," + std::to_string(driverDir) + "}");
  // The one direction point goes to the nearer cargo point; the other is
  // reported.
  ASSERT_EQ(bus->cargoGetInPoints.Size(), 1);
  // The outer list has one entry although the bus has two cargo seats, because one selection name
  // makes one list that the seats share. The inner list holds both points of that selection.
  ASSERT_EQ(bus->cargoGetInPoints[0].Size(), 2);
  // The direction point at x = -3 is 1 from the cargo point at x = -2 and 5 from the one at x = 2.
  EXPECT_EQ(bus->cargoGetInPoints[0][0].dirPoint, Vertex(*bus, "pos cargo dir"));
  EXPECT_EQ(bus->cargoGetInPoints[0][1].dirPoint, -1);
  EXPECT_TRUE(Reported("In Vehicle: data\\crew.p3d missing cargo get in direction point"));

  // This class keeps the direction names of Bus, so it also shows that a direction without any
  // point leaves no entry of its own behind.
  const TransportType* const none = Type("NoDriverPoints");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Points(none->driverGetInPoints), "{-1,-1}") << "no driver selection falls back to {-1, -1}";
  ASSERT_EQ(none->cargoGetInPoints.Size(), 1);
  EXPECT_EQ(Points(none->cargoGetInPoints[0]), "{-1,-1}") << "every cargo seat copies the driver's";
  EXPECT_EQ(none->CargoGetInPointCount(5), 1) << "a seat past the lists reads the last";

  const TransportType* const three = Type("ThreeOne");
  ASSERT_NE(three, nullptr);
  // The points stand at x = 0, 1 and 5 and the direction at x = 0.9, so the distances are 0.9, 0.1
  // and 4.1. The winner is second in the list, which rules out a match that simply takes the first
  // point.
  ASSERT_EQ(three->driverGetInPoints.Size(), 3);
  EXPECT_EQ(three->driverGetInPoints[0].dirPoint, -1);
  EXPECT_EQ(three->driverGetInPoints[1].dirPoint, Vertex(*three, "three dir")) << "only the nearest gets it";
  EXPECT_EQ(three->driverGetInPoints[2].dirPoint, -1);
  // Three points share one direction, so two go without and there is one message for each of them.
  int32_t missing = 0;
  for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) {
    missing += text.find("missing driver get in direction point") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(missing, 2);

  const TransportType* const names = Type("CargoNames");
  ASSERT_NE(names, nullptr);
  // Three selection names make three lists, kept in the order of the config array.
  ASSERT_EQ(names->cargoGetInPoints.Size(), 3);
  EXPECT_EQ(names->cargoGetInPoints[1].Size(), 3);
  // Each list is matched with the one direction selection given.
  EXPECT_EQ(names->cargoGetInPoints[0][0].dirPoint, Vertex(*names, "pos cargo dir"));
  // List 2 holds the single point (2, 0, 1), about 5.4 away from the direction at (-3, 0, -1). It
  // still gets the direction, since nearest is judged within the list and no other point competes.
  EXPECT_EQ(names->cargoGetInPoints[2][0].dirPoint, Vertex(*names, "pos cargo dir"));
  // The number in the message is the list's index counted from 0: list 1 is "three", where two
  // points are left over. The bus, with a single name instead of an array, gets the message
  // without a number.
  EXPECT_TRUE(Reported("In Vehicle: data\\crew.p3d missing cargo 1 get in direction point"));

  const TransportType* const coDriver = Type("CoDriver");
  ASSERT_NE(coDriver, nullptr);
  // Marking seats as co-driver's splits the shared list: there is now one list for each of the two
  // seats, unlike the single list of Bus.
  ASSERT_EQ(coDriver->cargoGetInPoints.Size(), 2);
  ASSERT_EQ(coDriver->cargoIsCoDriver.Size(), 2);
  EXPECT_TRUE(coDriver->cargoIsCoDriver[0]);
  ASSERT_EQ(coDriver->cargoGetInPoints[0].Size(), 1);
  EXPECT_EQ(coDriver->cargoGetInPoints[0][0].point, Vertex(*coDriver, "pos driver"))
      << "seat 0 uses the co-driver's points";
  EXPECT_EQ(coDriver->cargoGetInPoints[1].Size(), 2) << "seat 1 the cargo's";
}

// The optics views' models come from the model bank with the optics flag;
// the named materials from the material bank; the dashboard's selection
// resolves in the levels that have it.
TEST_F(CrewSeatsTest, OpticsModelsMaterialsAndSectionsBindWithTheModel) {
  // Two levels are needed to tell a flag set on the model from a flag set on its levels, which the
  // checks on level 1 below rely on.
  constexpr const char* kOpticModel = R"({"levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
    {"resolution": 2.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]}]})";
  // Both models have to be entered before the type is asked for, since binding the type looks them
  // up by name.
  LODShape* const optic = EnterModel("data\\optic", kOpticModel, 1);
  LODShape* const driverOptic = EnterModel("data\\driverOptic", kOpticModel, 1);
  ASSERT_TRUE(optic != nullptr && driverOptic != nullptr);
  const TransportType* const optics = Type("Optics");
  ASSERT_NE(optics, nullptr);
  EXPECT_EQ(optics->driverOpticsModel.Get(), driverOptic);
  // The flag sits on the model here and is absent from level 1, whereas the turret's optic further
  // down carries it on level 1 as well. That is why the driver and the turret use separate models:
  // a shared one would mix the two results.
  EXPECT_NE(driverOptic->special & kOpticsModelSpecial, 0u);
  EXPECT_EQ(driverOptic->LevelShape(1)->special & kOpticsModelSpecial, 0u) << "the driver's marks the model alone";
  ASSERT_TRUE(optics->dashboardMatOn);
  EXPECT_FALSE(optics->dashboardMatOff) << "a material the class does not name stays none";
  EXPECT_GE(optics->dashboardSection.SelectionIndex(0), 0) << "the selection is found without case";
  // A selection name the model does not have leaves the section with a negative index, so code
  // that uses a section must test for that.
  EXPECT_LT(optics->lightFrontLSection.SelectionIndex(0), 0);

  const TurretType& main = optics->GetTurretType(0);
  // The two classes inside OpticsIn give two entries in config order. The first has no model but
  // keeps its place, so an entry's index still tells which optics class it belongs to.
  ASSERT_EQ(main.viewOpticsModels.Size(), 2);
  EXPECT_FALSE(main.viewOpticsModels[0]) << "an empty name gives none";
  // Here the config names the model without an extension and the gunner's outside view names it
  // with ".p3d"; both lead to the same object.
  EXPECT_EQ(main.viewOpticsModels[1].Get(), optic);
  ASSERT_EQ(main.viewGunnerModels.Size(), 1);
  EXPECT_EQ(main.viewGunnerModels[0].Get(), optic) << "without OpticsOut the class's own name";
  EXPECT_NE(optic->LevelShape(1)->special & kOpticsModelSpecial, 0u) << "a turret's marks every level";

  // Unbinding lets the models and points go; binding again takes them back.
  auto& type = const_cast<TransportType&>(*optics);
  // The index is kept now because unbinding the level turns it negative, and the check after
  // rebinding needs the old value.
  const int32_t dashboardSelection = optics->dashboardSection.SelectionIndex(0);
  type.DeinitLevel(0);
  EXPECT_LT(optics->dashboardSection.SelectionIndex(0), 0);
  type.InitLevel(0);
  EXPECT_EQ(optics->dashboardSection.SelectionIndex(0), dashboardSelection) << "the level bound again as before";
  // Level 0 was bound again just above, so it is unbound once more before the model it belongs to
  // is let go.
  type.DeinitLevel(0);
  type.DeinitShape();
  EXPECT_FALSE(optics->driverOpticsModel);
  EXPECT_EQ(optics->driverGetInPoints.Size(), 0);
  // The reference to the turret type outlives the unbinding: the turret's lists are emptied, but
  // the object stays and is filled again below. The length of 0 also shows that rebinding replaces
  // the entries and does not append to old ones.
  EXPECT_EQ(main.viewOpticsModels.Size(), 0);
  EXPECT_EQ(main.gunnerGetInPoints.Size(), 0);
  type.InitShape();
  EXPECT_EQ(optics->driverOpticsModel.Get(), driverOptic);
  EXPECT_EQ(main.viewOpticsModels.Size(), 2);
  EXPECT_EQ(main.gunnerGetInPoints.Size(), 1);

  const TransportType* const bus = Type("Bus");
  ASSERT_NE(bus, nullptr);
  EXPECT_FALSE(bus->driverOpticsModel);
  // A turret without any OpticsIn classes still has one view entry, with no model in it, so
  // reading entry 0 is valid.
  EXPECT_FALSE(bus->GetTurretType(0).viewOpticsModels[0]);
}

TEST_F(CrewSeatsTest, PositionsWithoutPointsFallBackToTheDefaultAndTheModelsRadius) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  // No turret is the primary observer's: the place itself, facing away
  // from the vehicle, or forward when it is about on the vehicle.
  struct Case {
    Vector3 place;
    Vector3 direction;
  };
  // The first place is 5 long, so facing away is (3, 0, 4) / 5 = (0.6, 0, 0.8). The other two are
  // 0.05 and 0 long. They give plain forward, which also keeps a zero vector from being
  // normalised.
  const Case cases[] = {
      {Vector3(3.0f, 0.0f, 4.0f), Vector3(0.6f, 0.0f, 0.8f)},
      {Vector3(0.05f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)},
      {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)},
  };
  for (const Case& c : cases) {
    const GetInTransform point = bus->GetCommanderGetInPoint(c.place);
    // The length of the difference covers the three coordinates at once, so an error in any one of
    // them shows.
    EXPECT_NEAR((point.position - c.place).Size(), 0.0f, 1e-5f) << c.place.x;
    EXPECT_NEAR((point.direction - c.direction).Size(), 0.0f, 1e-5f) << c.place.x;
  }
  bus->CleanUpCrew();

  // A model without a memory level puts every point at (0.75 r, 1, -0.75 r)
  // facing the model's origin.
  constexpr const char* kBoxOnly = R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-2, -2, -2], "max": [2, 2, 2]}]}]})";
  // This model has to exist before the vehicle is made, as the class Memoryless names it and
  // nothing else enters it.
  ASSERT_NE(EnterModel("data\\memoryless", kBoxOnly), nullptr);
  const Ref<Transport> plain = MakeVehicle("Memoryless");
  ASSERT_TRUE(plain);
  // The radius is read from the shape and not written down, so the box can change without the
  // checks. With a corner distance of 3.46 as radius, the expected place would be about (2.6, 1,
  // -2.6).
  const float r = plain->GetShape()->boundingSphere;
  // With a radius near zero the expected x and z would shrink to nothing and the checks below
  // would prove little.
  ASSERT_GT(r, 1.0f);
  // The driver and the cargo seat are asked from opposite sides of the vehicle and must get the
  // same point, so the asking place plays no part in this fallback.
  for (const GetInTransform& point : {plain->GetDriverGetInPoint(Vector3(9.0f, 0.0f, 9.0f)),
                                      plain->GetCargoGetInPoint(0, Vector3(-9.0f, 0.0f, 9.0f))}) {
    EXPECT_NEAR(point.position.x, 0.75f * r, 1e-4f);
    EXPECT_NEAR(point.position.y, 1.0f, 1e-4f);
    EXPECT_NEAR(point.position.z, -0.75f * r, 1e-4f);
    // Facing the origin means the direction is the negated unit vector of the position, so their
    // sum is zero. It tilts slightly downwards, because the point lies 1 above the origin.
    EXPECT_NEAR((point.direction + point.position.Normalized()).Size(), 0.0f, 1e-4f);
  }
  plain->CleanUpCrew();
}

TEST_F(CrewSeatsTest, CargoProxyNumbersMapToSeatsThroughTheIndexList) {
  AutoArray<int32_t> listed;
  listed.Add(2);
  listed.Add(5);
  const AutoArray<int32_t> empty;
  struct Case {
    int32_t proxy;
    const AutoArray<int32_t>* list;
    int32_t seat;
  };
  // A listed number takes its index in the list: 2 gives seat 0 and 5 gives seat 1. A larger
  // number counts on behind the list, so 7 gives 2 + (7 - 5 - 1) = 3, while 3 lies below the last
  // listed number and is skipped. With an empty list the seat is the number less one. Zero and
  // negative numbers are bad whether or not there is a list.
  const Case cases[] = {
      {2, &listed, 0}, {5, &listed, 1}, {7, &listed, 3}, {3, &listed, kSkippedCargoProxy},
      {7, &empty, 6},  {1, &empty, 0},  {0, &empty, kBadCargoProxy}, {-3, &listed, kBadCargoProxy},
  };
  for (const Case& c : cases) EXPECT_EQ(CargoProxyPosition(c.proxy, *c.list), c.seat) << "proxy " << c.proxy;
}

TEST_F(CrewSeatsTest, TurretTypesBindTheirGunAxisGunPointsGetInPointsAndFlags) {
  const TransportType* const bus = Type("Bus");
  ASSERT_NE(bus, nullptr);
  const TurretType& main = bus->GetTurretType(0);
  // The gun's position is the middle between its axis points (0, 1, 1) and (0, 1, 0), hence z =
  // 0.5. Its direction runs from the end point to the begin point, which is +z, and a level gun
  // has a neutral elevation of 0.
  EXPECT_FLOAT_EQ(main.gunPos.z, 0.5f);
  EXPECT_FLOAT_EQ(main.gunPos.y, 1.0f);
  EXPECT_FLOAT_EQ(main.gunDir.z, 1.0f);
  EXPECT_FLOAT_EQ(main.neutralXRot, 0.0f);
  // Squared length 0.09 is no gun point: the gun's position stands in.
  EXPECT_FLOAT_EQ(main.memoryPointGunPos.x, main.gunPos.x);
  EXPECT_FLOAT_EQ(main.memoryPointGunPos.z, 0.5f);
  EXPECT_FALSE(main.allowTabLock);
  ASSERT_EQ(main.gunnerGetInPoints.Size(), 1);
  EXPECT_EQ(main.gunnerGetInPoints[0].point, Vertex(*bus, "pos gunner"));
  EXPECT_EQ(main.gunnerGetInPoints[0].dirPoint, Vertex(*bus, "pos gunner dir"));
  const TurretType& top = main.Nested(0);
  // With 0.09 refused for the outer turret, the two lengths bracket the limit from both sides.
  // Moving either point in the model can make this pair of checks meaningless.
  EXPECT_FLOAT_EQ(top.memoryPointGunPos.x, 0.3317f) << "squared length 0.11 is kept";
  // The outer turret switches tab lock off and the nested one says nothing, so this and the unset
  // get-in point below show that a nested turret does not take over its parent's settings.
  EXPECT_TRUE(top.allowTabLock);
  EXPECT_EQ(Points(top.gunnerGetInPoints), "{-1,-1}");
  EXPECT_FALSE(Reported("Turret body"));
  // The turret's hit points join the vehicle's.
  EXPECT_GE(main.hitTurret, 0);
  // The turret keeps the hit point's index in the vehicle's own list, so looking the name up on
  // the vehicle must give the same number.
  EXPECT_EQ(bus->FindHitPointQuiet("HitTurret"), main.hitTurret);
  EXPECT_EQ(bus->FindHitPointQuiet("HitGun"), main.hitGun);
  EXPECT_NE(main.hitTurret, main.hitGun);

  // Each of the two direction vertexes finds no get-in point and says so.
  const TransportType* const lone = Type("LoneDirections");
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(Points(lone->GetTurretType(0).gunnerGetInPoints), "{-1,-1}");
  int32_t unmatched = 0;
  for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) {
    // The whole text is compared, including the model and the class name, so a message about
    // another class is not counted.
    unmatched += text == "No get in gunner point in data\\crew.p3d (LoneDirections)" ? 1 : 0;
  }
  EXPECT_EQ(unmatched, 2);
}

// A turret tree against the model's skeleton: a nested turret's body bone
// must hang on its parent turret's body bone in the memory level.
TEST_F(CrewSeatsTest, ANestedTurretWhoseBodyBoneHangsElsewhereIsReported) {
  constexpr const char* kTowerModel = R"({
    "levels": [
      {"resolution": 1.0, "boxes": [{"min": [-2, -2, -2], "max": [2, 2, 2]}]},
      {"resolution": "memory", "points": {"mainbone": [[0, 1, 0]], "topbone": [[0, 2, 0]], "other": [[1, 0, 0]]}}
    ]
  })";
  struct Case {
    const char* name;
    const char* topParent;  // the skeleton parent of the nested body's bone
    bool topTurnsABone;
    bool reported;
  };
  // The nested body may hang on "mainbone" and nowhere else: another bone is reported, and so is
  // having no parent at all. In the last case the parent is wrong too, but the nested animation
  // turns no bone, so there is nothing to compare and no message.
  const Case cases[] = {
      {"TowerMatched", "mainbone", true, false},
      {"TowerElsewhere", "other", true, true},
      {"TowerTopLevel", "", true, true},
      {"TowerNoTopBone", "other", false, false},
  };
  std::string classes;
  for (const Case& c : cases) {
    const std::string model = std::string("data\\") + c.name;
    // Every case needs a model of its own, because the animations and the skeleton are attached to
    // the shape itself and would otherwise be overwritten by the next case.
    LODShape* const shape = EnterModel(model, kTowerModel);
    ASSERT_NE(shape, nullptr);
    auto animations = std::make_unique<ModelAnimations>();
    // The skeleton below is "other", "mainbone", "topbone".
    for (const char* bone : {"mainbone", "topbone"}) {
      // Building a std::string makes this compare the text; comparing the two char pointers would
      // depend on whether the literals share an address.
      const bool main = bone == std::string("mainbone");
      Ref<AnimationType> record = animation_type_text::MakeNamed(main ? "mainTurret" : "topTurret", "");
      const bool turnsBone = main || c.topTurnsABone;
      // The bone numbers 1 and 2 are positions in the skeleton built below, so they and the order
      // of that list must change together. -1 marks an animation that turns no bone. The bone is
      // set for the memory level alone, the level where the turret structure is compared.
      record->MovingPart().SetBone(shape->memoryLevel, turnsBone ? (main ? 1 : 2) : -1);
      animations->animations.Add(std::move(record));
    }
    shape->animationHolder = std::move(animations);
    Ref<ModelSkeletonSource> skeleton(new ModelSkeletonSource(RString(c.name)));
    // Bones refer to their parents by name, not by number, and an empty name makes a bone a root.
    for (const auto& [bone, parent] : {std::pair<const char*, const char*>{"other", ""}, {"mainbone", ""},
                                       {"topbone", c.topParent}}) {
      skeleton->bones.Add(SkeletonBone{InternedString(bone), InternedString(parent)});
    }
    shape->skeletonSource = skeleton;
    classes += std::string(" class ") + c.name + " : VehicleBase { scope = 2; model = \"" + "data\\" + c.name +
               "\"; class Turrets { class Main : TurretBase { body = \"mainTurret\";"
               " class Turrets { class Top : TurretBase { body = \"topTurret\"; }; }; }; }; };";
  }
  // The classes are handed over after the loop, when the models have their animations and
  // skeletons, because binding a turret compares its config with both.
  UseVehicles(classes);
  for (const Case& c : cases) {
    const TransportType* const type = Type(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    // The outer body must be found for the structure check to mean anything; otherwise a case
    // without a message could pass just because nothing was bound.
    EXPECT_GE(type->GetTurretType(0).bodyAnimation, 0) << c.name;
    const std::string message = std::string("Type ") + c.name + ", model data\\" + c.name +
                                ".p3d - structure of turrets in config does not match the skeleton";
    EXPECT_EQ(Reported(message), c.reported) << c.name;
  }
  EXPECT_FALSE(Reported("Turret body")) << "both bodies are animations of the model";
}

// Fills the driver's seat and both cargo seats, tries to overfill them, and then empties the bus
// again. The checks build on one another, so their order matters.
TEST_F(CrewSeatsTest, PersonsGetInAsDriverAndCargoWithTheirInventoryPlaces) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> first = MakePerson();
  const Ref<Person> second = MakePerson();
  const Ref<Person> third = MakePerson();
  ASSERT_TRUE(bus->GetInDriver(*driver));
  EXPECT_EQ(bus->Driver(), driver.Get());
  EXPECT_EQ(driver->CurrentLocation().type, InventoryPlace::kVehicle);
  // Column 0 of the vehicle's inventory place is the driver. Cargo seat n is column n + 1, so
  // seats 0 and 1 show up below as columns 1 and 2.
  EXPECT_EQ(driver->CurrentLocation().col, 0);
  EXPECT_EQ(driver->CurrentLocation().parent.Get(), bus.Get());
  EXPECT_EQ(bus->EffectiveCommander(), driver.Get()) << "the new driver commands";
  EXPECT_EQ(SeatedVehicleOf(*driver), bus.Get());

  ASSERT_TRUE(bus->GetInCargo(*first, -1));
  EXPECT_EQ(bus->CargoItem(0).man.Get(), first.Get()) << "-1 takes the first free seat";
  EXPECT_EQ(first->CurrentLocation().col, 1);
  ASSERT_TRUE(bus->GetInCargo(*second, -1));
  EXPECT_EQ(second->CurrentLocation().col, 2);
  EXPECT_EQ(bus->EffectiveCommander(), second.Get()) << "no crewed turret outranks the newcomer";
  EXPECT_EQ(bus->GetFreeCargoCount(), 0);
  EXPECT_FALSE(bus->GetInCargo(*third, -1));
  EXPECT_TRUE(Reported("No free position in cargo"));
  // The bus has seats 0 and 1, so 2 is the first number past the end and 99 one far beyond it.
  for (const int32_t pastTheSeats : {2, 99}) {
    EXPECT_FALSE(bus->GetInCargo(*third, pastTheSeats)) << "seat " << pastTheSeats << " is no seat";
  }
  // A refused person must be left entirely outside, and the two seated riders must still be the
  // ones counted.
  EXPECT_FALSE(bus->IsCrewMember(*third));
  EXPECT_EQ(bus->GetCargoCount(), 2);

  // Out at the nearest get-out point, on the ground.
  bus->GetOutDriver(bus->GetDriverGetOutPoint(*driver).StandingTransform(), true, true);
  EXPECT_EQ(bus->Driver(), nullptr);
  EXPECT_EQ(driver->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_EQ(SeatedVehicleOf(*driver), nullptr);
  // The bus stands at the origin, so the driver's memory point (2, 0, 1) is also the place in the
  // world.
  EXPECT_FLOAT_EQ(driver->CurrentState().Position().x, 2.0f);
  EXPECT_FLOAT_EQ(driver->CurrentState().Position().z, 1.0f);
  // Both cargo points lie as near the origin: the first of the list wins.
  bus->GetOutCargo(*first, bus->GetCargoGetOutPoint(*first).StandingTransform(), true);
  EXPECT_FLOAT_EQ(first->CurrentState().Position().x, -2.0f);
  EXPECT_FALSE(bus->CargoItem(0).man);
  bus->GetOutCargo(*second, bus->GetCargoGetOutPoint(*second).StandingTransform(), true);
  // The driver and the first rider are out already, so nobody is left aboard to take over command.
  EXPECT_EQ(bus->EffectiveCommander(), nullptr) << "the commander who left commands no more";
  // Taking out a person who never had a seat is reported and changes nothing, so the call can be
  // made without checking first.
  bus->GetOutCargo(*third, kIdentityMatrix4, true);
  EXPECT_TRUE(Reported("Unit is not in cargo"));
  bus->CleanUpCrew();
}

// The gunner gets in before the driver on purpose: the newcomer takes command in the cargo test,
// and here a driver arriving later must not.
TEST_F(CrewSeatsTest, ATurretTakesItsGunnerAndTheHigherCommanderKeepsCommand) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *gunner));
  EXPECT_EQ(bus->GetTurret(0).Gunner(), gunner.Get());
  EXPECT_EQ(bus->EffectiveCommander(), gunner.Get());
  ASSERT_TRUE(bus->GetInDriver(*driver));
  EXPECT_EQ(bus->EffectiveCommander(), gunner.Get()) << "a turret commanding 2 outranks the driver's 0";
  EXPECT_EQ(gunner->CurrentLocation().type, InventoryPlace::kUnknown) << "gunners get no inventory place";
  TurretContext context;
  // The context describes the turret the person sits in and is needed to get out of it, so it must
  // be looked up while the gunner is still seated.
  ASSERT_TRUE(bus->FindTurret(*gunner, context));
  bus->GetOutTurret(context, bus->GetTurretGetOutPoint(*gunner).StandingTransform(), true);
  EXPECT_EQ(bus->GetTurret(0).Gunner(), nullptr);
  // The gunner comes out at its own memory point, whose z is 2; the driver's has z = 1 and the
  // cargo's z = -1.
  EXPECT_FLOAT_EQ(gunner->CurrentState().Position().z, 2.0f);
  bus->CleanUpCrew();
}

TEST_F(CrewSeatsTest, APersonSeatedInAnotherVehicleLeavesItsSeatThere) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(bus && van);
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(bus->GetInCargo(*rider, 1));
  // The rider is never told to leave the bus. Taking a seat in the second vehicle has to clear the
  // first by itself, or one person would count as crew of both.
  ASSERT_TRUE(van->GetInDriver(*rider));
  EXPECT_FALSE(bus->IsCrewMember(*rider)) << "the old seat no longer points at the person";
  EXPECT_FALSE(bus->CargoItem(1).man);
  EXPECT_EQ(rider->CurrentLocation().parent.Get(), van.Get());
  van->CleanUpCrew();
}

TEST_F(CrewSeatsTest, EjectedCargoStepsOffInRowsOfThree) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  std::vector<Ref<Person>> riders;
  // Seat numbers are given explicitly, so rider k sits in seat k and the table below can be read
  // by seat.
  for (int32_t i = 0; i < 5; ++i) {
    riders.push_back(MakePerson());
    ASSERT_TRUE(van->GetInCargo(*riders.back(), i));
  }
  ASSERT_TRUE(van->EjectCargo());
  // Without a model every get-out point is (0, 1, 0) of the vehicle.
  const float expected[5][2] = {{0.0f, 1.0f}, {0.7f, 1.0f}, {-0.7f, 1.0f}, {0.0f, 1.7f}, {0.7f, 1.7f}};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_FALSE(van->IsCrewMember(*riders[k])) << k;
    EXPECT_NEAR(riders[k]->CurrentState().Position().x, expected[k][0], 1e-5f) << k;
    EXPECT_NEAR(riders[k]->CurrentState().Position().y, expected[k][1], 1e-5f) << k;
  }
  // The return value tells whether anyone was put out, so a second call on the emptied vehicle
  // gives false.
  EXPECT_FALSE(van->EjectCargo()) << "nobody is left to eject";
}

TEST_F(CrewSeatsTest, EjectingTheCrewPutsOutThePositionsTheTypeEjects) {
  const Ref<Transport> wreck = MakeVehicle("Wreck");
  ASSERT_TRUE(wreck);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> kept = MakePerson();
  ASSERT_TRUE(wreck->GetInDriver(*driver));
  ASSERT_TRUE(wreck->GetInCargo(*rider, 0));
  ASSERT_TRUE(wreck->GetInTurret(wreck->GetTurret(0), *gunner));
  // Turrets are numbered in config order: 0 is Main, which has the eject setting, and 1 is Kept,
  // which does not set it.
  ASSERT_TRUE(wreck->GetInTurret(wreck->GetTurret(1), *kept));
  wreck->EjectCrew();
  EXPECT_EQ(wreck->Driver(), nullptr);
  EXPECT_FALSE(wreck->CargoItem(0).man);
  EXPECT_EQ(wreck->GetTurret(0).Gunner(), nullptr);
  EXPECT_EQ(wreck->GetTurret(1).Gunner(), kept.Get()) << "a turret that ejects nobody keeps its gunner";
  EXPECT_EQ(driver->CurrentLocation().type, InventoryPlace::kGround);
  wreck->CleanUpCrew();
}

TEST_F(CrewSeatsTest, TheInventorysCrewPlacesSeatTheDriverOrACargoSeatAndRefuseOthers) {
  struct Case {
    int32_t row;
    int32_t column;
    bool seated;
    int32_t seat;  // -1 the driver seat
  };
  // In row 0 the column is the seat plus one, the same numbering a seated person's own location
  // uses; row 1, column 0 also leads to seat 0. The coach has three seats, so column 4 would be
  // seat 3 and is refused, as are negative rows and columns. The seat of a refused case is not
  // read.
  const Case cases[] = {
      {0, 0, true, -1}, {0, 3, true, 2}, {0, 1, true, 0}, {1, 0, true, 0},
      {-1, 0, false, 0}, {0, -1, false, 0}, {0, 4, false, 0},
  };
  for (const Case& c : cases) {
    // A fresh coach for each case keeps an earlier person from occupying the seat under test.
    const Ref<Transport> coach = MakeVehicle("Coach");
    ASSERT_TRUE(coach);
    const Ref<Person> person = MakePerson();
    EXPECT_EQ(coach->EnterCrewLocation(*person, c.row, c.column), c.seated) << c.row << "," << c.column;
    EXPECT_EQ(coach->IsCrewMember(*person), c.seated) << c.row << "," << c.column;
    if (c.seated && c.seat < 0) {
      EXPECT_EQ(coach->Driver(), person.Get());
    } else if (c.seated) {
      EXPECT_EQ(coach->CargoItem(c.seat).man.Get(), person.Get());
    }
    coach->CleanUpCrew();
  }
}

// The lines a vehicle has for the players of persons.
class RecordingPlayerLines final : public VehiclePlayerLines {
 public:
  RecordingPlayerLines() : previous_(InstallVehiclePlayerLines(this)) {}
  ~RecordingPlayerLines() override { InstallVehiclePlayerLines(previous_); }
  void TellPlayer(const Person& person, const char* text) override { lines.emplace_back(&person, text); }
  // The persons are held as plain pointers for comparison alone, so they must outlive any use of
  // the list. Being declared before previous_, the list is constructed before the object is
  // installed as a receiver.
  std::vector<std::pair<const Person*, std::string>> lines;

 private:
  VehiclePlayerLines* previous_;
};

// A map object whose geometry is one box.
Ref<LODShape> BlockModel(const Vector3& low, const Vector3& high) {
  const auto p = [](const Vector3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  };
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": )" + p(low) + R"(, "max": )" + p(high) +
          R"(, "selection": "component01"}]}]})",
      "block.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

// The driver of a bus at (100, 0, 100) gets out at (102, 0, 101) facing +x;
// the space is probed 0.8 m and 1.2 m up with a radius of 0.4 m.
TEST_F(CrewSeatsTest, GettingOutNeedsTheSpaceAtBothHeightsAndTellsTheAskingPlayerAlone) {
  struct Case {
    const char* what;
    float low;  // the block's height range beside the get-out point; none when equal
    float high;
    bool free;
  };
  // The lower probe covers heights 0.4 to 1.2 and the upper one 0.8 to 1.6. The kerb ends at 0.3,
  // below both. The beam starts at 1.3, clear of the lower probe but within the upper. The rail
  // from 0.5 to 1.0 lies wholly within the lower one's range.
  const Case cases[] = {
      {"nothing there", 0.0f, 0.0f, true},
      {"a kerb under both probes", 0.0f, 0.3f, true},
      {"a beam that only the higher probe meets", 1.3f, 3.0f, false},
      {"a rail the lower probe meets", 0.5f, 1.0f, false},
  };
  StartServerLandscape();
  ASSERT_NE(ServerLandscape(), nullptr);
  ASSERT_TRUE(ServerLandscape()->SetDimensions(32, 32, 32, 32, 50.0f));
  for (const Case& c : cases) {
    // A new recorder for each case means the list holds that case's messages alone.
    RecordingPlayerLines lines;
    const Ref<Transport> bus = MakeVehicle("Bus");
    ASSERT_TRUE(bus);
    Matrix4 at = kIdentityMatrix4;
    at.SetTranslation(Vector3(100.0f, 0.0f, 100.0f));
    bus->SetTransform(at);
    const Ref<Person> driver = MakePerson();
    const Ref<Person> rider = MakePerson();
    ASSERT_TRUE(bus->GetInDriver(*driver));
    // The rider never asks to get out; it is aboard to show that the refusal goes to the driver
    // and not to the whole crew.
    ASSERT_TRUE(bus->GetInCargo(*rider, 0));
    Ref<Object> block;
    if (c.high > c.low) {
      // The block is 0.2 thick and 2 long. Placed at (102.5, 0, 101), it spans x 102.4 to 102.6
      // and z 100 to 102, right in front of the person getting out.
      const Ref<LODShape> model = BlockModel(Vector3(-0.1f, c.low, -1.0f), Vector3(0.1f, c.high, 1.0f));
      block = ServerLandscape()->CreateObjectFromShape(Vector3(102.5f, 0.0f, 101.0f), 0.0f, model.Get());
      ASSERT_TRUE(block) << c.what;
    }
    EXPECT_EQ(bus->CanGetOutHere(*driver), c.free) << c.what;
    if (c.free) {
      EXPECT_TRUE(lines.lines.empty()) << c.what;
    } else {
      ASSERT_EQ(lines.lines.size(), 1u) << c.what;
      EXPECT_EQ(lines.lines[0].first, driver.Get()) << c.what;
      EXPECT_EQ(lines.lines[0].second, "Unable to get out here") << c.what;
    }
    // The landscape is shared by the cases, so a block left standing would also stop the next one
    // from getting out.
    if (block) ServerLandscape()->RemoveObject(*block);
    bus->CleanUpCrew();
  }
  StopServerLandscape();
}

// Runs postponed events when the test asks, as the World's pass does.
class EventPassWorld final : public ObjectWorld {
 public:
  EventPassWorld() { InstallObjectWorld(this); }
  ~EventPassWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    // The size is read again on each turn and the events are reached by index, so an event that
    // queues another while it runs is handled in the same pass, even if the vector has to grow.
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

// Records where the network is asked to file objects.
class FilingNetwork final : public EntityNetwork {
 public:
  FilingNetwork() { InstallEntityNetwork(this); }
  ~FilingNetwork() override { InstallEntityNetwork(nullptr); }
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId& root) override { roots.push_back(root); }
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  std::vector<NetworkId> roots;
};

// Out of any position, the person is filed at its own place again, no
// longer under the vehicle.
TEST_F(CrewSeatsTest, APersonGettingOutIsFiledByTheNetworkUnderItself) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  FilingNetwork network;
  const Ref<Person> gunner = MakePerson();
  // The id is set before the gunner gets in, so that filings under the person can be told from
  // those under the bus.
  gunner->SetNetworkId(NetworkId(3, 7));
  ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *gunner));
  // Getting in may file the person too; clearing the list leaves just what getting out adds.
  network.roots.clear();
  ASSERT_TRUE(bus->GetOutOfPosition(*gunner, kIdentityMatrix4, false));
  ASSERT_FALSE(network.roots.empty());
  EXPECT_EQ(network.roots.back(), NetworkId(3, 7));
  bus->CleanUpCrew();
}

// The copilot sits in a turret; getting out it leaves that turret too, so
// that the turret does not keep a person who stands outside.
TEST_F(CrewSeatsTest, ACopilotGettingOutLeavesItsTurret) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> copilot = MakePerson();
  ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *copilot));
  bus->SetCopilot(copilot.Get());
  Matrix4 outside = kIdentityMatrix4;
  outside.position = Vector3(4.0f, 0.0f, 0.0f);
  ASSERT_TRUE(bus->GetOutOfPosition(*copilot, outside, false));
  EXPECT_EQ(bus->Copilot(), nullptr);
  EXPECT_EQ(bus->GetTurret(0).Gunner(), nullptr);
  EXPECT_FALSE(bus->IsCrewMember(*copilot));
  // The link from the person back to the vehicle has to go as well, or its position would still be
  // taken as relative to the bus.
  EXPECT_EQ(copilot->HierParent(), nullptr);
  EXPECT_FLOAT_EQ(copilot->CurrentState().Position().x, 4.0f);

  // A copilot set apart from any position still gets out.
  const Ref<Person> lone = MakePerson();
  // This person has no seat and no turret: the copilot reference is the one tie to the bus, and
  // the call must succeed on that alone.
  bus->SetCopilot(lone.Get());
  ASSERT_TRUE(bus->GetOutOfPosition(*lone, outside, false));
  EXPECT_EQ(bus->Copilot(), nullptr);
  EXPECT_EQ(lone->CurrentLocation().type, InventoryPlace::kGround);
  bus->CleanUpCrew();
}

TEST_F(CrewSeatsTest, CrewChangesRaiseGetInGetOutWithThePositionNameAndControlsShifted) {
  // Event handlers are given as script text, so a compiler has to be installed before they can
  // run.
  GameStateConfigCodeCompiler compiler(GlobalGameState());
  ConfigCodeCompiler* const previousCompiler = InstallConfigCodeCompiler(&compiler);
  EventPassWorld world;
  // The handlers append to this variable, so it must already be an array when the first of them
  // runs.
  GlobalGameState().VarSet("crewLog", GameValue(GameArrayType()), false, false, nullptr);
  {
    const Ref<Transport> bus = MakeVehicle("Bus");
    ASSERT_TRUE(bus);
    constexpr int32_t kGetIn = 3;
    constexpr int32_t kGetOut = 4;
    // Element 1 of the handler's arguments is the name of the position, such as "driver" or
    // "gunner"; the prefix tells getting in from getting out in the shared log.
    bus->AddEventHandler(kGetIn, "crewLog = crewLog + ['in ' + (_this select 1)]");
    bus->AddEventHandler(kGetOut, "crewLog = crewLog + ['out ' + (_this select 1)]");
    const Ref<Person> driver = MakePerson();
    const Ref<Person> gunner = MakePerson();
    const Ref<Person> rider = MakePerson();
    ASSERT_TRUE(bus->GetInDriver(*driver));
    ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *gunner));
    ASSERT_TRUE(bus->GetInCargo(*rider, -1));
    bus->GetOutCargo(*rider, kIdentityMatrix4, true);
    // The last argument is the notice. It is false here and true for the rider above, so the log
    // must have "out cargo" but no "out driver".
    bus->GetOutDriver(kIdentityMatrix4, true, false);
    constexpr int32_t kControlsShifted = 30;
    // Added after the seat changes so far, this handler logs just the two copilot changes that
    // follow: one entry for setting the copilot and one for clearing it when copilots are switched
    // off.
    bus->AddEventHandler(kControlsShifted, "crewLog = crewLog + ['shifted']");
    const Ref<Person> copilot = MakePerson();
    bus->SetCopilot(copilot.Get());
    bus->EnableCopilots(false);
    EXPECT_EQ(bus->Copilot(), nullptr) << "switching copilots off clears the seat";
    EXPECT_FALSE(bus->enableCopilots);
    // The pass runs before the crew is cleaned up, so events the clean-up may postpone stay in the
    // queue and never reach the log.
    world.RunPass();
    bus->CleanUpCrew();
  }
  const GameValue log = GlobalGameState().VarGet("crewLog", false, nullptr);
  std::vector<std::string> lines;
  // If the variable no longer holds an array, the list stays empty and the comparison below fails
  // with a readable difference, without reading an array that is not there.
  if (log.GetType() == GameArray) {
    for (int32_t i = 0; i < log.GetArray().Size(); ++i) lines.emplace_back(log.GetArray()[i].GetString().CStr());
  }
  const std::vector<std::string> expected = {"in driver", "in gunner", "in cargo", "out cargo", "shifted", "shifted"};
  EXPECT_EQ(lines, expected) << "a get-out without notice raises nothing";
  // The script state is global and outlives this test, so the variable is emptied for whatever
  // runs next.
  GlobalGameState().VarSet("crewLog", GameValue(), false, false, nullptr);
  // The compiler is a local object, so the former one has to be back in place before this function
  // ends and the installed pointer would dangle.
  InstallConfigCodeCompiler(previousCompiler);
}

}  // namespace
