/*
 * Builds a muzzle's data in two steps. Load reads what the configuration alone can give (timings,
 * sounds, magazines, fire modes, optics modes) and keeps the class in configClass_. InitShape goes
 * back to that class for the cursors and looks up the named points in the weapon's model, so it
 * returns at once when Load has not run. Both steps treat the muzzle's own class as the single
 * optics mode when "OpticsModes" is absent, and otherwise walk that class in the same order. The
 * queries at the end only read the loaded lists.
 */
#include "game/weapons/muzzle_type.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai.h"
#include "entities/type_config_reads.h"
#include "entities/vehicle_type_bank.h"
#include "entities/view_pars.h"
#include "game/inventory/magazine_type.h"
#include "banks/search_paths.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace muzzle_type {
namespace {

// Climbs parent links until an entry has none; a root passed in comes back as itself. The entry
// must not be null, since its parent is asked for at once.
ParamEntryPtr MuzzleConfigRoot(const ParamEntryPtr& entry) {
  ParamEntryPtr root = entry;
  for (ParamEntryPtr parent = root->GetParent(); parent; parent = root->GetParent()) root = parent;
  return root;
}

// Gives the numbers in list order. A single value that is not an array gives an empty list, not a
// list of one.
AutoArray<float> MuzzleFloatsOf(const ParamEntry& list) {
  AutoArray<float> values;
  if (!list.IsArray()) return values;
  for (int i = 0; i < list.GetSize(); ++i) values.Add(list.GetItem(i).GetFloat());
  return values;
}

std::vector<float> MuzzleFloatVectorOf(const ParamEntry& list) {
  std::vector<float> values;
  if (!list.IsArray()) return values;
  for (int i = 0; i < list.GetSize(); ++i) values.push_back(list.GetItem(i).GetFloat());
  return values;
}

// A required sound key: its parameters when it is an array, silence else.
SoundPars RequiredSoundPars(const ParamEntryPtr& cls, const char* name) {
  SoundPars pars;
  const ParamEntryPtr found = cls.GetEntry(name);
  if (!found->IsError() && found->IsArray()) pars.Load(*found);
  return pars;
}

// Hands the reader the class and the key, not the entry it found. A missing key leaves the choices
// as constructed.
SoundChoices RequiredSoundChoices(const ParamEntryPtr& cls, const char* name) {
  SoundChoices choices;
  if (!cls.GetEntry(name)->IsError()) choices.Load(*cls, name);
  return choices;
}

bool MuzzleRootHasClass(const ParamEntryPtr& root, const char* rootName, const char* name) {
  const ParamEntryPtr classes = root->FindEntry(rootName);
  if (!classes || !classes->IsClass()) return false;
  const ParamEntryPtr found = classes->FindEntry(name);
  return found && found->IsClass();
}

// The magazine type of a name, or null when the bank has none by it. Only
// a magazine class is asked of the bank: a weapon named here would load
// while this one loads, and a weapon naming itself would never end.
MagazineType* MagazineTypeNamed(VehicleTypeBank& bank, const ParamEntryPtr& cls, const RString& name) {
  if (name.IsEmpty()) return nullptr;
  const ParamEntryPtr root = MuzzleConfigRoot(cls);
  // A name listed under both roots is refused as well: being a weapon outweighs being a magazine.
  if (!MuzzleRootHasClass(root, "CfgMagazines", name.CStr()) || MuzzleRootHasClass(root, "CfgWeapons", name.CStr())) {
    return nullptr;
  }
  // The cast gives null when the bank's type for the name is of another kind, so callers need only
  // the one null test.
  return dynamic_cast<MagazineType*>(bank.New(name.CStr()));
}

}  // namespace
}  // namespace muzzle_type

MuzzleType::MuzzleType() = default;
// Defaulted here because the header only forward-declares MagazineType, while destroying the lists
// of Ref may need the full type.
MuzzleType::~MuzzleType() = default;

// Each list is cleared or replaced before it is filled, so loading again does not append to
// earlier results.
void MuzzleType::Load(const ParamEntryPtr& cls, VehicleTypeBank& bank, const RString& weaponClassName) {
  using namespace muzzle_type;
  configClass_ = cls;
  const ParamEntryPtr opticsClasses = cls->FindEntry("OpticsModes");
  // Only absence counts as own optics. An "OpticsModes" entry that exists but is no class takes
  // neither branch further down, and opticsModes stays empty.
  const bool ownOptics = !opticsClasses;

  // Rounds the chamber holds: far fewer than any magazine.
  chamberSize = RequiredIntWithin(cls, "chamberSize", 1, 0, 1000);
  magazineSwitchTime = RequiredFloat(cls, "magazineSwitchTime");
  chamberTime = RequiredFloat(cls, "chamberTime");
  {
    const ParamEntryPtr times = cls.GetEntry("cartridgeCreateTime");
    const std::vector<float> values = times->IsError() ? std::vector<float>() : MuzzleFloatVectorOf(*times);
    // An array {2, 5} gives 2 and 5, and {2} gives 2 and -1. A missing key or a value that is not
    // an array gives 0 and -1.
    cartridgeCreateTime[0] = values.empty() ? 0.0f : values[0];
    cartridgeCreateTime[1] = values.size() < 2 ? -1.0f : values[1];
  }
  displayName = RequiredText(cls, "displayName");
  magazineReloadTime = RequiredFloat(cls, "magazineReloadTime");
  drySound = RequiredSoundPars(cls, "drySound");
  soundContinuous = RequiredBool(cls, "soundContinuous");
  reloadSound = RequiredSoundPars(cls, "reloadSound");
  reloadMagazineSound = RequiredSoundPars(cls, "reloadMagazineSound");
  prepSoundDry = RequiredSoundChoices(cls, "prepSoundDry");
  prepSoundLoaded = RequiredSoundChoices(cls, "prepSoundLoaded");
  soundBullet = RequiredSoundChoices(cls, "soundBullet");
  reloadSoundLength = 0.0f;
  reloadMagazineSoundLength = 0.0f;
  reloadAction = RequiredText(cls, "reloadAction");
  shotAction = RequiredText(cls, "shotAction");
  {
    const ParamEntryPtr skips = cls.GetEntry("reloadSkips");
    reloadSkips = skips->IsError() ? AutoArray<float>() : MuzzleFloatsOf(*skips);
  }
  ejectType = RequiredInt(cls, "ejectType");
  aiDispersionCoefX = RequiredFloat(cls, "aiDispersionCoefX");
  aiDispersionCoefY = RequiredFloat(cls, "aiDispersionCoefY");
  recoilHammeredCoef = RequiredFloat(cls, "recoilHammeredCoef");
  drumReloadStart = RequiredFloat(cls, "drumReloadStart");
  drumReloadEnd = RequiredFloat(cls, "drumReloadEnd");
  canLock = RequiredInt(cls, "canLock");
  ballisticsComputer = RequiredInt(cls, "ballisticsComputer");
  enableAttack = RequiredBool(cls, "enableAttack");
  optics = RequiredBool(cls, "optics");
  primary = RequiredInt(cls, "primary");
  showSwitchAction = RequiredBool(cls, "showSwitchAction");
  // A muzzle no automatic choice prefers is reached only by switching.
  if (primary == 0) showSwitchAction = true;
  canChamberByDestroyed = RequiredBool(cls, "canChamberByDestroyed");
  showEmpty = RequiredBool(cls, "showEmpty");
  autoReload = RequiredBool(cls, "autoReload");
  backgroundReload = RequiredBool(cls, "backgroundReload");
  autoAimEnabled = RequiredBool(cls, "autoAimEnabled");
  showAimCursorInternal = RequiredBool(cls, "showAimCursorInternal");
  irDistance = RequiredFloat(cls, "irDistance");
  fireSpreadAngle = RequiredFloat(cls, "fireSpreadAngle");

  opticsModes.clear();
  // Filled in two halves: zoom and distance values now, effects and vision modes near the end of
  // Load, where it is pushed into the list.
  OpticsModeRecord ownMode;
  if (ownOptics) ReadOwnOpticsStart(cls, ownMode);

  // Any non-zero number becomes 1, so 2 and -1 both force the optics.
  forceOptics = RequiredInt(cls, "forceOptics") != 0 ? 1 : 0;
  useAsBinocular = RequiredBool(cls, "useAsBinocular");
  // Gives the muzzle and laser usable directions even if InitShape is never called with a model.
  ResetModelPoints();

  ReadMagazines(cls, bank);

  magazineSlot = RString();
  TryReadText(cls, "magazineSlot", magazineSlot);
  // A missing or empty slot name is built from the class name: a muzzle class called Launcher gets
  // "magazineLauncher".
  if (magazineSlot.IsEmpty()) magazineSlot = RString::Concat("magazine", cls->GetName().CStr());

  camberableFrom.clear();
  for (const RString& pileName : RequiredTexts(cls, "camberableFrom")) {
    // A null is kept for a name that gives no type, so entry i still belongs to name i. Readers of
    // this list must test for null.
    camberableFrom.emplace_back(MagazineTypeNamed(bank, cls, pileName));
  }

  modes.clear();
  for (const RString& modeName : RequiredTexts(cls, "modes")) {
    // "this", in any letter case, makes the muzzle's own class serve as the fire mode.
    const ParamEntryPtr modeClass = StrICmp(modeName.CStr(), "this") == 0 ? cls : cls.GetEntry(modeName.CStr());
    // Skipped names leave no gap, so a mode's index can differ from its place in the "modes"
    // array. Of three names with the second missing, the third becomes mode 1.
    if (modeClass->IsError() || !modeClass->IsClass()) continue;
    Ref<WeaponModeType> mode(new WeaponModeType());
    mode->Load(modeClass);
    modes.push_back(mode);
  }

  flashLight = Ref<FlashLigthInfo>();
  if (const ParamEntryPtr light = cls->FindEntry("flashLight"); light && light->IsClass()) {
    Ref<FlashLigthInfo> info(new FlashLigthInfo());
    // A light that fails to load is dropped and flashLight stays null, which InitShape checks
    // before using it.
    if (info->Load(light)) flashLight = info;
  }

  if (ownOptics) {
    ReadOpticsFinish(cls, ownMode, weaponClassName);
    opticsModes.push_back(ownMode);
  } else if (opticsClasses->IsClass()) {
    for (int i = 0; i < opticsClasses->GetEntryCount(); ++i) {
      const ParamEntryPtr modeClass = opticsClasses->GetEntryByIndex(i);
      // InitShape repeats this same test to pair classes with records. Changing it in one place
      // only would give modes the camera of another.
      if (!modeClass || !modeClass->IsClass()) continue;
      OpticsModeRecord mode;
      ReadOwnOpticsStart(modeClass, mode);
      ReadOpticsFinish(modeClass, mode, weaponClassName);
      opticsModes.push_back(mode);
    }
  }
  opticsModes.shrink_to_fit();
  hasThermalMode = false;
  for (const OpticsModeRecord& mode : opticsModes) {
    // One optics mode with thermal vision is enough to set the flag for the whole muzzle.
    if (VisionModeListContains(mode.visionMode, kVisionThermal)) hasThermalMode = true;
  }

  const float barrelArmor = RequiredFloat(cls, "barrelArmor");
  // An armour of 200 gives a wear factor of 0.005. NaN already fails the comparison; isfinite also
  // turns away infinity, whose factor of 0 would mean no wear.
  if (barrelArmor > 0.0f && std::isfinite(barrelArmor)) {
    barrelWearFactor = 1.0f / barrelArmor;
  } else {
    // An unarmoured barrel would wear infinitely on the first shot.
    barrelWearFactor = 1.0f;
    LstF("%s: \"barrelArmor\" must be above 0; the barrel wears as with 1", cls->GetContext().CStr());
  }
  jamChance = RequiredFloat(cls, "jamChance");
  jamChanceDestroyed = RequiredFloat(cls, "jamChanceDestroyed");
}

// The class is either the muzzle's own or one class inside "OpticsModes"; the keys are the same
// for both.
void MuzzleType::ReadOwnOpticsStart(const ParamEntryPtr& cls, OpticsModeRecord& mode) const {
  using namespace muzzle_type;
  mode.opticsZoomMin = RequiredFloat(cls, "opticsZoomMin");
  mode.opticsZoomMax = RequiredFloat(cls, "opticsZoomMax");
  mode.opticsZoomInit = RequiredFloat(cls, "opticsZoomInit");
  mode.distanceZoomMin = RequiredFloat(cls, "distanceZoomMin");
  mode.distanceZoomMax = RequiredFloat(cls, "distanceZoomMax");
  TryReadText(cls, "opticsDisplayName", mode.opticsDisplayName);
  mode.opticsDisablePeripherialVision = RequiredFloat(cls, "opticsDisablePeripherialVision");
  mode.opticsFlare = RequiredBool(cls, "opticsFlare");
  mode.opticsID = RequiredInt(cls, "opticsID");
  // The start index is required only when its list is present, so a mode with continuous zoom need
  // not give one. The distance list below follows the same rule.
  if (const ParamEntryPtr fov = cls->FindEntry("discretefov")) {
    mode.discretefov = MuzzleFloatVectorOf(*fov);
    mode.discreteInitIndex = RequiredInt(cls, "discreteInitIndex");
  }
  if (const ParamEntryPtr distance = cls->FindEntry("discreteDistance")) {
    mode.discreteDistance = MuzzleFloatVectorOf(*distance);
    mode.discreteDistanceInitIndex = RequiredInt(cls, "discreteDistanceInitIndex");
  }
}

void MuzzleType::ReadOpticsFinish(const ParamEntryPtr& cls, OpticsModeRecord& mode,
                                  const RString& weaponClassName) const {
  using namespace muzzle_type;
  mode.opticsPPEffects.clear();
  const ParamEntryPtr effects = cls.GetEntry("opticsPPEffects");
  if (!effects->IsError() && effects->IsArray()) {
    // One slot for each effect name is made first. A name the library lacks leaves its slot at the
    // defaults, so the later effects keep their positions.
    mode.opticsPPEffects.assign(static_cast<size_t>(effects->GetSize()), OpticsEffect{});
    const ParamEntryPtr library = MuzzleConfigRoot(cls)->FindEntry("CfgOpticsEffect");
    // The library test sits in the loop condition: without "CfgOpticsEffect" the loop does not run
    // and the slots keep their defaults.
    for (int i = 0; library && library->IsClass() && i < effects->GetSize(); ++i) {
      const ParamEntryPtr effect = library->FindEntry(effects->GetItem(i).GetValue().CStr());
      if (effect && effect->IsClass()) mode.opticsPPEffects[static_cast<size_t>(i)].Load(effect);
    }
  }
  mode.visionMode.Clear();
  mode.thermalMode.Clear();
  if (const ParamEntryPtr vision = cls->FindEntry("visionMode"); vision && vision->IsArray()) {
    for (int i = 0; i < vision->GetSize(); ++i) {
      mode.visionMode.Add(VisionModeFromName(vision->GetItem(i).GetValue().CStr()));
    }
  }
  // Without thermal vision the palette list stays empty even if the class gives one, and
  // GetInitialVisionPars then answers -1. Anything added below this return would run for thermal
  // modes only.
  if (!VisionModeListContains(mode.visionMode, kVisionThermal)) return;
  const ParamEntryPtr thermal = cls->FindEntry("thermalMode");
  if (thermal && thermal->IsArray()) {
    for (int i = 0; i < thermal->GetSize(); ++i) mode.thermalMode.Add(thermal->GetItem(i).GetInt());
  } else {
    LstF("Warning: Thermal vision mode defined, but modes not. WeaponType: %s", weaponClassName.CStr());
  }
}

void MuzzleType::ReadMagazines(const ParamEntryPtr& cls, VehicleTypeBank& bank) {
  using namespace muzzle_type;
  const AutoArray<RString> names = RequiredTexts(cls, "magazines");
  // Sized for every name, then packed from the front. Names A, B, C with B refused give A, C,
  // null, and the size stays 3.
  magazines.assign(static_cast<size_t>(names.Size()), Ref<MagazineType>());
  size_t accepted = 0;
  for (const RString& magazineName : names) {
    MagazineType* const type = MagazineTypeNamed(bank, cls, magazineName);
    if (type == nullptr) {
      LstF("unable to create magazine %s", magazineName.CStr());
      continue;
    }
    if (type->IsPile()) {
      LstF("magazine %s with \"simpleHeap\" can be only used in \"camberableFrom\" not in \"magazines\"",
           magazineName.CStr());
      continue;
    }
    magazines[accepted++] = Ref<MagazineType>(type);
  }
}

void MuzzleType::InitShape(LODShape* model) {
  const ParamEntryPtr& cls = configClass_;
  if (!cls || !cls->IsClass()) return;
  const ParamEntryPtr opticsClasses = cls->FindEntry("OpticsModes");
  if (!opticsClasses && !opticsModes.empty()) {
    // The muzzle's own optics use the model optics unless the key says otherwise, whereas modes
    // under "OpticsModes" must each state it.
    opticsModes[0].useModelOptics = true;
    TryReadBool(cls, "useModelOptics", opticsModes[0].useModelOptics);
  }
  modelOpticsName = RequiredText(cls, "modelOptics");
  hasModelOptics = !modelOpticsName.IsEmpty();
  // A name of "-" is left as it is, not made into a file name, yet hasModelOptics is still true
  // for it.
  if (hasModelOptics && StrICmp(modelOpticsName.CStr(), "-") != 0) {
    modelOpticsName = NormalizeFileName(modelOpticsName.CStr(), ".p3d");
  }
  ReadCursors("cursor", cursor);
  ReadCursors("cursorAim", cursorAim);
  cursorSize = RequiredFloat(cls, "cursorSize");

  // Done before the null test, so muzzle and laser points from an earlier model do not outlive it
  // when there is none now.
  ResetModelPoints();
  if (model == nullptr) return;
  // Must come before ReadCamera, which takes muzzleDir as its direction when the class gives no
  // usable one.
  ReadMuzzlePoints(cls, *model);
  if (!opticsClasses && !opticsModes.empty()) {
    const MuzzleCamera first = ReadCamera(cls, *model);
    opticsModes[0].cameraPos = first.position;
    opticsModes[0].cameraDir = first.direction;
  }
  camera = ReadCamera(cls, *model);

  const RString posName = RequiredText(cls, "cartridgePos");
  const RString velName = RequiredText(cls, "cartridgeVel");
  // The indices refer to the memory level alone. With no such level they stay at the -1 set by the
  // reset, and an empty name gives -1 too.
  if (const Shape* const memory = model->memoryLevel >= 0 ? model->LevelShape(model->memoryLevel) : nullptr) {
    cartridgeOutPosIndex = posName.IsEmpty() ? -1 : memory->PointIndex(posName.CStr());
    cartridgeOutVelIndex = velName.IsEmpty() ? -1 : memory->PointIndex(velName.CStr());
  }
  cartridgeOutPos = model->MemoryPoint(posName.CStr(), nullptr);
  const Vector3 velocityPoint = model->MemoryPoint(velName.CStr(), nullptr);
  // The offset from the first point to the second, times 50, is the velocity: points 0.1 apart
  // along x give 5 along x.
  cartridgeOutVel = Vector3((velocityPoint.x - cartridgeOutPos.x) * 50.0f, (velocityPoint.y - cartridgeOutPos.y) * 50.0f,
                            (velocityPoint.z - cartridgeOutPos.z) * 50.0f);
  if (flashLight != nullptr) flashLight->InitShape(model);

  if (opticsClasses && opticsClasses->IsClass()) {
    // Counts classes, not entries, to match how Load filled the list. With a class, a plain value
    // and a class, the last one is mode 1.
    size_t index = 0;
    for (int i = 0; i < opticsClasses->GetEntryCount() && index < opticsModes.size(); ++i) {
      const ParamEntryPtr modeClass = opticsClasses->GetEntryByIndex(i);
      if (!modeClass || !modeClass->IsClass()) continue;
      OpticsModeRecord& mode = opticsModes[index++];
      mode.useModelOptics = RequiredBool(modeClass, "useModelOptics");
      ReadMuzzlePoints(cls, *model);
      const MuzzleCamera modeCamera = ReadCamera(modeClass, *model);
      mode.cameraPos = modeCamera.position;
      mode.cameraDir = modeCamera.direction;
    }
  }
}

// The directions point along +z instead of being zero, so code that needs a unit vector has one
// before any model is read.
void MuzzleType::ResetModelPoints() {
  muzzlePos = Vector3(0.0f, 0.0f, 0.0f);
  muzzleDir = Vector3(0.0f, 0.0f, 1.0f);
  muzzleEnd = Vector3(0.0f, 0.0f, 0.0f);
  irLaserPos = Vector3(0.0f, 0.0f, 0.0f);
  irLaserDir = Vector3(0.0f, 0.0f, 1.0f);
  cartridgeOutPosIndex = -1;
  cartridgeOutVelIndex = -1;
}

// Clears the optics flag and both cursor pairs. The points read from the model stay until Load or
// InitShape resets them.
void MuzzleType::DeinitShape() {
  hasModelOptics = false;
  for (WeaponCursor* const list : {cursor, cursorAim}) {
    list[0] = WeaponCursor{};
    list[1] = WeaponCursor{};
  }
}

void MuzzleType::ReadMuzzlePoints(const ParamEntryPtr& cls, LODShape& model) {
  const RString posName = RequiredText(cls, "muzzlePos");
  const RString endName = RequiredText(cls, "muzzleEnd");
  muzzlePos = model.MemoryPoint(posName.CStr(), nullptr);
  const Vector3 end = model.MemoryPoint(endName.CStr(), nullptr);
  muzzleEnd = end;
  // Runs from the end point to the muzzle point. A muzzle at z 1 with its end at z 0.5 gives (0,
  // 0, 0.5), normalised to (0, 0, 1).
  Vector3 direction(muzzlePos.x - end.x, muzzlePos.y - end.y, muzzlePos.z - end.z);
  // The limit is on the squared length, so points closer than 0.1 count as one: 0.05 apart gives
  // 0.0025 and falls back to +z. The warning is held back when a name is empty, so a muzzle
  // without points stays quiet.
  if (direction.SquaredSize() < 0.01f) {
    if (!posName.IsEmpty() && !endName.IsEmpty()) {
      LstF("Bad muzzle direction in %s:'%s'-'%s'", cls->GetName().CStr(), posName.CStr(), endName.CStr());
    }
    muzzleDir = Vector3(0.0f, 0.0f, 1.0f);
  } else {
    direction.Normalize();
    muzzleDir = direction;
  }
  RString laserPos;
  RString laserEnd;
  // Both keys and both model points are needed. If one is missing, the laser keeps the position
  // and direction it had, which InitShape has just reset.
  if (TryReadText(cls, "irLaserPos", laserPos) && TryReadText(cls, "irLaserEnd", laserEnd) &&
      model.HasMemoryPoint(laserPos.CStr()) && model.HasMemoryPoint(laserEnd.CStr())) {
    irLaserPos = model.MemoryPoint(laserPos.CStr(), nullptr);
    const Vector3 laserTo = model.MemoryPoint(laserEnd.CStr(), nullptr);
    Vector3 laser(irLaserPos.x - laserTo.x, irLaserPos.y - laserTo.y, irLaserPos.z - laserTo.z);
    if (laser.SquaredSize() < 0.01f) {
      LstF("Bad ir laser direction in %s:'%s'-'%s'", cls->GetName().CStr(), laserPos.CStr(), laserEnd.CStr());
      irLaserDir = Vector3(0.0f, 0.0f, 1.0f);
    } else {
      laser.Normalize();
      irLaserDir = laser;
    }
  }
}

// Changes nothing in the muzzle, so it serves both the muzzle and each optics mode; the class
// passed in decides which camera is read.
MuzzleCamera MuzzleType::ReadCamera(const ParamEntryPtr& cls, LODShape& model) const {
  MuzzleCamera result;
  result.direction = muzzleDir;
  const RString point = RequiredText(cls, "memoryPointCamera");
  if (!model.HasMemoryPoint(point.CStr())) {
    // No camera point: a fixed place over the model's original centre.
    const Vector3& c = model.boundingCenter;
    // With a bounding centre of (0.1, 0.05, 0.2) the camera lands at (0.093, 0.116, -0.2).
    result.position = Vector3(0.193f - c.x, 0.166f - c.y, -c.z);
  } else {
    result.position = model.MemoryPoint(point.CStr(), nullptr);
  }
  RString directionPoint;
  if (TryReadText(cls, "cameraDir", directionPoint) && model.HasMemoryPoint(directionPoint.CStr())) {
    const Vector3 from = model.MemoryPoint(directionPoint.CStr(), nullptr);
    // "cameraDir" names a point, not a vector: the view runs from that point through the camera
    // position. If the two are closer than 0.1, the muzzle's direction is kept.
    Vector3 direction(result.position.x - from.x, result.position.y - from.y, result.position.z - from.z);
    if (direction.SquaredSize() < 0.01f) {
      LstF("Bad camera direction in %s:'%s'-'%s'", cls->GetName().CStr(), point.CStr(), directionPoint.CStr());
    } else {
      direction.Normalize();
      result.direction = direction;
    }
  }
  return result;
}

// Const because the results go out through the array reference, not through a member it names
// itself.
void MuzzleType::ReadCursors(const char* key, WeaponCursor (&cursors)[2]) const {
  using namespace muzzle_type;
  // Reset first, so a missing key or a wrong array size leaves both cursors with no texture and a
  // fade of 1.
  cursors[0] = WeaponCursor{};
  cursors[1] = WeaponCursor{};
  const ParamEntryPtr entry = configClass_.GetEntry(key);
  if (entry->IsError()) return;
  RString names[2];
  if (entry->IsArray()) {
    if (entry->GetSize() != 2) {
      LstF("Bad array size %s >> %s", configClass_->GetName().CStr(), key);
      return;
    }
    names[0] = entry->GetItem(0).GetValue();
    names[1] = entry->GetItem(1).GetValue();
  } else {
    names[0] = entry->GetValueString();
    // A single name serves both cursors; an array must name exactly two.
    names[1] = names[0];
  }
  const ParamEntryPtr library = MuzzleConfigRoot(configClass_)->FindEntry("CfgWeaponCursors");
  for (int i = 0; i < 2; ++i) {
    // Each name is first looked up as a cursor class. Failing that, it is taken as the path of a
    // texture, shown with a fade of 1.
    const ParamEntryPtr named =
        library && library->IsClass() && !names[i].IsEmpty() ? library->FindEntry(names[i].CStr()) : ParamEntryPtr();
    if (named && named->IsClass()) {
      cursors[i].texture = RequiredText(named, "texture");
      cursors[i].fade = RequiredFloat(named, "fade");
    } else {
      cursors[i].texture = names[i].IsEmpty() ? RString() : NormalizeFileName(names[i].CStr(), ".paa");
      cursors[i].fade = 1.0f;
    }
  }
}

// The pointer is borrowed: the muzzle's list holds the reference, so it must not be kept beyond a
// reload.
const WeaponModeType* MuzzleType::Mode(int32_t index) const {
  if (index < 0 || index >= ModeCount()) return nullptr;
  return modes[static_cast<size_t>(index)].Get();
}

bool MuzzleType::IsMagazineAccepted(const MagazineType* type) const {
  // Needed because the list can end in nulls, and a null argument would otherwise match one of
  // them.
  if (type == nullptr) return false;
  for (const Ref<MagazineType>& accepted : magazines) {
    if (accepted.Get() == type) return true;
  }
  return false;
}

bool MuzzleType::CanChamberFrom(const EntityAI& item) const {
  if (chamberSize < 1) return false;
  const ObjectType* const type = item.GetType();
  if (type == nullptr) return false;
  for (const Ref<MagazineType>& pile : camberableFrom) {
    // Compares type objects by identity, not by name or inheritance; null slots left by unknown
    // pile names are skipped.
    if (pile.Get() != nullptr && static_cast<const ObjectType*>(pile.Get()) == type) return true;
  }
  return false;
}

AmmoType* MuzzleType::GetDefaultAmmo() const {
  for (const std::vector<Ref<MagazineType>>* list : {&magazines, &camberableFrom}) {
    for (const Ref<MagazineType>& type : *list) {
      // The first type found decides: its ammunition is returned as it is, without looking at
      // later entries.
      if (type.Get() != nullptr) return type->Ammo();
    }
  }
  return nullptr;
}

void MuzzleType::GetInitialVisionPars(int32_t opticsMode, int32_t& visionMode, int32_t& flirIndex) const {
  // Set before the range check, so the caller gets 0 and -1 even for a bad index.
  visionMode = 0;
  flirIndex = -1;
  if (opticsMode < 0 || static_cast<size_t>(opticsMode) >= opticsModes.size()) return;
  const OpticsModeRecord& mode = opticsModes[static_cast<size_t>(opticsMode)];
  if (mode.visionMode.Size() > 0) visionMode = mode.visionMode[0];
  if (mode.thermalMode.Size() > 0) flirIndex = mode.thermalMode[0];
}

// A bad index leaves both arguments as they were, unlike GetInitialVisionPars. The leading ::
// below is needed to reach the free function that this member's name hides.
void MuzzleType::CycleVisionMode(int32_t opticsMode, int32_t& visionMode, int32_t& flirIndex) const {
  if (opticsMode < 0 || static_cast<size_t>(opticsMode) >= opticsModes.size()) return;
  const OpticsModeRecord& mode = opticsModes[static_cast<size_t>(opticsMode)];
  ::CycleVisionMode(mode.visionMode, mode.thermalMode, visionMode, flirIndex);
}
