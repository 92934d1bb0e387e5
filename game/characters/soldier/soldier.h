#pragma once
// The soldier: the human character the game makes for the "soldier" and
// "soldierold" classes and for the script class "Man". It picks how the man
// is steered each step (player input, suspended player, network proxy, AI),
// raises the water events, keeps the fire blend the animation reads and
// turns impulses into recoil.

#include <cstdint>
#include <memory>

#include "core/strings/rstring.h"
#include "game/characters/man/man.h"

class AmmoType;
class CharacterFactory;
class Muzzle;
class SoldierAimHelper;
class SoldierInput;
struct ShotLaunch;
enum class AmmoSimulation : int32_t;
namespace zrn {
class Instance;
}  // namespace zrn

class Soldier : public Man {
 public:
  // A server step run while the network server applies a player's received
  // input frames.
  static constexpr int32_t kInputFramePrecision = 5;
  // An impulse this weak or weaker starts no recoil.
  static constexpr float kImpulseRecoilThreshold = 0.01f;

  Soldier(ManType& type, bool fullCreate, const CreationRecord& record);
  ~Soldier() override;

  size_t MemorySize() const override { return sizeof(Soldier); }

  // The entity's simulation slots; precision is the entity's simulation
  // precision.
  void Simulate(float deltaT, int32_t precision) override;
  void SimulateAI(float deltaT, int32_t precision) override;

  void OnImpulse(const Vector3& force, const Vector3& torque) override;
  float FireBlend() const override { return fireBlend; }

  // The blended aim precision of the current moves (0.5 without moves).
  float GetAimPrecision() const;
  // The blended camera shake of firing (1 without moves).
  float GetCamShakeFire() const;
  // The prone recoil while the moves aim loosely on land, else the standing
  // one.
  const RString& GetRecoilName(const RString& standing, const RString& prone) const;
  // The recoil the person's recoil step sets: two aim rates and the third
  // value.
  void SetRecoilOffset(float x, float y, float z) override;
  // The footwear's noise, 1 without footwear.
  float GetStepNoiseFactor() const;
  float GetStepLoudness() const override { return GetStepNoiseFactor(); }
  // How far the worn clothing shows the man; at least 1.
  float GetVisibilityFactor() const;
  // A shot was fired: the fire blend rises to 2.
  void MarkFired() { justFired = true; }
  // After the soldier moved: the weapon light and the infrared pointer go
  // out when it is dead or they are switched off.
  void UpdateJoined();
  // Back to the zoom without optics, at once.
  void ResetZoom();
  // The in-game interface's interaction: the script class's "OnInteract",
  // for a soldier posed by an animation graph.
  void OnInteract();

  // --- the archive (the character's own entry) ---
  LSError Serialize(ParamArchive& archive) override { return Man::Serialize(archive); }

  bool freeLookActive = false;
  int32_t soldierMode = 1;
  float fireBlend = 0.0f;
  bool justFired = false;

  // --- control: the pilots, aim, zeroing and zoom (soldier_pilots.cpp,
  // soldier_zoom.cpp) ---
  // The step of a soldier this machine controls, from its player's input.
  void InputPilot(const SoldierInput& input, float deltaT, int32_t precision);
  // On the server: each quick-bar key pressed this step uses the item in
  // its slot, while this soldier still owns it and is alive.
  void UseQuickBarItems(const SoldierInput& input);
  // The real player while the world suspends it: it stands still.
  void SuspendedPilot(float deltaT, int32_t precision);
  // A soldier another machine controls: the move it last reported.
  void ProxyPilot(float deltaT, int32_t precision);
  void AIPilot(float deltaT, int32_t precision);
  // The aim and look step; the wanted turning rate.
  float ControlAim(float deltaT, const SoldierInput& input);
  void ControlZeroing(const SoldierInput& input, const WeaponModePtr& mode);
  // The zoom step from the input; reset goes to the wanted view at once.
  void ControlZoom(const ManInput& input, float deltaT, bool reset);
  void ControlZoom(const SoldierInput& input, float deltaT, bool reset);
  int32_t CameraKindInEffect() const override;
  bool HasVehicleControl() const override;
  bool UnitInVehicle() const override;
  // The mode of the last control step: a refused rise takes it back.
  WeaponModePtr lastWeaponMode;

  // --- shots and item use (soldier_weapons.cpp) ---
  static constexpr float kStandingFireDepth = 0.9f;
  static constexpr float kLyingFireDepth = 0.2f;
  static constexpr float kTemporaryRaiseSeconds = 14.0f;
  static constexpr float kEmptyCycleSeconds = 1.0f;
  static constexpr float kSlowShellSpeed = 30.0f;
  static constexpr float kMaxUseSeconds = 3600.0f;
  static constexpr int32_t kSingleUse = 0;
  static constexpr int32_t kContinuousStart = 1;
  static constexpr int32_t kContinuousCancel = 2;
  // In water a man fires only while it stands in at most 0.9 m, lying in
  // at most 0.2 m.
  static bool WaterAllowsFiring(bool touchingWater, float waterDepth, bool lying);
  // A weapon fired empty: a revolving muzzle starts its cycle once, a
  // manual one waits for its re-chamber; false when the running cycle
  // swallows the attempt.
  static bool StepEmptyCycle(Muzzle& muzzle);
  // A flash variant 0 to 2 other than the previous one.
  static int32_t NextFlashVariant(int32_t previous, float (*random)());
  // Whether a shot of that kind and launch speed starts the fire blend.
  static bool ShotSetsJustFired(AmmoSimulation kind, float initSpeed);
  // A temporary raise of 14 s unless the weapon is raised for good.
  void KeepWeaponRaised();
  // One fire attempt with the mode; true when a shot was made.
  bool TryFire(const WeaponModePtr& mode);
  // What the weapons state's own fire request and bursts fire through: the
  // same attempt as the soldier's trigger, so a requested shot is made here
  // and announced by the server like any other.
  bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock) override;
  // The shot's path by the ammunition's kind, through the weapons layer's
  // launchers; the shot record is filled; true when the path let the round
  // go (whether or not a projectile class flies it).
  bool FireWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType& ammo, ShotLaunch& shot);
  // After the shot: the soldier's own after-shot state, then the armed
  // entity's after-shot step.
  bool OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo, Object* target,
               const ShotLaunch* remote) override;
  // The soldier's own after-shot state: the fire blend and flash start.
  bool OnFired(const WeaponModePtr& mode, const AmmoType* ammo);
  // The weapons state's gun clouds and muzzle light after a round, with
  // the durations of the mode's weapon type, and their step at the muzzle.
  void StartFireEffects(const WeaponModePtr& mode);
  void SimulateFireEffects(float deltaT);
  // Shots this process's soldiers have made.
  static int64_t ShotsFired();
  // The use of the item in the hands, on the server: its script's
  // "OnSingleUse" (0), "OnContinuousStart" (1) or "OnContinuousCancel"
  // (2, with the seconds held, at most an hour); any other kind does
  // nothing (false).
  bool UseItemInHands(int32_t kind, float seconds);
  int32_t flashVariant = -1;
  Time lastShotTime;
  // After a shot: the weapons state keeps the fire phase the weapon is in.
  static void StoreFirePhase(const TurretContextEx& context, const EntityAI& weapon);
  // The other machines are told of this man's suicide.
  void TellSuicide();
  // A bullet's direction lifted for the drop over the sight's zeroing
  // distance.
  void CorrectForZeroing(const WeaponModePtr& mode, Vector3& direction) const;

  // --- aim helper and optics steps (soldier_aim_helper.h, soldier_pilots.cpp,
  // soldier_zoom.cpp) ---
  // Made with the soldier; never null.
  std::unique_ptr<SoldierAimHelper> aimHelper;
  // The step of discrete optics the man looks through (0 the widest).
  int32_t opticsStep = 0;
  // The zoom step of a man posed by an animation graph: the optics record's
  // zoom while the weapon is raised, and the optics camera entered and left.
  void ControlOpticsZoom(const ManInput& input, float deltaT, bool reset);
  // The view queries of the zoom: a view fixed for the camera type does not
  // zoom, and a step zoom follows the zoom keys while they are held. A
  // character on foot has neither.
  virtual bool HasFixedView(int32_t cameraType) const { return false; }
  virtual bool HasStepZoom(int32_t cameraType) const { return false; }

 protected:
  // The entity's named recoil at the full scale on every axis.
  virtual void StartNamedRecoil(const char* name, float strength);

 private:
  template <class Input>
  void ControlZoomWith(const Input& input, float deltaT, bool reset);
  // The view is the camera's initial one within its limits, all three
  // values alike.
  bool ZoomAtRest(int32_t cameraType) const;
  // On the server a soldier this machine controls only steps in the input
  // frames of its player.
  bool SkipsThisStep(int32_t precision) const;
  void StepFireBlend(float deltaT);
};

// A soldier of the type (no reference for the caller).
Object* CreateSoldier(ManType& type, bool fullCreate, const CreationRecord& record);
// Builds a soldier in memory the script context gave, for the script class
// "Man"; a type that is no character type gets an empty one.
zrn::Instance* ConstructSoldierInPlace(void* memory, const EntityType* type, bool fullCreate,
                                       const CreationRecord& record);
// Makes the character factory build soldiers; the previous one is returned.
CharacterFactory* InstallSoldierFactory();
