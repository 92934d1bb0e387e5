#pragma once
// The land-vehicle layer between the crewed vehicle and the car, tank,
// motorcycle and boat: the engine's rpm, the automatic gearbox, the pilot
// brake, three fluids that leak while their hit points are damaged, the
// battery and engine belt held as attachments and the electric balance
// between them, and the effect sets of dust, spray and exhausts. Fluids
// and charge change only on the server; clients receive them.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/time.h"
#include "entities/entity_effects_link.h"
#include "vehicles/ground/gearbox.h"
#include "vehicles/ground/tank_or_car_type.h"
#include "vehicles/ground/tank_or_car_visual_state.h"
#include "vehicles/transport/transport.h"

class ManualTransmission;
class AmmoType;
struct ShotLaunch;
class WeaponModePtr;
class NetworkMessageUpdateTankOrCar;

// What a side's back wheel found under it, for that side's dust and spray:
// 0 dry, 1 reaching into water, 2 under water; the ground's dust value
// (0 off the terrain), the water surface's height where it wades, and the
// wheel's track point in model space.
struct WheelSurface {
  int32_t water = 0;
  float dust = 0.0f;
  float waterLevel = 0.0f;
  Vector3 trackPoint{0.0f, 0.0f, 0.0f};
};

class TankOrCar : public Transport {
 public:
  const char* GetControllerClassName() const override { return "Ground"; }
  TankOrCar(TankOrCarType* type, bool flag);
  ~TankOrCar() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::TankOrCar || Transport::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(TankOrCar); }
  const TankOrCarType& Type() const;
  TankOrCarVisualState& LandState() const;
  // The state being drawn, interpolated to the render time.
  TankOrCarVisualState& ShownState();

  // --- fluids and charge (server only; elsewhere nothing changes and 0
  // comes back). Each answers the change made, new minus old. ---
  float LeakBrakeFluid(float amount);
  float LeakOil(float amount);
  float LeakCoolant(float amount);
  float AddBrakeFluid(float amount) { return LeakBrakeFluid(-amount); }
  float AddOil(float amount) { return LeakOil(-amount); }
  float AddCoolant(float amount) { return LeakCoolant(-amount); }
  // Charges the battery (a negative amount takes from it), keeping what
  // the float sum lost for the next transfer; the change made, carry
  // included.
  float TransferPowerToBattery(float amount);
  float ConsumePower(float amount) { return TransferPowerToBattery(-amount); }

  // The horn a weapon mode plays in place of a shot (a muzzle that fires
  // nothing); only a car has one.
  virtual bool PlayHorn(const WeaponModePtr& mode) { return false; }
  virtual float GetThrustWanted() const { return 0.0f; }
  virtual float GetBrakeFluid() const { return LandState().brakeFluid; }
  virtual float GetOil() const { return LandState().oil; }
  virtual float GetCoolant() const { return LandState().coolant; }
  virtual float GetElectricPower() const { return LandState().electricPower; }
  virtual float GetElectricCapacity() const { return LandState().electricCapacity; }
  // The same read from the state being drawn, brought up to the render
  // time first.
  virtual float GetBrakeFluidShown() { return ShownState().brakeFluid; }
  virtual float GetOilShown() { return ShownState().oil; }
  virtual float GetCoolantShown() { return ShownState().coolant; }
  virtual float GetElectricPowerShown() { return ShownState().electricPower; }
  virtual float GetElectricCapacityShown() { return ShownState().electricCapacity; }

  // The script natives' fractions: 0 when the capacity is not positive.
  float GetBrakeFluidFraction() const;
  float GetOilFraction() const;
  float GetCoolantFraction() const;
  float GetElectricPowerFraction() const;
  // The manual transmission's gear while one is active, else the gearbox's.
  int32_t GetEngagedGear() const;
  // The engine's rpm; a land vehicle has one engine.
  float GetEngineRpm(int32_t engineIndex) const override { return engineIndex == 0 ? LandState().rpm : 0.0f; }
  float GetMinRPM() const { return Type().rpmMin; }
  float GetMaxRPM() const { return Type().rpmMax; }

  // --- the generic update (tank_or_car_messages.cpp) ---
  // 64 for the generic class, else the crewed vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  // Behind the crewed vehicle's items: the pilot brake, the drowned engine,
  // the alternator, the fluids and the charge; a receiver whose crewed
  // vehicle part fails keeps its own.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The general update's error up to this level from a record already cast
  // (see `Transport::TransportGeneralError`).
  float TankOrCarGeneralError(const NetworkMessage& lastSent,
                              const NetworkMessageUpdateTankOrCar& message) const;

  // --- answers of the bases ---
  // The crewed vehicle's actions, then for its driver, when a player, the
  // light switch: "LightOff" while a light burns, else "LightOn"; only a
  // vehicle with lights offers it.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // --- weapons (tank_or_car_weapons.cpp) ---
  // Makes the shot of the ammunition's kind (shell, missile, bullet or
  // spread) from the position's gun, a received shot's direction taken
  // when given; a shell kicks the hull back. Any other kind is reported
  // ("Unknown ammo used.") and fires nothing, as does a received missile.
  bool FireVehicleWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
                         ShotLaunch& shot, const ShotLaunch* received);
  // A position's fire request, made on the server only: a muzzle that
  // takes no magazine sounds the horn instead; otherwise the position must
  // be let fire and the mode be ready, then the shot of the next
  // cartridge's kind is made and booked. True when a shot (or the horn)
  // went off.
  bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock) override;
  // The impulse a shell of that hit and speed gives the hull when fired
  // along the direction.
  static Vector3 ShellRecoil(const Vector3& direction, float hit, float initSpeed);
  // The position's gun bone in the memory level; identity without one.
  Matrix4 TurretGunTransform(const TurretContextEx& context) const;
  // The aim keys: right minus left and up minus down.
  AimInputRates ReadAimInput(InputInterface& input) const override;
  AimInputRates ReadHeadLookInput(InputInterface& input) const override;
  bool ReadPersonViewPressed(InputInterface& input) const override;
  bool ReadDefaultAction(InputInterface& input) const override;
  // The state's rpm in thousands.
  float GetRpmInstrument(const TransportVisualState& state) const override;
  bool CanFloat() const { return Type().canFloat; }
  // Afloat, a floating vehicle steers three times less precisely and, with
  // no land under it, looks eight times further ahead.
  float GetSteeringPrecision() const override;
  float GetSteerAheadSimulation() const override;
  float GetSteerAheadPlanning() const override;
  // The brake lights burn while the pilot brake holds a running engine
  // and for 0.4 s after it lets go; the tracks' textures roll by the
  // type's tracksSpeed per wheel turn (not at all at 0); then the crewed
  // vehicle's animation.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // Whether the brake lights burn at that time, noting a held brake.
  bool BrakeLightsLit(Time now);

  // Starts only with the ignition's cost in the battery, and pays it.
  bool EngineOn() override;
  int32_t EngineHitPoint() const override { return Type().hitEngine; }

  // The common step: leaks, then on the server the engine's damage from
  // low oil and coolant, the battery and belt, the electric balance; then
  // the crewed vehicle's step.
  void Simulate(float deltaT, int32_t importance) override;

  // --- effects (tank_or_car_effects.cpp) ---
  // The exhausts' smoke while the vehicle is in simulation range and its
  // engine runs (on a dedicated server it never is).
  void SimulateExhausts(float deltaT);
  // The values an exhaust's effects take, in order: intensity, damage,
  // the exhaust's model-space position and the emission's world velocity.
  std::array<float, 8> ExhaustValues(const ExhaustInfo& exhaust, bool gearSoundPlaying) const;
  // Dust behind a dry back wheel and spray beside a wading one, for each
  // side, while the vehicle touches land and moves faster than 0.1 (its
  // forward speed in km/h over 50); thrust and turn lean the spray to the
  // side the vehicle pushes.
  void SimulateDustAndSpray(float deltaT, const WheelSurface& left, const WheelSurface& right, float thrust,
                            float turn);

  // Behind the crewed vehicle's record: brake fluid, oil and coolant.
  void SaveStorage(ValuePackWriter& out) const override;
  // A stored fluid above 0 replaces the vehicle's, within its capacity.
  bool LoadStorage(ValuePackReader& in) override;

  Gearbox& GetGearbox() { return gearBox; }
  const EntityAI* Battery() const { return battery.Get(); }
  const EntityAI* EngineBelt() const { return engineBelt.Get(); }
  bool AlternatorOn() const { return alternatorOn; }
  // A script's switch; the engine belt's next change sets it again.
  void SetAlternatorOn(bool on) {
    alternatorOn = on;
    MarkNetworkDirty(0);
  }
  float ElectricPowerRemainder() const { return electricPowerRemainder; }

  float rpmWanted = 0.0f;
  Gearbox gearBox;
  // The car's transmission while one is active; the car owns it.
  ManualTransmission* manualTransmission = nullptr;
  int32_t gearShiftRequest = 0;
  bool pilotBrake = false;
  bool waterDrown = false;
  float drownLevel;
  int32_t drownTime;
  Time lastBrakeTime;
  float invFireDustTimeTotal = 1.0f;
  float fireDustTimeLeft = 0.0f;
  float driverViewElevation = 0.67f;

 protected:
  // The leak and the engine's damage from low fluids.
  void SimulateFluids(float deltaT);
  void SimulateElectric(float deltaT);

 private:
  float ChangeFluid(float& fluid, float capacity, float amount) const;
  void TrackBattery();
  void TrackEngineBelt();
  void AttachBattery(EntityAI& item);
  void DetachBattery();
  void StoreCharge() const;
  void SimulateSide(float deltaT, const WheelSurface& wheel, float push, EntityEffectsLink* dust,
                    EntityEffectsLink* water);

  std::unique_ptr<EntityEffectsLink> leftDustEffects;
  std::unique_ptr<EntityEffectsLink> rightDustEffects;
  std::unique_ptr<EntityEffectsLink> leftWaterEffects;
  std::unique_ptr<EntityEffectsLink> rightWaterEffects;
  std::vector<std::unique_ptr<EntityEffectsLink>> exhaustEffects;
  float electricPowerRemainder = 0.0f;
  Ref<EntityAI> battery;
  Ref<EntityAI> engineBelt;
  bool alternatorOn = false;
};
