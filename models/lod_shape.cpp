/*
 * Manages the life of a model: its reset state, loading from a file, copying, its table of level
 * references and its teardown. Loading goes from LoadFile through LoadSource, which resets the
 * model and tries the binary form before the source form. Levels sit in fixed slots, and
 * levelCount says how many are in use; lookups by index answer null outside that range, so roles
 * without a level can hold -1. Load handlers are told about the model and its loaded levels when
 * they are added, and again when they are removed or the model is destroyed.
 */
#include "models/lod_shape.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "models/lod_shape_animated_view.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "models/shape_bank_hooks.h"

namespace {

constexpr float kDefaultArmor = 200.0f;

}  // namespace

// Only logs; the caller's box keeps whatever it held.
void EngineShapeProperties::GetTreeCrown(Vector3 box[2]) { LstF("Not a tree - cannot get tree crown property"); }

LODShape::LODShape() { Reset(); }

// The reset here is needed although LoadSource resets again, because LoadFile can return before
// reaching it. The constructor does not report a failure: a file that cannot be opened leaves a
// model without levels.
LODShape::LODShape(const char* name, bool mirror, int32_t maxBones, int32_t autoCenterMode, int32_t loadOption) {
  Reset();
  LoadFile(name, mirror, maxBones, autoCenterMode, loadOption);
}

// Copies the model-wide values in any case, and the levels and derived data only on request. The
// bank name is not taken over, so OnUsedZero deletes a copy instead of handing it to the bank.
LODShape::LODShape(const LODShape& source, bool copyDerived, bool copyLevels, bool copySelections,
                   bool vertexOption)
    : RemoveLLinks(source), LinkBidirWithFrameStoreT<FrameStoreTraits>(), EngineShapeProperties() {
  Reset();
  // 1. Resolutions, and the levels when asked.
  resolutions = source.resolutions;
  if (copyLevels) {
    for (int32_t i = 0; i < source.levelCount; ++i) {
      ShapeRef* const reference = source.levels[i].Get();
      if (reference == nullptr) continue;
      // The lock keeps the source level in memory while it is copied; a level that yields no shape
      // leaves its slot in the copy empty.
      const ShapeRefLock lock(reference);
      Shape* const level = lock.GetShape();
      if (level == nullptr) continue;
      const GeometryHold hold(level->loadSource ? level : nullptr);
      // This works before levelCount is set because storing checks against the size of the table
      // and not against the count.
      StorePermanentLevel(i, new Shape(*level, copyDerived, copySelections, vertexOption));
    }
  }
  // 2. The model-wide values.
  levelCount = source.levelCount;
  autoCenter = source.autoCenter;
  generateOffMeshConnections = source.generateOffMeshConnections;
  lockAutoCenter = source.lockAutoCenter;
  forceNotAlpha = source.forceNotAlpha;
  shadowBufferSource = source.shadowBufferSource;
  shadowVolumeAllowed = source.shadowVolumeAllowed;
  animationType = source.animationType;
  skeletonSource = source.skeletonSource;
  usesSpecialMaterials = source.usesSpecialMaterials;
  minMax[0] = source.minMax[0];
  minMax[1] = source.minMax[1];
  minMaxVisual[0] = source.minMaxVisual[0];
  minMaxVisual[1] = source.minMaxVisual[1];
  meanRadius = source.meanRadius;
  drawImportance = source.drawImportance;
  boundingCenter = source.boundingCenter;
  boundingSphere = source.boundingSphere;
  special = source.special;
  loadFlags = source.loadFlags;
  andHints = source.andHints;
  orHints = source.orHints;
  memoryLevel = source.memoryLevel;
  geometryLevel = source.geometryLevel;
  fireGeometryLevel = source.fireGeometryLevel;
  viewGeometryLevel = source.viewGeometryLevel;
  viewPilotGeometryLevel = source.viewPilotGeometryLevel;
  viewGunnerGeometryLevel = source.viewGunnerGeometryLevel;
  viewCargoGeometryLevel = source.viewCargoGeometryLevel;
  landContactLevel = source.landContactLevel;
  roadwayLevel = source.roadwayLevel;
  pathsLevel = source.pathsLevel;
  hitpointsLevel = source.hitpointsLevel;
  firstShadowVolumeLevel = source.firstShadowVolumeLevel;
  shadowVolumeLevelCount = source.shadowVolumeLevelCount;
  firstShadowBufferLevel = source.firstShadowBufferLevel;
  shadowBufferLevelCount = source.shadowBufferLevelCount;
  wreckLevel = source.wreckLevel;
  hybridShadow = source.hybridShadow;
  thermal = source.thermal;
  inertia = source.inertia;
  invInertia = source.invInertia;
  mass = source.mass;
  invMass = source.invMass;
  centerOfMass = source.centerOfMass;
  geometryCenter = source.geometryCenter;
  frequent = source.frequent;
  mapType = source.mapType;
  shadowLevel = source.shadowLevel;
  firstSpecialLevel = source.firstSpecialLevel;
  armor = source.armor;
  invArmor = source.invArmor;
  logArmor = source.logArmor;
  // 3. A copy never belongs to the bank: name stays empty.
  // 4. The derived data when asked.
  if (copyDerived) {
    // The three source sets must exist, which Reset ensures by allocating empty ones. Each is
    // copied separately, so roles that shared one set in the source have their own in the copy.
    geometryComponents = new ConvexComponents(*source.geometryComponents);
    viewComponents = new ConvexComponents(*source.viewComponents);
    fireComponents = new ConvexComponents(*source.fireComponents);
    // Tests the copy's own level, so point masses come along only if the geometry level was copied
    // too.
    if (!source.pointMasses.Empty() && LevelShape(geometryLevel) != nullptr) pointMasses = source.pointMasses;
  }
  // 5. levelsOnDemand stays false.
}

LODShape::~LODShape() {
  // 1.
  if (!bankName.IsEmpty()) GetShapeBankHooks().RemoveFromNameMap(*this);
  // 2. A handler may take and give back a reference meanwhile.
  destroying_ = true;
  // With this extra reference a handler's AddRef and Release cannot bring the count to zero. The
  // final Release below does, and OnUsedZero then returns at once because destroying_ is set;
  // without the flag the object would be deleted a second time.
  AddRef();
  for (LODShapeLoadHandler* const handler : loadHandlers) {
    for (int32_t i = 0; i < levelCount; ++i) {
      // Handlers must hear of the unloading while the levels still exist, so ReleaseLevels comes
      // only after this loop.
      if (levels[i] && levels[i]->IsLoaded()) handler->LevelUnloaded(this, i);
    }
    handler->ShapeUnloaded(this);
  }
  Release();
  loadHandlers.Clear();
  // 3.-4.
  ReleaseLevels();
  physicsGeometryAlt.Free();
  physicsGeometry.Free();
  // 5.
  name = RString();
  viewPilotComponents.Free();
  viewGunnerComponents.Free();
  viewCargoComponents.Free();
  proxyOccluders.Clear();
  occluders.Clear();
  viewOccluders.Clear();
  roadwayFaces.Free();
  fireComponents.Free();
  viewComponents.Free();
  geometryComponents.Free();
  pointMasses.Clear();
  damageType = RString();
  className = RString();
  treeCrown.reset();
  DropAnimationHolder();
  skeleton.Free();
  skeletonSource.Free();
  drawData.reset();
  // ReleaseLevels empties only the slots below levelCount; this pass covers the whole table.
  for (int32_t i = kMaxLevels - 1; i >= 0; --i) levels[i].Free();
}

// Runs when the last reference goes. A model with a bank name is passed to the bank's hook, any
// other is deleted here, after which nothing may touch it.
void LODShape::OnUsedZero() const {
  if (destroying_) return;
  LODShape* const self = const_cast<LODShape*>(this);
  if (!bankName.IsEmpty()) {
    GetShapeBankHooks().ReleaseNamedModel(self);
    return;
  }
  delete self;
}

// Relies on levelCount being valid on entry, also when a constructor calls it through Reset. The
// count is zeroed last because the loop needs it.
void LODShape::ReleaseLevels() {
  for (int32_t i = 0; i < levelCount; ++i) levels[i].Free();
  levelCount = 0;
}

bool LODShape::LoadFile(const char* fileName, bool mirror, int32_t maxBones, int32_t autoCenterMode,
                        int32_t loadOption) {
  const char* const given = fileName != nullptr ? fileName : "";
  // A name of exactly kMaxNameLength characters still passes. A longer one returns before anything
  // in the model changes.
  if (std::strlen(given) > kMaxNameLength) {
    WarningMessageF("Name '%s' too long.", given);
    return false;
  }
  std::string lowered(given);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // plain char can give for non-ASCII letters.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  QIFStreamB in;
  // Names come from data files: they stay inside the banks and the data root.
  const bool contained = IsContainedModelName(lowered.c_str());
  if (contained) in.AutoOpen(lowered.c_str());
  if (!contained || in.IsFail()) {
    // The name is set even on failure, but the model is not reset, so levels from an earlier load
    // would remain.
    name = RString(lowered.c_str());
    ErrorMessageLevelF(1, "Cannot open object %s", lowered.c_str());
    return false;
  }
  const Ref<QFBankPointer> file = MakeFilePointer(lowered.c_str());
  return LoadSource(in, *file, lowered.c_str(), mirror, maxBones, autoCenterMode);
}

// Unlike LoadFile this uses the name as given, without lowering it. A missing or refused file is
// logged and answered with true, so true does not prove that the file exists.
bool LODShape::Preload(int32_t priority, const char* fileName) {
  const char* const given = fileName != nullptr ? fileName : "";
  QIFStreamB in;
  const bool found = IsContainedModelName(given) && FileExists(given);
  if (found) in.AutoOpen(given);
  if (!found || in.IsFail()) {
    LstF("LODShape::Preload: shape '%s' not found", given);
    return true;
  }
  return in.PreloadBuffer(nullptr, nullptr, priority, 0, in.GetDataSize());
}

bool LODShape::LoadSource(QIStream& in, const QFBankPointer& file, const char* sourceName, bool mirror,
                          int32_t maxBones, int32_t autoCenterMode) {
  // Reset comes first because it clears the name and switches autoCenter on. The source name must
  // therefore not point into this model's own name.
  Reset();
  name = RString(sourceName);
  // Mode 2 switches centering on and mode 1 off; any other value leaves it on, as Reset set it.
  if (autoCenterMode == 2) autoCenter = true;
  if (autoCenterMode == 1) autoCenter = false;
  // The stream may start at an offset, so the position is remembered instead of assuming zero.
  const uint64_t start = in.Tell();
  if (LoadBin(in, file)) {
    // LoadBin also answers true for a binary file whose reading failed, and failedRead_ tells the
    // two apart. Such a file is not tried again as source form.
    if (failedRead_) return false;
    // Binary models are mirrored after loading, while the source form gets the flag and handles it
    // itself.
    if (mirror) {
      Mirror();
      loadFlags |= 1;
    }
    return true;
  }
  // LoadBin may have consumed bytes before giving up, so the source form has to start from the
  // remembered position.
  in.Seek(start);
  return LoadSourceForm(in, mirror, maxBones, autoCenterMode);
}

// Here -1 means that the model has no such level. The shadow ranges get a count of 0 along with
// it, so first and count stay consistent.
void LODShape::ClearSpecialLevels() {
  memoryLevel = geometryLevel = fireGeometryLevel = viewGeometryLevel = -1;
  viewPilotGeometryLevel = viewGunnerGeometryLevel = viewCargoGeometryLevel = -1;
  extraSpecialLevels = {-1, -1, -1};
  landContactLevel = roadwayLevel = pathsLevel = hitpointsLevel = -1;
  firstShadowVolumeLevel = firstShadowBufferLevel = -1;
  shadowVolumeLevelCount = shadowBufferLevelCount = 0;
  wreckLevel = -1;
}

// Brings the model back to its empty state for reuse. Load handlers and the bank name are left
// alone, so handlers stay registered across a reload.
void LODShape::Reset() {
  ReleaseLevels();
  special = 0;
  boundingSphere = geometrySphere = 0.0f;
  minMax[0] = minMax[1] = minMaxVisual[0] = minMaxVisual[1] = Vector3();
  meanRadius = 0.0f;
  drawImportance = 1.0f;
  loadFlags = 0;
  andHints = orHints = 0;
  levelsOnDemand = false;
  geometryCenter = Vector3();
  color = colorTop = 0xff000000u;
  // UpdateLevelFlags never yields less than about -27.6, which is 6 times the logarithm of 0.01,
  // so -100 cannot be mistaken for a computed density.
  viewDensity = -100.0f;
  resolutions.fill(0.0f);
  name = RString();
  boundingCenter = boundingCenterCheck = boundingCenterLoaded = geometryBoxCenter = Vector3();
  physicsGeometryAlt.Free();
  physicsGeometry.Free();
  centerOfMass = Vector3();
  invInertia = inertia = IdentityMatrix();
  lodDensityRatio = 1.0f;
  thermal.fill(0.0f);
  mass = 0.0f;
  // A large finite value stands in for the inverse of a zero mass, so products with it do not
  // start from infinity.
  invMass = 1e10f;
  armor = kDefaultArmor;
  // The inverse and the logarithm are derived from armor and must change together with it.
  invArmor = 1.0f / kDefaultArmor;
  logArmor = std::log(kDefaultArmor);
  pointMasses.Clear();
  ClearSpecialLevels();
  shadowLevel = 0;
  hybridShadow = false;
  firstSpecialLevel = 0;
  autoCenter = true;
  lockAutoCenter = canOcclude = canBeOccluded = false;
  generateOffMeshConnections = true;
  forceNotAlpha = false;
  shadowBufferSource = 0;
  shadowVolumeAllowed = true;
  shadowOffset = 3.4028235e38f;
  animationType = 0;
  skeletonSource.Free();
  skeleton.Free();
  skeletonUses = 0;
  DropAnimationHolder();
  treeCrown.reset();
  usesSpecialMaterials = false;
  className = RString();
  damageType = RString();
  frequent = false;
  mapType = 22;
  // These three sets are empty but never null after a reset, and the copy constructor dereferences
  // them unchecked. The pilot, gunner and cargo sets below become null instead.
  geometryComponents = new ConvexComponents;
  viewComponents = new ConvexComponents;
  fireComponents = new ConvexComponents;
  viewPilotComponents.Free();
  viewGunnerComponents.Free();
  viewCargoComponents.Free();
  roadwayFaces.Free();
  viewOccluders.Clear();
  occluders.Clear();
  proxyOccluders.Clear();
  drawData.reset();
}

double LODShape::MemoryUsed() const {
  double bytes = 0.0;
  ForEachLoadedLevel([&](int32_t, Shape& level) { bytes += static_cast<double>(level.MemoryUsed(true)); });
  return bytes;
}

void LODShape::GetTreeCrown(Vector3 box[2]) {
  if (treeCrown) {
    box[0] = (*treeCrown)[0];
    box[1] = (*treeCrown)[1];
    return;
  }
  LstF("Tree crown?");
  CalculateTreeCrown();
}

// Returns the new level's index, or -1 when the table is full; in that case the shape is not
// stored and stays with the caller.
int32_t LODShape::AddLevel(Shape* shape, float resolution) {
  if (levelCount >= kMaxLevels) {
    ErrF("Cannot add a level to %s: it has %d levels already", name.IsEmpty() ? "(unnamed model)" : name.CStr(),
         kMaxLevels);
    return -1;
  }
  const int32_t index = levelCount;
  StorePermanentLevel(index, shape);
  resolutions[index] = resolution;
  // The count must rise before the properties are applied, because LevelRef answers null for an
  // index at or beyond it.
  ++levelCount;
  ApplyGeometryProperties();
  return index;
}

// Wraps the shape in a new permanent reference. An index outside the table is ignored silently,
// and levelCount is left for the caller to raise.
void LODShape::StorePermanentLevel(int32_t index, Shape* shape) {
  if (index < 0 || index >= kMaxLevels) return;
  levels[index] = new ShapeRefPermanent(shape);
}

// Stores the reference the shape already has instead of creating a second one for it. A null shape
// empties the slot.
void LODShape::StoreOwnPermanentLevel(int32_t index, Shape* shape) {
  if (index < 0 || index >= kMaxLevels) return;
  if (shape == nullptr) {
    levels[index].Free();
    return;
  }
  levels[index] = shape->GetShapeRef();
}

ShapeRef* LODShape::LevelRef(int32_t index) const {
  if (index < 0 || index >= levelCount) return nullptr;
  return levels[index].Get();
}

// Null can mean an index out of range, an empty slot or a reference that has no shape at the
// moment.
Shape* LODShape::LevelShape(int32_t index) const {
  ShapeRef* const reference = LevelRef(index);
  return reference != nullptr ? reference->GetShape() : nullptr;
}

// Takes the bottom of the first available box: land contact, then geometry, then level 0. A role
// whose level exists but has no shape right now falls through to the next, and the model's own
// bounds come last.
float LODShape::LowestGroundY() const {
  for (const int32_t level : {static_cast<int32_t>(landContactLevel), static_cast<int32_t>(geometryLevel)}) {
    if (level < 0) continue;
    if (const Shape* const found = LevelShape(level)) return found->BoxMinimum().y;
  }
  if (levelCount > 0) {
    if (const Shape* const first = LevelShape(0)) return first->BoxMinimum().y;
  }
  return minMax[0].y;
}

// The mask names the bits to keep, not those to clear: flags 6 with mask 4 leave 4.
void LODShape::ClearSpecialFlags(uint32_t mask) {
  // Comes first because the loop below changes only levels that are in memory.
  MakeLevelsPermanent();
  special &= mask;
  ForEachLoadedLevel([&](int32_t, Shape& level) { level.ClearSpecialFlags(mask); });
}

void LODShape::AddSpecialFlags(uint32_t bits) {
  MakeLevelsPermanent();
  special |= bits;
  ForEachLoadedLevel([&](int32_t, Shape& level) { level.AddSpecialFlags(bits); });
}

void LODShape::UpdateLevelFlags() {
  if (levelCount <= 0) return;
  // All ones and zero are the neutral starts for the two folds. Levels with hints 6 and 3 end with
  // 2 in andHints and 7 in orHints.
  andHints = ~0u;
  orHints = 0;
  ForEachLoadedLevel([&](int32_t, Shape& level) {
    const ShapeRefLock lock(level.permanentRef);
    andHints &= level.AndHints();
    orHints |= level.OrHints();
  });
  const Shape* const first = LevelShape(0);
  if (first == nullptr) return;
  color = first->color;
  colorTop = first->colorTop;
  const float alpha = static_cast<float>(color >> 24);
  // Alpha 85 gives x = 0.5 and a density of about -4.16, and alpha 0 gives x = 1 and a density of
  // 0. From alpha 170 upward x is zero or negative, where the logarithm is undefined, so the last
  // branch uses a constant.
  const float x = 1.0f - alpha / 255.0f * 1.5f;
  if (x >= 0.99f) {
    viewDensity = 0.0f;
  } else if (x > 0.01f) {
    viewDensity = 6.0f * std::log(x);
  } else {
    viewDensity = -10.0f;
  }
}

// Writes the config's properties into the geometry level, or into level 0 when there is none. Does
// nothing for an unnamed model.
void LODShape::ApplyConfigProperties(const ParamEntry& configClass) {
  if (name.IsEmpty()) return;
  const ParamEntryPtr entry = configClass.FindEntry("properties");
  if (!entry || !entry->IsArray()) return;
  Shape* level = LevelShape(geometryLevel);
  if (level == nullptr) level = LevelShape(0);
  if (level == nullptr) return;
  const int size = entry->GetSize();
  // Items come as key and value in turn. A trailing key without a value is ignored, so five items
  // give two properties.
  for (int i = 0; i + 1 < size; i += 2) {
    const RString key = entry->GetItem(i).GetValue();
    const RString value = entry->GetItem(i + 1).GetValue();
    level->SetProperty(key.CStr(), value.CStr());
  }
  ApplyGeometryProperties();
}

// Brings a new handler up to date before registering it; null and already registered handlers are
// ignored. The pointer is not owned and must stay valid until it is removed or the model is
// destroyed, since the destructor still calls it.
void LODShape::AddLoadHandler(LODShapeLoadHandler* handler) {
  if (handler == nullptr || HasLoadHandler(handler)) return;
  handler->ShapeLoaded(this);
  for (int32_t i = 0; i < levelCount; ++i) {
    if (levels[i] && levels[i]->IsLoaded()) handler->LevelLoaded(this, i);
  }
  loadHandlers.Add(handler);
}

void LODShape::RemoveLoadHandler(LODShapeLoadHandler* handler) {
  const auto found = std::find(loadHandlers.begin(), loadHandlers.end(), handler);
  if (found == loadHandlers.end()) {
    ErrF("Handler not present");
    return;
  }
  // Taken off the list before its calls, so the handler can no longer be found through the model
  // while they run.
  loadHandlers.Delete(static_cast<int>(found - loadHandlers.begin()));
  // A handler that lets the model's last reference go meanwhile must not
  // destroy it under the calls.
  const bool shared = RefCounter() > 0;
  // A model whose count is zero gets no extra reference, because releasing it again would bring
  // the count back to zero and run OnUsedZero on a model nobody let go.
  if (shared) AddRef();
  for (int32_t i = 0; i < levelCount; ++i) {
    if (levels[i] && levels[i]->IsLoaded()) handler->LevelUnloaded(this, i);
  }
  handler->ShapeUnloaded(this);
  // This may be the last reference and destroy the model, so no member may be used after it.
  if (shared) Release();
}

bool LODShape::HasLoadHandler(const LODShapeLoadHandler* handler) const {
  return std::find(loadHandlers.begin(), loadHandlers.end(), handler) != loadHandlers.end();
}
