#pragma once
// The configuration type of every crewed vehicle: one per vehicle class of
// "CfgVehicles", shared by all its vehicles. It reads the crew positions'
// moves, conditions and compartments, the cargo seats, the views, the
// camera shake, the fuel rates, the vital parts and the turret tree; the
// model binding (get-in points, proxies, doors, bones) and the sound lists
// are filled by their own steps.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "vehicles/man_proxy.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "models/lod_shape.h"
#include "textures/tex_material.h"
#include "models/animation_sections.h"
#include "entities/camera_shake.h"
#include "entities/entity_ai_type.h"
#include "entities/person_get_out.h"
#include "entities/type_conditions.h"
#include "entities/view_pars.h"
#include "vehicles/transport/door_animation_source.h"
#include "vehicles/transport/vehicle_render_targets.h"
#include "vehicles/transport/squad_titles.h"
#include "vehicles/transport/vehicle_sound_pars.h"
#include "vehicles/turret/turret_type.h"

class ITurretTypeFunc;
class MemoryPoints;

// The crew placements of one model level: the driver's, one per cargo
// seat, and the indexes of the level's proxies that place nobody.
struct CrewLevelProxies {
  ManProxy driver;
  AutoArray<ManProxy> cargo;
  AutoArray<int32_t> otherProxies;
};

// The crew positions of a crew proxy's type.
inline constexpr int32_t kCrewPositionDriver = 0;
inline constexpr int32_t kCrewPositionCargo = 3;
// A cargo proxy numbered below 1, and one the index list leaves out.
inline constexpr int32_t kBadCargoProxy = -1;
inline constexpr int32_t kSkippedCargoProxy = -2;
// The cargo seat a cargo proxy of the number places: its place in the
// list, past the list's last number counted on from there, or (empty
// list) the number less one.
int32_t CargoProxyPosition(int32_t proxyNumber, const AutoArray<int32_t>& cargoProxyIndexes);

class TransportType : public EntityAIType {
 public:
  // The most cargo seats a class may have; more are cut with one report line.
  static constexpr int32_t kMaxCargoSeats = 256;

  explicit TransportType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  // The crew placements of the level, and each turret type's.
  void InitLevel(int32_t level) override;
  // What the binding took of the model or of one level is let go.
  void DeinitShape() override;
  void DeinitLevel(int32_t level) override;
  // A class whose "source" is "door" makes the next door; any other is
  // the entity type's.
  Ref<AnimationSource> CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry) override;
  // By name: a dashboard instrument, else the first turret source of the
  // name, else the entity type's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Object* CreateEntity(bool flag) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(TransportType); }

  // Calls the functor on every turret type, depth first, with its path;
  // true when one stopped the walk.
  bool ForEachTurretType(ITurretTypeFunc& func) const;
  int32_t TurretTypeCount() const { return turrets.Size(); }
  // Null for an empty path or an index outside its list.
  const TurretType* FindTurretTypeByPath(const int32_t* path, int32_t count) const;
  // The farthest any position's weapons reach.
  float GetMaxWeaponRange() const;
  const TurretType& GetTurretType(int32_t index) const { return *turrets[index]; }
  // The number of get-in points of cargo seat i: the last list's for a
  // seat past the end, 0 for a negative seat.
  int32_t CargoGetInPointCount(int32_t seat) const;
  // The seat's `cargoPreciseGetInOut` (the last entry past the list, 0
  // for none).
  int32_t GetCargoPreciseGetInOut(int32_t seat) const;
  const AutoArray<render_targets::R2TTgtDescription>& RenderTargetDescs() const { return renderTargetDescs; }
  // What a person's precise get-out reads of the driver and cargo moves:
  // made anew whenever those fields change.
  const TransportGetOutKeys& GetOutKeys() const { return getOutKeys_; }
  void RefreshGetOutKeys();

  AutoArray<CrewLevelProxies> levelProxies;
  RString crew;
  int32_t hitLeftLight = -1;
  int32_t hitRightLight = -1;
  RString driverAction;
  RString driverInAction;
  RString getInAction;
  RString getOutAction;
  AutoArray<RString> cargoAction;
  AutoArray<RString> cargoGetInAction;
  // The move of a person getting into the cargo seat: the seat's, the
  // last one's for a seat past the list; empty for none.
  const RString& CargoGetInMove(int32_t seat) const;
  AutoArray<RString> cargoGetOutAction;
  int32_t preciseGetInOut = 0;
  AutoArray<int32_t> cargoPreciseGetInOut;
  TypeCondition driverGetInCondition;
  AutoArray<TypeCondition> cargoGetInCondition;
  Vector3 extCameraPosition{0.0f, 0.0f, 0.0f};
  bool viewDriverShadow = false;
  bool viewCargoShadow = false;
  float viewDriverShadowDiff = 0.0f;
  float viewCargoShadowDiff = 0.0f;
  float viewDriverShadowAmb = 0.0f;
  float viewCargoShadowAmb = 0.0f;
  bool ejectDeadDriver = false;
  bool ejectDeadCargo = false;
  bool hideWeaponsDriver = false;
  bool hideWeaponsCargo = false;
  AutoArray<GetInPoint> driverGetInPoints;
  AutoArray<AutoArray<GetInPoint>> cargoGetInPoints;
  AutoArray<bool> cargoIsCoDriver;
  float getInRadius = 0.0f;
  int32_t driverCompartments = 0;
  AutoArray<int32_t> cargoCompartments;
  // The doors in the order their sources were made; every vehicle's
  // states hold one door each.
  AutoArray<Ref<AnimationSourceDoor>> doors;
  int32_t driverDoor = -1;
  AutoArray<int32_t> cargoDoors;
  float insideSoundCoef = 0.0f;
  bool outsideSoundFilter = false;
  float occludeSoundsWhenIn = 0.0f;
  float obstructSoundsWhenIn = 0.0f;
  bool hideProxyInCombat = false;
  bool forceHideDriver = false;
  bool hasDriver = false;
  bool hasPrimaryObserver = false;
  bool driverForceOptics = false;
  bool crewVulnerable = false;
  bool driverFreelook = false;
  ViewPars viewCargo;
  ViewPars viewOptics;
  AutoArray<bool> cargoShowHeadPhones;
  int32_t driverOpticsPoint = -1;
  // The driver's optics model; null for none.
  Ref<LODShape> driverOpticsModel;
  // The dashboard's and the front reflectors' materials; null when the
  // class names none.
  Ref<TexMaterial> dashboardMatOn;
  Ref<TexMaterial> dashboardMatOff;
  Ref<TexMaterial> frontReflectorMatOn;
  Ref<TexMaterial> frontReflectorMatOff;
  Ref<TexMaterial> frontReflectorMatDamaged;
  Ref<TexMaterial> frontReflectorMatRuined;
  // The dashboard's and the front lights' selections, resolved per level.
  AnimationAnimatedTexture dashboardSection;
  AnimationAnimatedTexture lightFrontLSection;
  AnimationAnimatedTexture lightFrontRSection;
  // Where the commander's squad title shows, bound with the model.
  SquadTitles squadTitles;
  // The driver's optics post-effects, bound with the model.
  AutoArray<OpticsEffect> driverOpticsEffects;
  AutoArray<int32_t> cargoProxyIndexes;
  PackedColor driverOpticsColor;
  int32_t transportSoldier = 0;
  // One list per group of "Sounds" and of "SoundEvents".
  AutoArray<AutoArray<SoundParsEx>> sounds;
  AutoArray<AutoArray<SoundEventPars>> soundEvents;
  // The one-shot sounds of getting in and out; no file for none.
  SoundPars soundGetIn;
  SoundPars soundGetOut;
  CameraShake camShake;
  float camShakeCoef = 0.2f;
  float wheelCircumference = 0.0f;
  float fuelRateFullThrust = 0.0f;
  float fuelRateExtraLoad = 0.0f;
  float fuelRateHighSpeed = 0.0f;
  float fuelRateTankDamage = 0.0f;
  // The ground vehicles' hit point, set by their types.
  int32_t groundHitPoint = -1;
  AutoArray<RString> engineVitalPartNames;
  AutoArray<RString> electricalVitalPartNames;
  // The vital parts as the class lists them, known classes or not.
  AutoArray<RString> engineVitalParts;
  AutoArray<RString> electricalVitalParts;
  AutoArray<int32_t> engineVitalSlots;
  AutoArray<int32_t> electricalVitalSlots;
  AutoArray<render_targets::R2TTgtDescription> renderTargetDescs;
  RString driverLeftHandAnimName;
  RString driverRightHandAnimName;
  RString driverLeftLegAnimName;
  RString driverRightLegAnimName;
  int32_t driverLeftHandBone = -1;
  int32_t driverRightHandBone = -1;
  int32_t driverLeftLegBone = -1;
  int32_t driverRightLegBone = -1;
  AutoArray<Ref<TurretType>> turrets;

 private:
  void LoadCrewMoves(const ParamEntryPtr& entry);
  void BindGetInPoints(const MemoryPoints& memory);
  void LoadCargo(const ParamEntryPtr& entry);
  void LoadViews(const ParamEntryPtr& entry);
  // A listed name that is no known class is reported, once for the type.
  void LoadVitalParts(const ParamEntryPtr& entry, const char* name, AutoArray<int32_t>& slots,
                      AutoArray<RString>& names, AutoArray<RString>& listed);

  TransportGetOutKeys getOutKeys_;
};

// The vehicle type classes the program knows: each concrete vehicle's
// simulation word gets its row in the type class table when its class
// exists; until then the words stay absent.
void RegisterTransportTypes();
