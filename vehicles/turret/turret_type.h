#pragma once
// The configuration of one gunner position of a vehicle class: a member
// class of the vehicle's (or of a turret's) "Turrets". Turret types form
// the tree every vehicle and visual state of the class repeats; they are
// shared by all vehicles of the class and read-only once loaded. The
// fields the model binds (positions, bones, proxies) keep their start
// values until the model binding fills them.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/camera_shake.h"
#include "entities/person_get_out.h"
#include "entities/view_pars.h"
#include "models/lod_shape.h"
#include "vehicles/get_in_point.h"
#include "vehicles/man_proxy.h"
#include "vehicles/turret/turret_lights.h"

class TransportType;
class ITurretTypeFunc;
class LODShape;
class MemoryPoints;
class Person;

// How far a class's turret tree may go: its depth and its count of turret
// types. A tree beyond either is cut there, with one report line naming
// the vehicle class, so that a "Turrets" class that refers back to itself
// through its bases cannot recurse without end.
class TurretTreeBudget {
 public:
  static constexpr int32_t kMaxDepth = 8;
  static constexpr int32_t kMaxTurretTypes = 64;

  explicit TurretTreeBudget(RString className) : className_(std::move(className)) {}
  // Whether one more turret type at that depth (0 for the vehicle's own)
  // fits; the first refusal is reported.
  bool Take(int32_t depth);

 private:
  RString className_;
  int32_t taken_ = 0;
  bool reported_ = false;
};


class TurretType : public RefCount {
 public:
  // Loads the class and, within the budget, its nested turret types.
  TurretType(const ParamEntryPtr& cls, TurretTreeBudget& budget, int32_t depth = 0);

  const ParamEntryPtr& ParClass() const { return parClass; }
  int32_t NestedCount() const { return turrets.Size(); }
  const TurretType& Nested(int32_t index) const { return *turrets[index]; }

  // Calls the functor on this type and then on each nested type, the path
  // extended by the nested index; stops at the first true.
  bool VisitTurretTypes(const TransportType& vehicleType, AutoArray<int32_t>& path, ITurretTypeFunc& func) const;

  // Whether the gunner may fire turned in (resp. out): the type's flag,
  // and for the player looking through the internal camera also the
  // type's leave to fire from there.
  bool InGunnerMayFire(const Person* person) const;
  bool OutGunnerMayFire(const Person* person) const;

  ParamEntryPtr parClass;
  float minElev = 0.0f;
  float maxElev = 0.0f;
  float initElev = 0.0f;
  float maxVerticalRotSpeed = 0.0f;
  float maxHorizontalRotSpeed = 0.0f;
  float minTurn = 0.0f;
  float maxTurn = 0.0f;
  float initTurn = 0.0f;
  SoundPars soundServo;
  // The turret's lights, resolved when the vehicle's model binds; none
  // before.
  AutoArray<TurretLightDesc> lightsConfig;
  int32_t bodyAnimation = -1;
  int32_t gunAnimation = -1;
  int32_t stabilizedInAxes = 0;
  Vector3 gunPos{0.0f, 0.0f, 0.0f};
  Vector3 gunDir{0.0f, 0.0f, 1.0f};
  Vector3 memoryPointGunPos{0.0f, 0.0f, 0.0f};
  Vector3 gunDirInit{0.0f, 0.0f, 1.0f};
  AutoArray<Vector3> memoryPointGunPositions;
  Vector3 missilePos{0.0f, 0.0f, 0.0f};
  Vector3 missileDir{0.0f, 0.0f, 1.0f};
  bool hasMissilePoints = false;
  bool canEject = false;
  float neutralXRot = 0.0f;
  float neutralYRot = 0.0f;
  AutoArray<Ref<TurretType>> turrets;
  // The position's "weapons" and "magazines" class names.
  AutoArray<RString> weaponNames;
  AutoArray<RString> magazineNames;
  // The longest range the turret's weapons shoot, metres.
  float maxWeaponRange = 0.0f;
  RString gunnerName;
  RString gunnerAction;
  RString gunnerInAction;
  RString gunnerGetInAction;
  RString gunnerGetOutAction;
  int32_t gunnerDoor = -1;
  bool turretFollowFreeLook = false;
  AutoArray<GetInPoint> gunnerGetInPoints;
  AutoArray<ViewPars> viewGunner;
  AutoArray<ViewPars> viewOptics;
  // The optics model of each entry of `viewOptics` and of `viewGunner`
  // (null for none), bound with the vehicle's model.
  AutoArray<Ref<LODShape>> viewOpticsModels;
  AutoArray<Ref<LODShape>> viewGunnerModels;
  bool hasTurretSpec = false;
  bool turretSpecShowHeadPhones = false;
  int32_t gunnerLeftHandBone = -1;
  int32_t gunnerRightHandBone = -1;
  int32_t gunnerLeftLegBone = -1;
  int32_t gunnerRightLegBone = -1;
  int32_t gunnerOpticsPoint = -1;
  int32_t gunnerOutOpticsPoint = -1;
  PackedColor gunnerOpticsColor;
  PackedColor gunnerOutOpticsColor;
  AutoArray<float> discreteDistance;
  int32_t discreteDistanceInitIndex = 0;
  bool startEngine = false;
  int32_t LODTurnedIn = -1;
  int32_t LODTurnedOut = -1;
  bool gunnerUsesPilotView = false;
  bool gunnerForceOptics = false;
  bool gunnerOpticsShowCursor = false;
  bool gunnerOutForceOptics = false;
  bool gunnerOutOpticsShowCursor = false;
  bool castGunnerShadow = false;
  bool viewGunnerShadow = false;
  bool hideWeaponsGunner = false;
  float viewGunnerShadowDiff = 0.0f;
  float viewGunnerShadowAmb = 0.0f;
  bool ejectDeadGunner = false;
  bool canHideGunner = false;
  bool forceHideGunner = false;
  bool outGunnerMayFire = false;
  bool gunnerOutFireAlsoInInternalCamera = false;
  bool inGunnerMayFire = false;
  bool gunnerFireAlsoInInternalCamera = false;
  bool viewGunnerInExternal = false;
  int32_t gunnerCompartments = 0;
  bool primaryGunner = false;
  bool primaryObserver = false;
  bool hasGunner = false;
  float commanding = 0.0f;
  bool lockWhenDriverOut = false;
  float lockWhenVehicleSpeed = 0.0f;
  int32_t hitTurret = -1;
  int32_t hitGun = -1;
  bool isCopilot = false;
  RString animationSourceBody;
  RString animationSourceGun;
  RString animationSourceHatch;
  int32_t proxyType = 0;
  int32_t proxyIndex = 0;
  int32_t preciseGetInOut = 0;
  bool allowTabLock = true;
  AutoArray<OpticsEffect> gunnerOpticsEffect;
  AutoArray<OpticsEffect> gunnerOutOpticsEffect;
  AutoArray<RString> turretInfoType;

  // Binds the model-dependent parts to the vehicle's model, then each
  // nested type's; the level form places the gunner in one level.
  // The turret's "HitPoints" join the vehicle type's.
  void BindModel(const LODShape* model, const MemoryPoints& memory, TransportType& vehicleType);
  void BindLevel(const LODShape* model, int32_t level, const TransportType& vehicleType);
  // Lets go of the optics models, the get-in points and every level's
  // gunner placement, then each nested type's.
  void UnbindModel();
  void UnbindLevel(int32_t level);
  // In the memory level: each nested turret whose body turns a bone must
  // hang that bone on this turret's body bone; a mismatch is reported.
  void CheckSkeleton(const LODShape& model, int32_t level, const TransportType& vehicleType) const;
  // The gunner's placement in each model level.
  AutoArray<ManProxy> gunnerProxies;

  // The skeleton bone the body (gun) animation turns in a level of the
  // vehicle type's model; -1 without that animation or model.
  int32_t GetBodyBone(const TransportType& vehicleType, int32_t level) const;
  int32_t GetGunBone(const TransportType& vehicleType, int32_t level) const;
  // The point the turret turns about, in the memory level: x and z from
  // the body animation's centre, y from the gun's; from the one animation
  // present alone; the zero vector without either or without the level.
  Vector3 GetAimCenter(const TransportType& vehicleType) const;

  // What a gunner's precise get-out reads: kept beside the fields, made
  // anew whenever they change (loading, the model binding).
  const TurretGetOutKeys& GetOutKeys() const { return getOutKeys_; }
  void RefreshGetOutKeys();

 private:
  void Load(const ParamEntryPtr& cls);
  void LoadNested(TurretTreeBudget& budget, int32_t depth);
  void BindAxes(const MemoryPoints& memory);
  void BindGetInPoints(const MemoryPoints& memory, const char* modelName, const char* vehicleName);
  void BindOpticsModels();

  TurretGetOutKeys getOutKeys_;
};

// The turret types of a "Turrets" class, in member order: members that are
// no classes are skipped, and the budget may cut the list.
AutoArray<Ref<TurretType>> LoadTurretTypes(const ParamEntryPtr& turretsClass, TurretTreeBudget& budget,
                                           int32_t depth);
