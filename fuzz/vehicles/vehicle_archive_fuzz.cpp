// Arbitrary save-archive text loaded in both passes into a crewed vehicle
// (driver, a turret with a nested one, three cargo seats) whose World
// knows three persons by the ids 1 to 3, then saved again at the archive's
// version. No crash; no person in two seats, a person is crew exactly when
// it sits in the vehicle, the seats stay the type's, the lock one of the
// known states and the fuel within the tank.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "objects/object_world.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"

namespace vehicle_archive_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kVehicleBase =
    " class VehicleBase { scope = 0; simulation = \"archivetransport\"; model = \"\"; getInRadius = 3;"
    "   hasDriver = 1; driverForceOptics = 0; crewVulnerable = 0; driverFreelook = 1; crew = \"Man\";"
    "   driverAction = \"ManActDriver\"; driverInAction = \"DriverIn\"; getInAction = \"GetIn\";"
    "   getOutAction = \"GetOut\"; preciseGetInOut = 0; wheelCircumference = 2; cargoPreciseGetInOut[] = {};"
    "   transportSoldier = 0; cargoProxyIndexes[] = {}; cargoAction[] = {}; cargoGetInAction[] = {};"
    "   cargoGetOutAction[] = {}; driverCompartments = 1; cargoCompartments[] = {}; hideProxyInCombat = 0;"
    "   forceHideDriver = 0; insideSoundCoef = 0.5; outsideSoundFilter = 0; occludeSoundsWhenIn = 0;"
    "   obstructSoundsWhenIn = 0; driverOpticsColor[] = {1, 1, 1, 1}; class ViewCargo {}; class ViewOptics {};"
    "   extCameraPosition[] = {0, 2, -10}; viewDriverShadow = 0; viewDriverShadowDiff = 0;"
    "   viewDriverShadowAmb = 0; viewCargoShadow = 0; viewCargoShadowDiff = 0; viewCargoShadowAmb = 0;"
    "   ejectDeadDriver = 0; ejectDeadCargo = 0; hideWeaponsDriver = 0; hideWeaponsCargo = 0;"
    "   driverLeftHandAnimName = \"\"; driverRightHandAnimName = \"\"; driverLeftLegAnimName = \"\";"
    "   driverRightLegAnimName = \"\"; class Turrets {}; engineVitalParts[] = {}; electricalVitalParts[] = {};"
    "   fuelCapacity = 50; memoryPointsGetInDriver = \"\"; memoryPointsGetInDriverDir = \"\";"
    "   memoryPointsGetInCargo = \"\"; memoryPointsGetInCargoDir = \"\"; memoryPointsGetInCoDriver = \"\";"
    "   memoryPointsGetInCoDriverDir = \"\"; cargoIsCoDriver[] = {}; driverOpticsModel = \"\";"
    "   selectionDashboard = \"\"; selectionLightFrontL = \"\"; selectionLightFrontR = \"\"; };"
    " class TurretBase { minElev = -10; maxElev = 20; maxHorizontalRotSpeed = 1; maxVerticalRotSpeed = 1;"
    "   minTurn = -360; maxTurn = 360; soundServo[] = {\"\", 1, 1}; animationSourceBody = \"body\";"
    "   animationSourceGun = \"gun\"; animationSourceHatch = \"hatch\"; proxyType = 1; proxyIndex = 1;"
    "   lockWhenDriverOut = 0; lockWhenVehicleSpeed = 0; isCopilot = 0; gunnerName = \"gunner\";"
    "   gunnerAction = \"ManActGunner\"; gunnerInAction = \"manactGunnerIn\"; gunnerGetInAction = \"GetInGunner\";"
    "   gunnerGetOutAction = \"GetOutGunner\"; gunnerOpticsColor[] = {1, 1, 1, 1};"
    "   gunnerOutOpticsColor[] = {1, 1, 1, 1}; canEject = 1; class ViewOptics {}; class ViewGunner {};"
    "   startEngine = 0; outGunnerMayFire = 0; gunnerOutFireAlsoInInternalCamera = 0; inGunnerMayFire = 1;"
    "   gunnerFireAlsoInInternalCamera = 0; gunnerForceOptics = 0; gunnerOpticsShowCursor = 0;"
    "   gunnerOutForceOptics = 0; gunnerOutOpticsShowCursor = 0; castGunnerShadow = 0; viewGunnerShadow = 0;"
    "   viewGunnerShadowDiff = 0; viewGunnerShadowAmb = 0; ejectDeadGunner = 0; hideWeaponsGunner = 0;"
    "   forceHideGunner = 0; canHideGunner = 0; viewGunnerInExternal = 0; gunnerUsesPilotView = 0;"
    "   gunnerCompartments = 1; stabilizedInAxes = 0; gunnerOpticsEffect[] = {}; gunnerOutOpticsEffect[] = {};"
    "   turretFollowFreeLook = 0; class Turrets {}; weapons[] = {}; magazines[] = {}; primaryGunner = 0;"
    "   primaryObserver = 0; hasGunner = 1; commanding = 1; body = \"\"; gun = \"\"; gunBeg = \"\"; gunEnd = \"\";"
    "   missileBeg = \"\"; missileEnd = \"\"; memoryPointGunnerOptics = \"\"; memoryPointGunnerOutOptics = \"\";"
    "   memoryPointsGetInGunner = \"\"; memoryPointsGetInGunnerDir = \"\"; gunnerLeftHandAnimName = \"\";"
    "   gunnerRightHandAnimName = \"\"; gunnerLeftLegAnimName = \"\"; gunnerRightLegAnimName = \"\";"
    "   preciseGetInOut = 0; gunnerOpticsModel = \"\"; gunnerOutOpticsModel = \"\"; };"
    " class PersonBase { scope = 2; simulation = \"plainperson\"; model = \"\"; };"
    " class ItemBase { scope = 2; simulation = \"plainitem\"; model = \"\"; };";

constexpr const char* kClasses =
    " class Apc : VehicleBase { scope = 2; transportSoldier = 3; fuelCapacity = 60;"
    "   class Turrets { class Main : TurretBase { class Turrets { class Top : TurretBase {}; }; }; }; };";

constexpr int32_t kPersons = 3;
constexpr float kCapacity = 60.0f;

class KnownWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t id) override {
    for (Object* const object : known) {
      if (object->GetObjectIdValue() == id) return ObjectLink(object);
    }
    return ObjectLink();
  }
  std::vector<Object*> known;
};

class UnitBrains final : public CrewBrains {
 public:
  bool HasUnit(const Person&) override { return true; }
};

struct ArchiveFuzzWorld {
  ArchiveFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectWorld(&world);
    InstallCrewBrains(&brains);
    VehicleTypeClasses().Register("archivetransport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new TransportType(entry));
    });
    const std::string text = std::string("class CfgVehicles {") + kVehicleBase + kClasses + "};";
    Require(entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    bank.SetConfig(&config);
    personType = Ref<EntityType>(bank.New("PersonBase"));
    Require(personType != nullptr);
    personType->AddShapeUse();
  }
  KnownWorld world;
  UnitBrains brains;
  ParamFile config{"vehicle_archive_fuzz.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> personType;
};

ArchiveFuzzWorld& TheFuzzWorld() {
  static ArchiveFuzzWorld world;
  return world;
}

void CollectGunners(const Turret& turret, std::vector<const Person*>& seated) {
  if (turret.Gunner() != nullptr) seated.push_back(turret.Gunner());
  for (int32_t i = 0; i < turret.NestedCount(); ++i) CollectGunners(turret.Nested(i), seated);
}

void Check(const Transport& apc, const std::vector<Ref<Person>>& persons) {
  Require(apc.CargoSeatCount() == 3);
  Require(apc.lock >= 0 && apc.lock <= 3);
  const float fuel = apc.TransportState().fuel;
  Require(fuel >= 0.0f && fuel <= kCapacity);
  std::vector<const Person*> seated;
  if (apc.Driver() != nullptr) seated.push_back(apc.Driver());
  for (int32_t i = 0; i < apc.TurretCount(); ++i) CollectGunners(apc.GetTurret(i), seated);
  for (int32_t i = 0; i < apc.CargoSeatCount(); ++i) {
    if (const Person* const man = apc.CargoItem(i).man.Get()) seated.push_back(man);
  }
  for (size_t i = 0; i < seated.size(); ++i) {
    for (size_t j = i + 1; j < seated.size(); ++j) Require(seated[i] != seated[j]);
  }
  for (const Ref<Person>& person : persons) {
    Require(apc.IsCrewMember(*person) == (SeatedVehicleOf(*person) == &apc));
  }
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ArchiveFuzzWorld& world = TheFuzzWorld();
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return 0;
  Ref<Object> made(NewVehicle("Apc", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& apc = static_cast<Transport&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  std::vector<Ref<Person>> persons;
  world.world.known.clear();
  for (int64_t id = 1; id <= kPersons; ++id) {
    persons.emplace_back(new Person(nullptr, personType, CreationRecord{-1, id}));
    world.world.known.push_back(persons.back().Get());
  }
  (void)apc.Serialize(load);
  load.SetPass(2);
  (void)apc.Serialize(load);
  Check(apc, persons);
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(load.GetArVersion());
  (void)apc.Serialize(save);
  apc.CleanUpCrew();
  world.world.known.clear();
  return 0;
}

}  // namespace vehicle_archive_fuzz
