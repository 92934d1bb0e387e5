#pragma once
// The base of every crewed vehicle (cars, motorcycles, tanks, ships,
// aircraft): a weapon-bearing entity with crew positions (the driver, a
// copilot, the turret tree with its gunners, cargo seats), the effective
// commander, locks, the driver position's own weapons and magazines, fuel
// and the engine switch, a radio channel, the crash and damage-alarm state
// and the sound-controller values. The operations marked "default" answer
// neutrally here and exist for the concrete vehicles and later steps.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/person_get_out.h"
#include "entities/weapons_state.h"
#include "network/messages/network_links.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/optics_zoom.h"
#include "vehicles/position_weapons.h"
#include "vehicles/transport/move_mode.h"
#include "vehicles/transport/render_target_desc.h"
#include "vehicles/transport/sound_controllers.h"
#include "vehicles/transport/sounds_holder.h"

struct HitInfo;
class TransportType;
class TransportVisualState;
class Turret;
class VehicleRadioChannel;

// One cargo seat.
struct ManCargoItem {
  Ref<Person> man;
  bool locked = false;
};

// The run-time state of one kept render target: its description (a copy:
// the type reads its descriptions again whenever its model is bound anew)
// and the camera source in use.
class R2TTgtPars : public RefCount {
 public:
  explicit R2TTgtPars(const RenderTargetDesc& desc) : desc_(desc) {}
  const RenderTargetDesc& Desc() const { return desc_; }
  int32_t cameraIndex = 0;
  Matrix4 cameraFrame = kIdentityMatrix4;

 private:
  const RenderTargetDesc desc_;
};

// Lock states: 0 and 1 leave the vehicle open, 2 shuts out the local
// player's unit, 3 every player's unit.
inline constexpr int32_t kLockDefault = 1;
inline constexpr int32_t kLockedForPlayer = 2;
inline constexpr int32_t kLockedForPlayers = 3;
// The time stamp that stands for never.
inline constexpr int32_t kNeverTime = 2147483647;

// The crew position kinds a view or a door is asked for.
enum class CrewPositionKind : int32_t { None = 0, Driver = 1, Pilot = 2, Cargo = 3, Gunner = 4 };

class Transport : public EntityAIFull, public IWeaponsHolder, public IGetOutTransport {
 public:
  Transport(TransportType* type, bool flag);
  ~Transport() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Transport || EntityAIFull::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Transport); }
  const TransportType& Type() const;
  TransportVisualState& TransportState() const;

  // Clears the effective commander and the driver, lets every gunner go and
  // empties the cargo seats.
  void CleanUpCrew();
  // A hit while the engine runs sets off the damage alarm.
  void OnHit(Object* shooter, float damage, ObjectType* ammo, bool wasDestroyed) override;

  // --- crew positions ---
  Person* Driver() const override { return driver_.Get(); }
  // The driver setter: the driver's unit learns it drives this vehicle.
  void SetDriver(Person* person);
  Person* Copilot() const { return copilot_.Get(); }
  void SetCopilot(Person* person) { copilot_ = person; }
  Person* EffectiveCommander() const;
  void SetEffectiveCommander(Person* person) { effCommander_.Set(person); }
  int32_t CargoSeatCount() const override { return manCargo_.Size(); }
  ManCargoItem& CargoItem(int32_t index) { return manCargo_[index]; }
  const ManCargoItem& CargoItem(int32_t index) const { return manCargo_[index]; }
  // The person on the seat; null for a free seat or one out of range.
  const Object* CargoSeat(int32_t index) const override;
  // The keys of the turret type whose gunner the person is; null for none.
  const TurretGetOutKeys* TurretOf(const Object& person) const override;
  const TransportGetOutKeys& TypeKeys() const override;
  int32_t TurretCount() const { return turrets_.Size(); }
  Turret& GetTurret(int32_t index) const { return *turrets_[index]; }
  // Takes the person out of whichever position holds it; false when none.
  bool RemoveFromPosition(const Person& person);

  // --- the walks over the crew positions (true when a functor stopped) ---
  // The driver, then the cargo seats.
  bool FindCrew(ICrewFunc& func) const;
  bool FindCrew(const std::function<bool(Person&)>& func) const;
  // The driver, every gunner, then the cargo seats.
  bool IsCrewInTurret(ICrewFunc& func);
  // The driver position (also empty), then every turret depth first.
  bool ForEachTurret(ITurretFunc& func);
  bool ForEachTurretVisualState(TransportVisualState& state, ITurretFuncV& func);
  bool ForEachTurretContext(TransportVisualState& state, ITurretFuncEx& func);
  // The crew's network objects, then the entity's own children.
  bool ForEachChildren(const std::function<bool(NetworkObject&)>& func) const;
  bool IsCrewed();
  void ExplosionBlindEffect(float strength, const HitInfo* hit, const Vector3& position);

  // --- the weapons holder of the driver position ---
  EntityAI& WeaponsOwner() override { return *this; }
  bool AddWeaponItem(EntityAI& item) override;
  bool RemoveWeaponItem(EntityAI& item) override;
  bool CanAddWeaponItem(EntityAI& item) override;
  WeaponsState& GetWeaponsState() override { return weaponsState_; }
  const WeaponsState& GetWeaponsState() const override { return weaponsState_; }
  PositionWeapons& DriverItems() { return driverItems_; }
  const PositionWeapons& DriverItems() const { return driverItems_; }

  // --- the vehicle's own operations ---
  virtual void SetDriverPhysicsLocal(bool local) {}
  // Each turret's stabilisation step with its visual state.
  virtual void TurretsUpdate(float deltaT, bool forced);
  virtual float GetEngineRpm(int32_t engineIndex) const { return 0.0f; }
  virtual float GetApu() const { return 0.0f; }
  virtual bool HasBatteries() const { return false; }
  virtual float GetStarterRpm(int32_t engineIndex) const { return 0.0f; }
  virtual float GetMotorDamage() const { return 0.0f; }
  virtual float GetTransmissionDamage() const { return 0.0f; }
  virtual float GetRotorBrake() const { return 0.0f; }
  virtual float GetRandomizer() const { return randomizer; }
  virtual float GetCamPosValue() const;
  virtual float GetThrust() const { return 0.0f; }
  virtual float GetEngineOnValue() const { return engineOff ? 0.0f : 1.0f; }
  virtual float GetRotorSpeed() const { return 0.0f; }
  virtual float GetRotorThrust() const { return 0.0f; }
  virtual Vector3 GetAngularVelocity() const { return Vector3(0.0f, 0.0f, 0.0f); }
  virtual float GetFlaps() const { return 0.0f; }
  virtual float GetGear() const { return 0.0f; }
  virtual float GetRotPos() const { return 0.0f; }
  virtual float GetSignedForwardSpeed() const;
  virtual float GetSpeedKmh() const;
  // 0 grass, 1 rock, 2 sand, 3 mud, 4 gravel, 5 asphalt; 0 without a surface.
  virtual float GetSurfaceValue(int32_t index) const { return 0.0f; }
  virtual Vector3 GetDefaultDirection() const { return Vector3(0.0f, 0.0f, -1.0f); }
  virtual float GetGMeterZ() const;
  virtual float GetSpeedInstrument(const TransportVisualState& state) const;
  virtual float GetRpmInstrument(const TransportVisualState& state) const { return 0.0f; }
  virtual float GetDrivingWheelInstrument(const TransportVisualState& state) const { return 0.0f; }
  // The model level of the inside view of a position kind; -1 for none.
  virtual int32_t GetInsideViewLevel(CrewPositionKind kind) const;
  virtual void PreloadInsideView(CrewPositionKind kind) {}
  // Whether the position's door is fully open; true without a door (the
  // doors come with their step).
  virtual bool OpenPositionDoor(const Person& unit) { return true; }
  virtual bool OpenPositionDoorFor(CrewPositionKind kind, const Turret* turret, int32_t index) { return true; }
  // No ground cell within 5 m carries flag 2, or flag 4 without flag 8.
  virtual bool IsClearGround() const;
  virtual void ApplyDriverInput(Person& unit, float deltaT) {}
  virtual void ResetDriverControls(Person& unit, float deltaT) {}
  virtual void AimTurretByInput(const TurretContext& context, float deltaT) {}
  virtual void AimTurretByInputLimited(const TurretContext& context, float deltaT) {}
  virtual void LookAroundCargo(Person& unit, float deltaT) {}
  virtual void TurnTurretBy(const TurretContext& context, float vertical, float horizontal, float deltaT) {}
  virtual void TurnTurretTo(const TurretContext& context, float elevation, float turn) {}
  virtual void SetRemoteDriverControls(float deltaT) {}
  virtual void AnimateCrewPlacement(const TransportVisualState& state, int32_t level, Matrix4& transform) {}
  virtual float GetDriverAnimSpeed() const { return 1.0f; }
  virtual Vector3 GetModelReferencePoint() const;
  // Set the value to 1 and answer 0 until the engine sounds exist.
  virtual float GetRpmSoundValue(float& value) const;
  virtual float GetSpeedSoundValue(float& value) const;
  // The frequency into `frequency` (1 when it fails) and the volume (0 when
  // it fails) of one continuous sound over the controller values.
  virtual float EvaluateSoundPars(const SoundParsEx& pars, float& frequency, const float* controllers) const;
  // An event sound's expression, 0 when it fails.
  virtual float EvaluateSoundEvent(const SoundEventPars& pars, const float* controllers) const;
  virtual Vector3 GetForwardAxis() const { return Vector3(0.0f, 0.0f, 1.0f); }
  virtual Vector3 GetCrashDirection() const { return Vector3(0.0f, -1.0f, 2.0f); }
  // The copilot when one sits in, else the driver.
  virtual Person* GetDrivingBrain() const;
  virtual bool IsHalted() const;
  virtual Matrix4 GetDefaultGetInPoint(const Vector3& place) const;
  virtual Vector3 PredictPosition() const;
  virtual bool GetInDriver(Person& person);
  virtual bool GetInCargo(Person& person, int32_t seat);
  virtual bool CanBeEntered() const;
  virtual bool CanBeEnteredAtAll() const;
  virtual bool CannotBeEntered() const { return !(CanBeEntered() && CanBeEnteredAtAll()); }
  virtual bool CanGetInDriver(const Person& person) const { return false; }
  virtual bool CanGetInPrimaryGunner(const Person& person) const { return false; }
  virtual bool CanGetInObserver(const Person& person) const { return false; }
  virtual bool CanGetInTurret(const Turret& turret, const Person& person) const { return false; }
  virtual bool CanGetInCargo(const Person& person, int32_t seat) const { return false; }
  virtual bool CanGetInAnywhere(const Person& person) const { return false; }
  virtual bool IsAbleToFire(const TurretContext& context) const { return false; }
  // The unit leaves the vehicle; the vehicle is marked for an update.
  virtual void LeaveVehicle(Person& unit);
  virtual void ReadAimInput() {}
  virtual RString GetPlateText() const { return RString(); }
  virtual void SetPlateText(const RString& text) {}
  // Every vital slot holds an attachment and the cargo holds an item of
  // every named vital part.
  virtual bool EngineVitalPartsPresent() const;
  virtual bool ElectricalVitalPartsPresent() const;

  // --- fields ---
  MoveMode moveMode = MoveMode::Formation;
  bool damageAlarm = false;
  bool manualFire = false;
  bool engineOff = true;
  bool driverLocked = false;
  bool driverFreelook = false;
  bool destroyedLatched = false;
  OpticsZoom zoom;
  Vector3 slingloadForce{0.0f, 0.0f, 0.0f};
  float soundsMaxDistance = 0.0f;
  int32_t lock = kLockDefault;
  float randomizer = 0.0f;
  bool unLockedControls = false;
  bool enableCopilots = true;
  float driverHiddenWanted = 0.0f;
  int32_t crashSoundKind = 0;
  float crashSoundVolume = 0.0f;
  int32_t crashSoundTime = 0;
  int32_t ejectCrewTime = kNeverTime;
  int32_t wreckTime = kNeverTime;
  bool allowCrewInImmobile = false;
  Time damageAlarmTime;
  float lastContactSpeed = 0.0f;
  float crashImpulse[3] = {0.0f, 0.0f, 0.0f};
  float crashMaterialCount[3] = {0.0f, 0.0f, 0.0f};
  float lastEnergy = 0.0f;
  bool lastInContact = false;
  int32_t pathIndex = -1;

  // --- sound ---
  // The first sound update's holders: one per group of the type's sounds,
  // and the engine start and stop holder; nothing when they exist.
  void CreateSoundHolders();
  // Sound is suspended: the looped damage sound and the start and stop
  // holder go; the next sound update makes them again.
  void SuspendSound();
  const AutoArray<Ref<SoundsHolder>>& SoundsHolders() const { return soundsHolders_; }
  StartStopHolder* GetStartStopHolder() const { return startStopHolder_.Get(); }
  // The get-in or get-out sound while it plays; none starts beside it.
  bool GetInOutSoundPlaying() const { return getInOutWave_ != nullptr && !getInOutWave_->IsFinished(); }
  // Starts the sound through the sound scene unless one plays already.
  void PlayGetInOutSound(const SoundPars& pars);

  VehicleRadioChannel* Radio() const { return radio_.get(); }
  const AutoArray<Ref<R2TTgtPars>>& RenderTargets() const { return renderTargets_; }
  const AutoArray<float>& SoundControllerValues() const { return soundControllerValues_; }

 private:
  bool VisitVehiclesCargo(ICrewFunc& func) const;
  bool VitalPartsPresent(const AutoArray<int32_t>& slots, const AutoArray<RString>& names) const;

  // Members go in the reverse of this order: the sound members before the
  // crew links, the holders of the sounds after them.
  WeaponsState weaponsState_;
  PositionWeapons driverItems_;
  AutoArray<Ref<SoundsHolder>> soundsHolders_;
  Ref<Person> driver_;
  Ref<Person> copilot_;
  NetworkTrackerRef effCommander_;
  std::unique_ptr<PlayingSound> getInOutWave_;
  std::unique_ptr<PlayingSound> damageAlarmWave_;
  Ref<StartStopHolder> startStopHolder_;
  AutoArray<ManCargoItem> manCargo_;
  AutoArray<Ref<Turret>> turrets_;
  std::unique_ptr<VehicleRadioChannel> radio_;
  AutoArray<Ref<R2TTgtPars>> renderTargets_;
  AutoArray<float> soundControllerValues_;
};
