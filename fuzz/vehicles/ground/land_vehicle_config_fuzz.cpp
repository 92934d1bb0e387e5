// Arbitrary configuration text through the real parser; every class of
// "CfgVehicles" whose simulation is "tankorcar" becomes a land vehicle
// type through TankOrCarType::Load (bound to a small model with memory
// and hit points when it names "fuzzland"), and a vehicle of it is built
// and stepped. Every class also loads its "gearBox" into a gearbox that
// shifts over a sweep of speeds and loads, its "ManualTransmission" class
// into a transmission driven through every command, and each of its
// arrays into a curve. The type's capacities and rates must be finite and
// not negative, the gearbox within its cap and the transmission within its
// gears, the fluids within their capacities. A class whose simulation is
// "car" becomes a car type through CarType::Load (its wheels placed on the
// model's four land-contact points): its damping shares lie in 0 ... 1,
// its values are numbers, and a stepped car keeps its thrust and steering
// within their ranges and, while its engine runs, one engine noise. A
// class whose simulation is "tank" or "zsu" becomes a tank type through
// TankType::Load: its steering coefficient and light radius are numbers,
// its path costs numbers, and a stepped tank keeps its thrusts, rpm and
// turn within their ranges and its place a number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/strings/c_string.h"
#include "core/time.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tools/model_builder/model_builder.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_type.h"
#include "vehicles/ground/gearbox.h"
#include "vehicles/ground/lin_curve_1d.h"
#include "vehicles/ground/manual_transmission.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank.h"
#include "vehicles/ground/tank_or_car_type.h"
#include "vehicles/ground/tank_type.h"

namespace land_vehicle_config_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kModel =
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}]},
      {"resolution": "hitpoints", "points": {"engine": [[1, 0, 0], [1.2, 0.2, 0]], "oil": [[0, 0, 0]]}},
      {"resolution": "geometry", "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3], "selection": "component01"}],
       "mass": 1500.0},
      {"resolution": "landcontact", "points": {"contact": [[1, -1, 2], [-1, -1, 2], [1, -1, -2], [-1, -1, -2]]}},
      {"resolution": "memory", "points": {"a": [[0, 0, 0]], "b": [[0, 0, 0]], "c": [[1, 0, 0], [2, 0, 0]]}}]})";

class FixtureModel {
 public:
  FixtureModel() {
    std::string error;
    model_ = model_builder::BuildModel(kModel, "fuzzland.p3d", error);
    Require(model_.Get() != nullptr);
    model_->bankName = InternedString("fuzzland.p3d");
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~FixtureModel() {
    GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  FixtureModel(const FixtureModel&) = delete;
  FixtureModel& operator=(const FixtureModel&) = delete;

 private:
  Ref<LODShape> model_;
};

class FuzzLand final : public TankOrCar {
 public:
  using TankOrCar::TankOrCar;
};

class FuzzLandType final : public TankOrCarType {
 public:
  using TankOrCarType::TankOrCarType;
  Object* CreateEntity(bool flag) override { return new FuzzLand(this, flag); }
};

bool Sane(float value) {
  return std::isfinite(value) && value >= 0.0f;
}

void CheckType(const TankOrCarType& type) {
  for (const float value : {type.brakeFluidCapacity, type.oilCapacity, type.coolantCapacity,
                            type.electricConsumptionIgnition, type.electricConsumptionEngine,
                            type.electricConsumptionLights, type.electricOutputEngine}) {
    Require(Sane(value));
  }
  for (const LinCurve1D* curve :
       {&type.brakeFluidLeakDebit, &type.oilLeakDebit, &type.coolantLeakDebit}) {
    for (const float y : curve->Ys()) Require(Sane(y));
  }
  Require(type.cmPositions.Size() >= 1 && type.cmDirections.Size() >= 1);
}

void StepVehicle(TankOrCar& vehicle) {
  const TankOrCarType& type = vehicle.Type();
  vehicle.AddOil(1e30f);
  vehicle.AddCoolant(0.5f);
  vehicle.LeakBrakeFluid(-0.25f);
  vehicle.EngineOn();
  for (int i = 0; i < 4; ++i) {
    vehicle.Simulate(0.25f, 0);
    vehicle.TransferPowerToBattery(1e-7f);
  }
  Require(vehicle.GetOil() >= 0.0f && vehicle.GetOil() <= std::fmax(type.oilCapacity, 0.0f));
  Require(vehicle.GetBrakeFluid() >= 0.0f &&
          vehicle.GetBrakeFluid() <= std::fmax(type.brakeFluidCapacity, 0.0f));
  Require(!(vehicle.GetElectricPower() < 0.0f));
  for (const float fraction :
       {vehicle.GetOilFraction(), vehicle.GetCoolantFraction(), vehicle.GetBrakeFluidFraction(),
        vehicle.GetElectricPowerFraction()}) {
    Require(!std::isinf(fraction));
  }
}

void CheckCar(Car& car) {
  const CarType& type = car.Type();
  for (const float share : {type.suspensionCompression, type.suspensionDamping}) {
    Require(share >= 0.0f && share <= 1.0f);
  }
  for (const float value : {type.steeringAngleMax, type.brakeForceMax, type.forceRatioFront, type.forceRatioBack,
                            type.suspensionStiffness, type.suspensionRestLength, type.wheelRimRadius,
                            type.engineNoise.strength, type.engineNoise.range}) {
    Require(std::isfinite(value));
  }
  for (const float damage : {0.0f, 0.5f, 1.0f}) type.WheelRadius(damage);
  if (type.manualTransmission != nullptr) Require(type.rpmMin <= type.rpmMax);
  car.pilotBrake = false;
  car.thrustWanted = 1.0f;
  car.turnWanted = -1.0f;
  car.engineOff = false;
  for (int i = 0; i < 4; ++i) {
    car.gearShiftRequest = ManualTransmission::kShiftUp;
    car.Simulate(0.05f, 0);
    car.UpdateWheel(i, true);
  }
  Require(car.thrust >= 0.0f && car.thrust <= 1.0f);
  Require(std::isfinite(car.turn) && car.turn >= -1.0f && car.turn <= 1.0f);
  // A running engine is one lasting noise, heard as a number.
  Require(car.engineOff || car.SoundNoiseCount() == 1);
  Require(std::isfinite(car.NoiseAt(car.GetVisualState().Position() + Vector3(0.0f, 0.0f, 10.0f))));
}

void CheckTank(Tank& tank) {
  const TankType& type = tank.Type();
  Require(std::isfinite(type.turnCoef));
  Require(std::isfinite(type.cargoLightRadius) && type.cargoLightRadius >= 0.0f);
  for (const uint32_t flags : {0x0u, 0x40u, 0x20u, 0x4u, 0x180u, 0x3800u}) {
    Require(!std::isnan(type.FieldCost(flags, true)) && !std::isnan(type.FieldCost(flags, false)));
  }
  tank.engineOff = false;
  tank.pilotBrake = false;
  for (int i = 0; i < 4; ++i) {
    tank.thrustLWanted = 1.0f;
    tank.thrustRWanted = -1.0f;
    tank.turnSpeedWanted = 1.0f;
    tank.Simulate(0.1f, 0);
    Require(tank.thrustL >= -1.0f && tank.thrustL <= 1.0f && tank.thrustR >= -1.0f && tank.thrustR <= 1.0f);
    Require(std::isfinite(tank.rpmWanted) && tank.rpmWanted >= 0.0f && tank.rpmWanted <= 2.0f);
    Require(std::fabs(tank.turnSpeedWanted) <= 1.5707964f);
    Require(tank.LandState().Position().IsFinite());
  }
}

void DriveGearbox(const ParamEntryPtr& cls) {
  Gearbox gearbox;
  float scale = 1.0f;
  if (const ParamEntryPtr speed = cls->FindEntry("maxSpeed");
      speed && !speed->IsClass() && !speed->IsArray()) {
    scale = speed->GetFloat();
  }
  gearbox.Load(cls->FindEntry("gearBox"), scale);
  const int32_t count = static_cast<int32_t>(gearbox.Ratios().size());
  Require(count >= 3 && count <= Gearbox::kMaxRatios);
  Time now(0);
  for (const float speed : {-1.0f, 0.0f, 0.05f, 0.2f, 1.0f, 3.0f, 1e6f, -1e6f, std::nanf("")}) {
    for (const float load : {0.0f, 0.5f, 1.0f, 10.0f}) {
      gearbox.ChooseGear(speed, load, now);
      now = now.AddMilliseconds(400);
      Require(gearbox.CurrentGear() >= 0 && gearbox.CurrentGear() < count);
      Require(gearbox.WantedGear() >= 0 && gearbox.WantedGear() < count);
    }
  }
}

void DriveTransmission(const ParamEntryPtr& cls) {
  const ParamEntryPtr entry = cls->FindEntry("ManualTransmission");
  ManualTransmission templ;
  if (!templ.Load(entry, 0.4f)) return;
  Require(templ.ForwardGearCount() >= 1 &&
          templ.ForwardGearCount() <= ManualTransmission::kMaxForwardGears);
  ManualTransmission transmission;
  transmission.CopyFrom(&templ);
  for (int32_t step = 0; step < 48; ++step) {
    transmission.Command(step % 4, step % 11 - 1);
    transmission.Step(0.05f + 0.1f * static_cast<float>(step % 3));
    Require(transmission.CurrentGear() >= 0 &&
            transmission.CurrentGear() < ManualTransmission::kGearCount);
    Require(transmission.TargetGear() >= 0 &&
            transmission.TargetGear() < ManualTransmission::kGearCount);
    transmission.GetTorqueCoef();
    transmission.GetDirection();
    transmission.GetCurrentRatio();
  }
}

void EvaluateCurves(const ParamEntryPtr& cls) {
  for (int i = 0; i < cls.GetEntryCount() && i < 64; ++i) {
    const ParamEntryPtr member = cls.GetEntryByIndex(i);
    if (!member || !member->IsArray()) continue;
    LinCurve1D curve;
    curve.Load(member);
    Require(curve.Xs().size() >= 1 &&
            curve.Xs().size() <= static_cast<size_t>(LinCurve1D::kMaxPoints));
    for (const float x : {-1e30f, -1.0f, 0.0f, 0.5f, 1.0f, 1e30f, std::nanf("")}) {
      Require(!std::isnan(curve.Evaluate(x)));
    }
  }
}

extern "C" int VORN_FUZZ_ENTRY(land_vehicle_config_fuzz, TestOneInput)(const uint8_t* data,
                                                                       size_t size) {
  using namespace entity_types_fuzz;
  FixtureModel fixture;
  VehicleTypeClasses().Register("tankorcar",
                                [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
                                  return static_cast<EntityType*>(new FuzzLandType(entry));
                                });
  RegisterCarType();
  RegisterTankType();
  const auto unregister = [] {
    for (const char* word : {"tankorcar", "car", "tank", "zsu"}) VehicleTypeClasses().Register(word, nullptr);
  };
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) {
    unregister();
    return 0;
  }
  const ParamEntryPtr vehicles = config.FindEntryNoInheritance("CfgVehicles");
  if (vehicles && vehicles->IsClass()) {
    for (int i = 0; i < vehicles->GetEntryCount() && i < 64; ++i) {
      const ParamEntryPtr cls = vehicles->GetEntryByIndex(i);
      if (!cls || !cls->IsClass()) continue;
      DriveGearbox(cls);
      DriveTransmission(cls);
      EvaluateCurves(cls);
    }
  }
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  std::vector<Ref<EntityType>> bound;
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles"}),
      [&](const std::string& name) {
        const Ref<EntityType> type(bank.New(name.c_str()));
        if (type && StrICmp(type->GetModelName().CStr(), "fuzzland.p3d") == 0) {
          type->AddShapeUse();
          bound.push_back(type);
        }
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (made && made->IsKindOf(NetworkObjectKind::Transport)) {
          auto* const land = dynamic_cast<TankOrCar*>(made.Get());
          if (land != nullptr) {
            CheckType(land->Type());
            StepVehicle(*land);
            if (auto* const car = dynamic_cast<Car*>(land)) CheckCar(*car);
            if (auto* const tank = dynamic_cast<Tank*>(land)) CheckTank(*tank);
          }
        }
        return made;
      },
      [&](const std::string&) {
        for (const Ref<EntityType>& type : bound) type->ReleaseShapeUse();
        bound.clear();
      });
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  unregister();
  return 0;
}

}  // namespace land_vehicle_config_fuzz
