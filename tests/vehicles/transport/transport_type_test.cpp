/*
 * Loads vehicle types from config text, partly with a model, and checks what ends up in them:
 * defaults, limits, vital parts, turret trees, render targets and crew seats. UseVehicles or
 * UseConfig sets up the classes, Type loads one of them by name, and the test then reads its
 * fields. Reported tells whether a message was left, so bad input is judged both by the value it
 * falls back to and by what was said about it. Models and slot tables have to be in place before
 * Type is called, because names are resolved while the type loads.
 */
#include "vehicles/transport/transport_type.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "entities/proxy_types.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_functor_interfaces.h"

namespace {

using vehicles_test::VehicleTest;

class TransportTypeTest : public VehicleTest {};

TEST_F(TransportTypeTest, OptionalKeysKeepTheirDefaultsAndArraysTakeTheEntriesPresent) {
  UseVehicles(
      " class Plain : VehicleBase { scope = 2; };"
      " class Full : VehicleBase { scope = 2; fuelRateFullThrust = 0.5; camShakeCoef = 0.7;"
      "   driverGetInCondition = \"true\"; cargoGetInCondition = \"true\";"
      "   cargoAction[] = {\"ManActCargo\", \"Cargo\", \"manactX\"};"
      "   class CargoSpec { class Cargo1 { showHeadPhones = 1; }; class Cargo3 { showHeadPhones = 0; }; };"
      "   class CamShake { power = 2; duration = 1; frequency = 20; distance = 5; minSpeed = 1; }; };"
      " class Listed : VehicleBase { scope = 2; cargoGetInCondition[] = {\"true\", \"false\"};"
      "   cargoPreciseGetInOut[] = {1, 0, 2}; cargoCompartments[] = {1, 2}; };");
  const TransportType* const plain = Type("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->fuelRateFullThrust, 0.0f);
  // The coefficient falls back to 0.2 when the key is missing, not to zero.
  EXPECT_FLOAT_EQ(plain->camShakeCoef, 0.2f);
  EXPECT_TRUE(plain->driverGetInCondition.IsEmpty());
  // Without a CamShake class the record is marked as not valid, so its numbers are not to be used.
  EXPECT_FALSE(plain->camShake.valid);
  // The move names lose their "ManAct" prefix.
  EXPECT_EQ(plain->driverAction, "Driver");
  EXPECT_EQ(plain->driverInAction, "DriverIn");

  const TransportType* const full = Type("Full");
  ASSERT_NE(full, nullptr);
  EXPECT_FLOAT_EQ(full->fuelRateFullThrust, 0.5f);
  EXPECT_FLOAT_EQ(full->camShakeCoef, 0.7f);
  EXPECT_EQ(full->driverGetInCondition.text, "true");
  // One string where an array belongs leaves both lists empty.
  EXPECT_EQ(full->cargoGetInCondition.Size(), 0);
  ASSERT_EQ(full->cargoAction.Size(), 3);
  // The prefix is cut in any letter case, and a name without it stays whole: "ManActCargo" and
  // "Cargo" both give "Cargo", and "manactX" gives "X".
  EXPECT_EQ(full->cargoAction[0], "Cargo");
  EXPECT_EQ(full->cargoAction[1], "Cargo");
  EXPECT_EQ(full->cargoAction[2], "X");
  // "Cargo1" and "Cargo2" are looked up for two members: one value.
  ASSERT_EQ(full->cargoShowHeadPhones.Size(), 1);
  EXPECT_TRUE(full->cargoShowHeadPhones[0]);
  EXPECT_TRUE(full->camShake.valid);
  EXPECT_FLOAT_EQ(full->camShake.frequency, 20.0f);

  const TransportType* const listed = Type("Listed");
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->cargoGetInCondition.Size(), 2);
  EXPECT_EQ(listed->cargoGetInCondition[1].text, "false");
  ASSERT_EQ(listed->cargoPreciseGetInOut.Size(), 3);
  // The entry keeps its number and is not reduced to true or false.
  EXPECT_EQ(listed->cargoPreciseGetInOut[2], 2);
  EXPECT_EQ(listed->cargoCompartments.Size(), 2);
}

TEST_F(TransportTypeTest, MissingRequiredKeysAreReportedAndReadAsZero) {
  // Bare does not derive from VehicleBase, so the keys which that base would have supplied are
  // really missing. The type must still load, with zeros and empty lists in their place.
  UseVehicles(" class Bare { scope = 2; simulation = \"testtransport\"; model = \"\"; };");
  const TransportType* const bare = Type("Bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(Reported("getInRadius"));
  EXPECT_TRUE(Reported("Turrets"));
  EXPECT_EQ(bare->getInRadius, 0.0f);
  EXPECT_EQ(bare->transportSoldier, 0);
  EXPECT_EQ(bare->TurretTypeCount(), 0);
  EXPECT_EQ(bare->cargoAction.Size(), 0);
}

TEST_F(TransportTypeTest, CargoSeatsAreCappedAndANegativeCountReadsNone) {
  UseVehicles(
      " class Four : VehicleBase { scope = 2; transportSoldier = 4; };"
      " class Most : VehicleBase { scope = 2; transportSoldier = 256; };"
      " class Many : VehicleBase { scope = 2; transportSoldier = 100000; };"
      " class Negative : VehicleBase { scope = 2; transportSoldier = -3; };");
  struct Case {
    const char* name;
    int32_t read;
    bool reported;
  };
  // The limit is 256 and is itself allowed, so 256 passes silently while 100000 is cut to 256 with
  // a report. A count of -3 becomes 0 and is reported too.
  const Case cases[] = {{"Four", 4, false}, {"Most", 256, false}, {"Many", 256, true}, {"Negative", 0, true}};
  for (const Case& c : cases) {
    const TransportType* const type = Type(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_EQ(type->transportSoldier, c.read) << c.name;
    // The report begins with the class name, which keeps the cases apart although all of them load
    // in one test.
    EXPECT_EQ(Reported(std::string(c.name) + ": transportSoldier"), c.reported) << c.name;
  }
  const Ref<Transport> many = MakeVehicle("Many");
  ASSERT_TRUE(many);
  // The limit has to reach the seats that a vehicle really makes, not just the number in its type.
  EXPECT_EQ(many->CargoSeatCount(), 256);
}

// Slot ids by name: "Plug" 3, "Belt" 4, "Battery" 5.
class TestSlots : public InventorySlotTable {
 public:
  // A null name is treated as an empty one, and a name that is not in the table gives -1.
  int32_t FindSlot(const char* name) const override {
    const std::string text = name != nullptr ? name : "";
    if (text == "Plug") return 3;
    if (text == "Belt") return 4;
    if (text == "Battery") return 5;
    return -1;
  }
};

TEST_F(TransportTypeTest, VitalPartsGiveEverySlotOfKnownTypesAndKeepOtherNames) {
  TestSlots slots;
  // The table must be installed before the type loads, since slots are looked up then. It is taken
  // out straight after because it lives on this function's stack.
  InstallInventorySlots(&slots);
  UseVehicles(
      " class Plug : ItemBase { inventorySlot[] = {\"Plug\", \"Belt\"}; };"
      " class Battery : ItemBase { inventorySlot = \"Battery\"; };"
      " class Loose : ItemBase { inventorySlot[] = {}; };"
      " class Van : VehicleBase { scope = 2; engineVitalParts[] = {\"Plug\", \"Unknown\", \"Loose\"};"
      "   electricalVitalParts[] = {\"Battery\"}; };");
  const TransportType* const van = Type("Van");
  InstallInventorySlots(nullptr);
  ASSERT_NE(van, nullptr);
  // One part can give several slots: Plug fits two, so the three names in the list yield the slots
  // 3 and 4, and the other two names are kept as text.
  ASSERT_EQ(van->engineVitalSlots.Size(), 2);
  EXPECT_EQ(van->engineVitalSlots[0], 3);
  EXPECT_EQ(van->engineVitalSlots[1], 4);
  // A class that is none and an item without slots stay names.
  ASSERT_EQ(van->engineVitalPartNames.Size(), 2);
  EXPECT_EQ(van->engineVitalPartNames[0], "Unknown");
  EXPECT_EQ(van->engineVitalPartNames[1], "Loose");
  // Battery writes its slot as a single string, not as an array, and that is read as a list of
  // one.
  ASSERT_EQ(van->electricalVitalSlots.Size(), 1);
  EXPECT_EQ(van->electricalVitalSlots[0], 5);
  EXPECT_EQ(van->electricalVitalPartNames.Size(), 0);
}

TEST_F(TransportTypeTest, VehiclesNamingEachOtherAsVitalPartsLoadOnce) {
  // A ring through the vital parts would load each type anew without end.
  UseVehicles(
      " class Tug : VehicleBase { scope = 2; engineVitalParts[] = {\"Barge\"}; };"
      " class Barge : VehicleBase { scope = 2; engineVitalParts[] = {\"Tug\"}; };");
  // Loading Tug comes to Barge, which names Tug again. That this call returns at all is half of
  // the check; the other half is that Barge is kept by name.
  const TransportType* const tug = Type("Tug");
  ASSERT_NE(tug, nullptr);
  ASSERT_EQ(tug->engineVitalPartNames.Size(), 1);
  EXPECT_EQ(tug->engineVitalPartNames[0], "Barge");
}

class PathCollector : public ITurretTypeFunc {
 public:
  // Writes each index followed by a dot and then the gunner's name, so the path 0, 1 to the loader
  // becomes "0.1.loader". The entry is stored before the stop test, which means the type that
  // stops the walk is recorded as well. With stopAt left null the walk is not stopped.
  bool operator()(const TransportType&, const TurretType& type, const AutoArray<int32_t>& path) override {
    std::string text;
    for (const int32_t index : path) text += std::to_string(index) + ".";
    paths.push_back(text + type.gunnerName.CStr());
    return stopAt != nullptr && type.gunnerName == stopAt;
  }
  std::vector<std::string> paths;
  const char* stopAt = nullptr;
};

TEST_F(TransportTypeTest, TurretTypesFollowTheClassesOfTurretsDepthFirst) {
  UseVehicles(
      " class Tank : VehicleBase { scope = 2; class Turrets {"
      "   class Main : TurretBase { gunnerName = \"main\"; primaryGunner = 1; class Turrets {"
      "     class Commander : TurretBase { gunnerName = \"commander\"; primaryObserver = 1; };"
      "     class Loader : TurretBase { gunnerName = \"loader\"; }; }; };"
      "   notATurret = 1;"
      "   class Hull : TurretBase { gunnerName = \"hull\"; }; }; };");
  const TransportType* const tank = Type("Tank");
  ASSERT_NE(tank, nullptr);
  // The plain value between the two classes is no turret.
  ASSERT_EQ(tank->TurretTypeCount(), 2);
  EXPECT_EQ(tank->GetTurretType(1).gunnerName, "hull");
  // The observer is nested inside Main, so the flag takes in the whole tree and not just the
  // direct turrets.
  EXPECT_TRUE(tank->hasPrimaryObserver);
  PathCollector all;
  // False means that the walk went through to the end. A parent comes before its own turrets, and
  // these come before the parent's next neighbour.
  EXPECT_FALSE(tank->ForEachTurretType(all));
  EXPECT_EQ(all.paths, (std::vector<std::string>{"0.main", "0.0.commander", "0.1.loader", "1.hull"}));
  PathCollector stopping;
  stopping.stopAt = "commander";
  EXPECT_TRUE(tank->ForEachTurretType(stopping));
  // Main and the commander were visited. The true answer then ended the walk on both levels, so
  // neither the loader nor the hull was reached.
  EXPECT_EQ(stopping.paths.size(), 2u);
}

TEST(RegisterTransportTypes, LeavesTheConcreteVehicleWordsAbsent) {
  RegisterTransportTypes();
  for (const char* word : {"car", "tank", "zsu", "motorcycle", "ship", "helicopter", "airplane", "parachute"}) {
    // A known word has a row even when nothing can be made from it. The row must be found and its
    // maker must be null, which is not the same as a word that was never registered.
    const auto* const row = VehicleTypeClasses().Find(word);
    ASSERT_NE(row, nullptr) << word;
    EXPECT_EQ(row->make, nullptr) << word;
  }
}

}  // namespace

namespace {

// A model whose memory level has the mirror's two points and only the
// position point of the rear camera.
constexpr const char* kMirrorModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0], "mirror_pos": [1, 1, 0], "mirror_dir": [1, 1, 1],
                                        "rear_pos": [0, 1, -1]}}
  ]
})";

TEST_F(TransportTypeTest, RenderTargetCamerasResolveTheirMemoryPointsOrReportBothNames) {
  EnterModel("data\\mirrors", kMirrorModel);
  UseVehicles(
      " class Mirrors : VehicleBase { scope = 2; model = \"data\\mirrors\"; class RenderTargets {"
      "   class Mirror { renderTarget = \"rt0\";"
      "     class Left { pointPosition = \"mirror_pos\"; pointDirection = \"mirror_dir\"; };"
      "     class Rear { pointPosition = \"rear_pos\"; pointDirection = \"rear_dir\"; };"
      "     class Unnamed { pointPosition = \"\"; pointDirection = \"nowhere\"; }; }; }; };");
  const TransportType* const type = Type("Mirrors");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->RenderTargetDescs().Size(), 1);
  const AutoArray<render_targets::R2TCameraDescription>& cameras = type->RenderTargetDescs()[0].cameras;
  ASSERT_EQ(cameras.Size(), 3);
  // The expected indexes are asked of the loaded memory level, so the test does not depend on the
  // order in which the points are stored.
  const Shape* const memory = type->GetShape()->LevelShape(type->GetShape()->memoryLevel);
  EXPECT_EQ(cameras[0].positionIndex, memory->PointIndex("mirror_pos"));
  EXPECT_EQ(cameras[0].directionIndex, memory->PointIndex("mirror_dir"));
  EXPECT_NE(cameras[0].positionIndex, cameras[0].directionIndex);
  EXPECT_EQ(cameras[1].positionIndex, -1) << "one missing point leaves both unresolved";
  EXPECT_EQ(cameras[1].directionIndex, -1);
  // The rear camera does have its position point, yet the message gives both names, because the
  // two are looked up as a pair.
  EXPECT_TRUE(Reported("Render target memory points rear_pos & rear_dir not found."));
  EXPECT_FALSE(Reported("nowhere")) << "a camera without a position point is not looked up";
}

// What a vehicle class's "RenderTargets" leaves in its type: the accepted
// descriptions in order, each with its camera count.
struct RenderTargetsCase {
  const char* label;
  // The text that goes inside the RenderTargets class; null means that the vehicle class has no
  // such class at all.
  const char* targets;
  std::vector<std::pair<std::string, int>> kept;
};

TEST_F(TransportTypeTest, RenderTargetsKeepTheDescriptionsTheReaderAccepts) {
  const RenderTargetsCase cases[] = {
      {"two targets in order",
       "class Screen { renderTarget = \"rt0\"; class A { pointPosition = \"p\"; pointDirection = \"d\"; };"
       "  class B { position[] = {1, 2, 3}; direction[] = {0, 0, 2}; }; };"
       "class Rear { renderTarget = \"rt1\"; class A { position[] = {0, 1, 0}; }; };",
       {{"rt0", 2}, {"rt1", 1}}},
      {"a name without cameras is left out", "class Blank { renderTarget = \"rt2\"; };", {}},
      {"a class without a name is left out", "class Nameless { class A { position[] = {0, 0, 1}; }; };", {}},
      {"a value among the targets is left out without a misuse",
       "count = 2; class Screen { renderTarget = \"rt3\"; class A { position[] = {0, 0, 1}; }; };", {{"rt3", 1}}},
      {"a name with a value but no camera class is kept with none",
       "class Odd { renderTarget = \"rt4\"; fov = 1; };", {{"rt4", 0}}},
      {"no RenderTargets class", nullptr, {}},
  };
  std::string classes;
  // All cases share one config, as Screens0, Screens1 and so on, and the number leads the second
  // loop back to its case.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const char* const targets = cases[i].targets;
    classes += " class Screens" + std::to_string(i) + " : VehicleBase { scope = 2;" +
               (targets != nullptr ? std::string(" class RenderTargets { ") + targets + " };" : "") + " };";
  }
  UseVehicles(classes);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RenderTargetsCase& c = cases[i];
    SCOPED_TRACE(c.label);
    const TransportType* const type = Type(("Screens" + std::to_string(i)).c_str());
    ASSERT_NE(type, nullptr);
    const AutoArray<render_targets::R2TTgtDescription>& descs = type->RenderTargetDescs();
    ASSERT_EQ(descs.Size(), static_cast<int>(c.kept.size()));
    // This index counts descriptions and hides the case index outside; c was bound before the loop
    // and still means the current case.
    for (int i = 0; i < descs.Size(); ++i) {
      EXPECT_EQ(descs[i].name, c.kept[i].first.c_str());
      EXPECT_EQ(descs[i].cameras.Size(), c.kept[i].second);
    }
    // A plain value among the targets is passed over without a message, so the count = 2 case must
    // leave no report.
    EXPECT_FALSE(Reported("is not a class"));
  }
}

TEST_F(TransportTypeTest, RenderTargetCamerasCarryTheFullCameraRecord) {
  UseVehicles(
      " class Screens : VehicleBase { scope = 2; class RenderTargets { class Screen { renderTarget = \"rt0\";"
      "   class Fixed { position[] = {1, 2, 3}; direction[] = {0, 0, 2}; fov = 0.3; renderQuality = 9; };"
      "   class Bad { pointPosition = \"p\"; pointDirection = \"d\"; pars[] = {1, \"x\"}; }; }; }; };");
  const TransportType* const type = Type("Screens");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->RenderTargetDescs().Size(), 1);
  const AutoArray<render_targets::R2TCameraDescription>& cameras = type->RenderTargetDescs()[0].cameras;
  ASSERT_EQ(cameras.Size(), 2);
  EXPECT_FLOAT_EQ(cameras[0].position.y, 2.0f);
  // The configured direction (0, 0, 2) has length 2 and is divided by it, which gives (0, 0, 1).
  EXPECT_FLOAT_EQ(cameras[0].direction.z, 1.0f) << "a configured direction is made unit length";
  EXPECT_FLOAT_EQ(cameras[0].fov, 0.3f);
  // The configured quality of 9 is brought down to 3.
  EXPECT_EQ(cameras[0].renderQuality, 3);
  EXPECT_EQ(cameras[1].positionPointName, "p");
  // The text "x" among the numbers makes the parameters invalid, but the camera itself is kept
  // with its point names.
  EXPECT_FALSE(cameras[1].renderParsValid);
  EXPECT_TRUE(Reported("Render target vision mode pars loading failed."));
  // Without a model nothing is resolved or reported.
  EXPECT_EQ(cameras[1].positionIndex, -1);
  EXPECT_FALSE(Reported("Render target memory points"));
}

// A car whose first level holds a driver's seat, two cargo seats, a wheel
// that no class makes and its turret's gunner seat.
constexpr const char* kSeatedCarModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, 0, -1], "max": [2, 1, 1]}], "proxies": [
      {"name": "crew\\cargoseat", "id": 2, "position": [-1, 0.5, -0.5], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\driverseat", "id": 1, "position": [0.5, 0.5, 0.4], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "parts\\wheel", "id": 1, "position": [1.5, 0, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [-1, 0.5, 0.5], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [0, 1, 0], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

// The seats of a vehicle's model are its proxies whose objects are crew
// proxies of the driver's, the cargo's or a turret's position, made from
// the vehicle's own bank; each seat takes its proxy's place and number,
// and the other proxies place nobody.
TEST_F(TransportTypeTest, CrewSeatsComeFromTheCrewProxiesOfEachLevel) {
  EnterModel("data\\seated_car", kSeatedCarModel);
  // UseConfig replaces UseVehicles here because the crew proxies need a second class tree,
  // CfgNonAIVehicles. A proxy called "crew\\driverseat" finds its class as Proxydriverseat; the
  // wheel has no such class on purpose.
  UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
            " class SeatedCar : VehicleBase { scope = 2; model = \"data\\seated_car\"; transportSoldier = 2;"
            "   class Turrets { class Main : TurretBase { proxyType = 1; proxyIndex = 1; }; }; }; };"
            " class CfgNonAIVehicles {"
            "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; };"
            "  class Proxycargoseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 3; };"
            "  class Proxygunnerseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 1; }; };");
  const TransportType* const type = Type("SeatedCar");
  ASSERT_NE(type, nullptr);
  ASSERT_GT(type->levelProxies.Size(), 0);
  const CrewLevelProxies& seats = type->levelProxies[0];
  // Where the model (centred as it loads) has the proxy of the index.
  const auto proxyAt = [type](int32_t index) {
    return type->LevelProxies().Get(0, index).definition->transform.position;
  };
  ASSERT_TRUE(seats.driver.IsPlaced());
  EXPECT_EQ(seats.driver.proxyId, 1);
  EXPECT_EQ(seats.driver.transform.position, proxyAt(1));
  // The crew faces the other way from the proxy.
  EXPECT_FLOAT_EQ(seats.driver.transform.orientation.Column(2).z, -1.0f);
  ASSERT_EQ(seats.cargo.Size(), 2);
  // The model lists cargo seat 2 before cargo seat 1, so the order must come from the proxy's
  // number: the first seat has to be proxy 3 and the second proxy 0.
  EXPECT_EQ(seats.cargo[0].proxyId, 1) << "the seats go by their numbers";
  EXPECT_EQ(seats.cargo[0].transform.position, proxyAt(3));
  EXPECT_EQ(seats.cargo[1].proxyId, 2);
  EXPECT_EQ(seats.cargo[1].transform.position, proxyAt(0));
  EXPECT_NE(proxyAt(0), proxyAt(3));
  // The gunner's proxy at index 4 must not turn up here either, since it belongs to a turret's
  // seat.
  ASSERT_EQ(seats.otherProxies.Size(), 1);
  EXPECT_EQ(seats.otherProxies[0], 2) << "the wheel";
  ASSERT_EQ(type->TurretTypeCount(), 1);
  const TurretType& turret = type->GetTurretType(0);
  ASSERT_GT(turret.gunnerProxies.Size(), 0);
  // The turret finds its seat through its own proxyType and proxyIndex, both 1, and keeps it in
  // its own list, apart from the vehicle's driver and cargo seats.
  EXPECT_EQ(turret.gunnerProxies[0].proxyId, 1);
  EXPECT_EQ(turret.gunnerProxies[0].transform.position, proxyAt(4));
}

}  // namespace
