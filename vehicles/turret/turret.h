#pragma once
// One gunner position of a crewed vehicle: a network object of its own
// (its messages address it by its path in the vehicle), the holder of the
// position's weapons and magazines, the gunner and the aim, optics and
// stabilisation state. A turret lives as long as its vehicle, which builds
// it and its nested turrets from the turret type tree.

#include <cstdint>

#include <memory>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "entities/lights/light.h"
#include "entities/weapons_state.h"
#include "network/messages/network_links.h"
#include "network/messages/network_object.h"
#include "objects/sound_scene.h"
#include "vehicles/optics_zoom.h"
#include "vehicles/transport/crew_look.h"
#include "vehicles/position_weapons.h"
#include "vehicles/turret/turret_aim.h"

class NetworkMessageUpdateTurret;
class ParamArchive;
class ITurretFunc;
class ITurretFuncEx;
class ITurretFuncV;
class Person;
class Transport;
class TurretType;
class TurretVisualState;
struct ViewPars;

// The vision mode remembered for one view; visionMode 4 remembers none.
struct RememberedViewMode {
  int32_t tiIndex = 0;
  int32_t visionMode = 4;
};

class Turret : public NetworkObject, public IWeaponsHolder {
 public:
  Turret(const TurretType& type, Transport& vehicle);
  ~Turret() override;

  const TurretType& Type() const { return type_; }
  Transport& Vehicle() const { return vehicle_; }
  int32_t NestedCount() const { return turrets_.Size(); }
  Turret& Nested(int32_t index) const { return *turrets_[index]; }
  Person* Gunner() const { return gunner_.Get(); }
  void SetGunner(Person* person);
  WeaponsState& State() { return weaponsState_; }
  PositionWeapons& Items() { return items_; }
  const PositionWeapons& Items() const { return items_; }
  // The turret's lights, built for its vehicle from the type's lights.
  const AutoArray<Ref<Light>>& Lights() const { return lights_; }

  // --- the recursive visits: this turret, then each nested one ---
  bool VisitTurrets(Transport& vehicle, const TurretType& type, ITurretFunc& func);
  bool VisitTurretsVisual(TurretVisualState& state, Transport& vehicle, const TurretType& type, ITurretFuncV& func);
  bool VisitTurretsEx(TurretVisualState& state, Transport& vehicle, const TurretType& type,
                      const Matrix3& orientation, ITurretFuncEx& func);

  // --- aiming and stabilisation (turret_aim.cpp) ---
  // Aims at a direction in the turret's frame (the frame's orientation
  // given): the wanted angles take the aim wrapped and clamped to the
  // limits, held in the world for a stabilised gun. True when that aim
  // differs from the current angles; a direction that is no number leaves
  // the wanted angles and answers false.
  bool AimAt(const TurretVisualState& state, const Vector3& direction, const Matrix3& orientation);
  // A stabilised gun's wanted angles straight from a world direction,
  // wrapped but not clamped; false (nothing done) when not stabilised or
  // the direction is no number.
  bool AimStabilizedAt(const Vector3& direction);
  // Angles in a frame of that orientation as angles in the world.
  static void ToStabilizedAngles(float& outElevation, float& outTurn, float elevation, float turn,
                                 const Matrix3& orientation);
  // The answer to the gunner's aim input (vertical, then horizontal): any
  // input turns the wanted aim on from the current angles by at most 81° a
  // call, in the world for a stabilised gun and within the limits in the
  // turret's frame for any other; with no input a stabilised gun seen
  // through a direction-stabilised optics view holds the aim on the ground
  // point it pointed at, any other keeps its wanted aim. Input that is no
  // number is ignored.
  void TurnBy(const TurretVisualState& state, float vertical, float horizontal, const Matrix3& orientation);
  // The current angles turn towards the wanted ones (taken into the frame
  // of the orientation for a stabilised gun) at most by the type's turn and
  // elevation speeds for the time, and stay within the limits.
  void TurnTowardsWanted(TurretVisualState& state, float deltaT, const Matrix3& orientation) const;
  // Keeps a stabilised turret's held axes pointing the same way in the
  // world while its frame turns from the old orientation to the new one,
  // then its nested turrets' within its own turned frame.
  void UpdateStabilization(TurretVisualState& state, const Matrix3& oldOrientation, const Matrix3& newOrientation);
  // RotY(wanted turn) x RotX(-wanted elevation); in a parent frame, the
  // parent's orientation times that, unless the gun is stabilised (its
  // wanted angles are the world's).
  Matrix3 GetWantedOrientation() const;
  Matrix3 GetWantedOrientationIn(const Matrix3& parentOrientation) const;
  // The optics view the gunner looks through: the current inside view when
  // it has vision modes, and (unless told to ignore the camera) only while
  // the camera is the gunner's; none otherwise.
  const ViewPars* GetCurrentOpticsView(bool ignoreCamera) const;

  // --- the gunner's optics, rules and servo sound (turret_optics.cpp) ---
  // The next or previous view of the list the camera is on (the inside
  // optics under the gunner's camera, else the turned-out views), without
  // wrapping round. Each view remembers the vision modes last used in it;
  // a view that does not offer the present mode takes its remembered one,
  // or steps to its own next mode when it remembers none.
  void NextOpticsView();
  void PrevOpticsView();
  // The next vision mode (or thermal palette) of the current optics view;
  // whether the vision mode changed (false without a current view).
  bool NextVisionMode();
  // The zeroing distance's index within the type's list; -1 after a next
  // step on an empty list.
  void NextDiscreteDistance();
  void PrevDiscreteDistance();
  // The gunner's action: the turned-in one while the crew is hidden above
  // 0.1, else the turned-out one.
  const RString& GetGunnerAction(const TurretVisualState& state) const;
  // Whether the gunner may fire in the hiding of the state (exactly 0.1
  // counts as turned out) and the camera.
  bool GunnerMayFire(const TurretVisualState& state) const;
  void SetCrewHiddenWanted(float value);
  // The servo's looped sound at the position while the servo level is
  // above 0.001 and it is heard (inside, or audible there), quieter from
  // outside; released otherwise. Then the nested turrets' alike.
  void UpdateServoSound(bool inside, const Vector3& position);
  // Releases the servo sound of this turret and its nested ones.
  void StopServoSound();

  // --- network object ---
  const char* GetDebugName() const override { return "Turret"; }
  void SetNetworkId(const NetworkId& id) override { networkId_ = id; }
  NetworkId GetNetworkId() const override { return networkId_; }
  Vector3 GetNetworkPosition() const override;
  bool IsLocal() const override { return local_; }
  void SetLocal(bool local) override { local_ = local; }
  // The turret lives on with its vehicle; only its network identity goes.
  void DestroyObject() override;
  // --- its save (turret_archive.cpp) ---
  // The nested turrets, weapons, angles, hiding, lock, optics modes,
  // gunner and search light; "distanceIndex" is required.
  LSError Serialize(ParamArchive& archive);

  // --- its messages (turret_messages.cpp) ---
  // 103 to create it, 67 for the general and 113 for the position update;
  // none for the other classes.
  int32_t GetNMType(int32_t updateClass) const override;
  // Sending writes the vehicle and path (creation), the gunner, lock,
  // hiding, weapons and search light (general) and the wanted angles
  // (position). Applying seats the received gunner (moving a person aboard
  // from its seat) and re-parents the weapons; nothing for a vehicle being
  // deleted.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // Creates the turret on the network with its path in its vehicle (unless
  // it is there already), then its weapons and magazines, then its nested
  // turrets the same way.
  void CreateOnNetwork(NetworkSubobjectCreation& creation);
  // The creation of another machine's turret takes its id.
  void TakeRemoteId(const NetworkId& id) {
    networkId_ = id;
    local_ = false;
  }
  // On the server every turret is the server's own: no client's update of
  // it is taken.
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;

  // --- weapons holder ---
  EntityAI& WeaponsOwner() override;
  bool ForEachWeapon(WeaponItemVisit visit) const override { return items_.ForEachWeapon(visit); }
  bool AddWeapon(EntityAI& weapon) override;
  bool RemoveWeaponByName(const char* className) override { return items_.RemoveWeaponByName(className); }
  bool RemoveAllWeapons(WeaponItemVisit accept) override;
  bool RemoveAllWeaponsQuietly() override;
  bool ForEachMagazine(WeaponItemVisit visit) const override { return items_.ForEachMagazine(visit); }
  bool AddMagazine(EntityAI& magazine) override;
  bool RemoveItem(EntityAI& item) override { return items_.RemoveWeapon(item) || items_.RemoveMagazine(item); }
  bool RemoveMagazineByName(const char* className) override { return items_.RemoveMagazineByName(className); }
  bool RemoveMagazines(WeaponItemVisit accept) override;
  void GetCurrentWeapon(WeaponModePtr& out) const override { items_.GetCurrentWeapon(out); }
  void SetCurrentWeapon(const WeaponModePtr& mode) override { items_.SetCurrentWeapon(mode); }
  // The reflectors leave the turret's lights; its point lights stay.
  void ClearReflectorLights() override;
  WeaponsState& GetWeaponsState() { return weaponsState_; }
  const WeaponsState& GetWeaponsState() const { return weaponsState_; }

  bool locked = false;
  NetworkTrackerRef gunnerAssigned;
  int32_t visionMode = 0;
  int32_t tiIndex = 0;
  bool searchLightOn = false;
  AutoArray<RememberedViewMode> oldviewModes;
  AutoArray<RememberedViewMode> oldGunnerModes;
  float xRotWanted = 0.0f;
  float yRotWanted = 0.0f;
  float heatFactor = 0.0f;
  float xSpeed = 0.0f;
  float ySpeed = 0.0f;
  OpticsZoom zoom;
  // The looped servo sound while the turret turns; none at rest.
  std::unique_ptr<PlayingSound> servoSound;
  float servoLevel = 0.0f;
  bool gunStabilized = false;
  // Unset (all zero) until stabilisation takes a frame.
  Matrix3 stabilizeTo{};
  float crewHiddenWanted = 0.0f;
  int32_t opticsOutIndex = 0;
  int32_t opticsInIndex = 0;
  Vector3 stabilizedTarget{0.0f, 0.0f, 0.0f};
  bool stabilizeMoving = false;
  int32_t distanceIndex = 0;
  // The gunner's head within his view: turned by a free look, followed by
  // a turret of a type that follows the free look. Not saved.
  CrewHeadLook gunnerLook;

 private:
  void InitFromType();
  void TurnUnstabilizedBy(const TurretVisualState& state, float vertical, float horizontal);
  turret_aim::AimAngles WantedAnglesIn(const Matrix3& orientation) const;
  void ApplyGunner(const NetworkMessageContext& context, const NetworkMessageUpdateTurret& message);

  NetworkId networkId_{};
  bool local_ = true;
  const TurretType& type_;
  // The turret is the vehicle's member: the vehicle outlives it.
  Transport& vehicle_;
  AutoArray<Ref<Turret>> turrets_;
  PositionWeapons items_;
  WeaponsState weaponsState_;
  Ref<Person> gunner_;
  // Released first, before the servo sound and the remembered modes.
  AutoArray<Ref<Light>> lights_;
};

// The indexes from the vehicle's turret array down to the turret; false
// when the turret is not the vehicle's.
bool GetTurretPath(const Transport& vehicle, const Turret& turret, AutoArray<int32_t>& path);
