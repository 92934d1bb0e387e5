/*
 * Turns a configuration class or a bare model into a type that can create objects, and keeps its
 * model data in step with the model's loading. Load reads the names, flags, parent and state,
 * after which CreateObject picks a built-in object or a script instance. Shape uses are counted:
 * the first fetches the model and registers the type as its load handler, and the model's
 * notifications then build and drop the dependent data. shape_ owns the model while it is in use,
 * and shapeLink_ reaches it after that use has ended. The preload methods request models and proxy
 * types ahead of use without adding a shape use.
 */
#include "entities/entity_type.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "core/containers/scoped_object_list.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/proxy_objects.h"
#include "entities/entity_creation.h"
#include "entities/entity_fsm_functions.h"
#include "entities/entity_type_links.h"
#include "entities/entity_visual_state.h"
#include "entities/vehicle_type_bank.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/shape_bank.h"
#include "models/proxy_object.h"
#include "models/shape.h"

// Load stores the value of name i in thermal_[i], so this order must stay that of ThermalEntry.
const char* const kThermalEntryNames[kThermalCount] = {"htMin", "htMax", "afMax", "mfMax", "mFact", "tBody"};

// The index of the matching word is cast straight to the enum, so the table must keep the enum's
// order: "slope" matches at index 2, which is Slope.
TypePlacement PlacementFromText(const char* text) {
  static const char* const kNames[] = {"Default", "Vertical", "Slope", "ForceSlopeOnTerrain"};
  for (int i = 0; i < 4; ++i) {
    if (StrICmp(text, kNames[i]) == 0) return static_cast<TypePlacement>(i);
  }
  return TypePlacement::Default;
}

// Only notes the class. The state stays kTypeNotCreatable until Load or InitInternal runs, and a
// null entry leaves the name empty.
EntityType::EntityType(const ParamEntryPtr& entry, int32_t variantCode)
    : className_(entry ? entry->GetName() : RString()), configClass_(entry), variantCode_(variantCode) {}

// Starts with one shape use already counted, so a following AddShapeUse raises it to 2 and returns
// without asking the bank for a model. The class name stays empty, so the type is deleted when its
// last reference goes.
EntityType::EntityType(LODShape* model) : shapeUses_(1), shape_(model), shapeLink_(model), state_(kTypeCreatable) {
  if (model != nullptr) model->AddLoadHandler(this);
}

EntityType::EntityType(const char* shapeName, const ParamEntryPtr& entry)
    : className_(entry ? entry->GetName() : RString()), shapeNameOverride_(shapeName), configClass_(entry) {}

// The model can outlive the type and holds it as a plain handler pointer, so the registration has
// to go first. The link is used because shape_ may already have been freed.
EntityType::~EntityType() {
  if (LODShape* const model = shapeLink_.Get(); model != nullptr && model->HasLoadHandler(this)) {
    model->RemoveLoadHandler(this);
  }
  // The members then go in reverse declaration order, the cache link last.
}

void EntityType::OnUsedZero() const {
  EntityType* const self = const_cast<EntityType*>(this);
  if (className_.IsEmpty()) {
    delete self;
    return;
  }
  (cacheOwner_ != nullptr ? *cacheOwner_ : GVehicleTypeBank()).AddToCache(*self);
}

// Load and InitInternal both start from these values. They differ from the member initialisers in
// shapeReversed_: ModelFlags gives 2 after this call, but 3 on a type that was only constructed.
void EntityType::ApplyDefaultFlags() {
  shapeReversed_ = 0;
  shadow_ = 1;
  autoCenter_ = 1;
  useRoadwayForVehicles_ = 0;
  animated_ = 0;
  placement_ = 0;
  featureSize_ = 0.0f;
}

void EntityType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  configClass_ = entry;
  const ParamEntry& config = *entry;
  className_ = config.GetName();
  shapeNameOverride_ = shapeNameOverride != nullptr ? shapeNameOverride : "";
  if (shapeNameOverride_.IsEmpty()) {
    const RString model = entry.GetEntry("model")->GetValueString();
    modelName_ = model.IsEmpty() ? RString() : NormalizeModelName(model.CStr());
  } else {
    modelName_ = shapeNameOverride_;
  }
  simulation_ = entry.GetEntry("simulation")->GetValueString();

  invArmorStructural_ = 1.0f;
  if (const ParamEntryPtr armor = config.FindEntry("armorStructural")) {
    const float value = armor->GetFloat();
    // Stored as a reciprocal: an armour of 400 becomes 0.0025. Zero or a negative value becomes a
    // very large factor instead of a division by zero.
    invArmorStructural_ = value > 0.0f ? 1.0f / value : 1e10f;
  }

  destructionEffects_.Clear();
  hasDestructionEffects_ = false;
  if (const ParamEntryPtr effects = config.FindEntry("DestructionEffects"); effects && effects->IsClass()) {
    LoadDestructionEffectInfos(*effects, destructionEffects_);
    hasDestructionEffects_ = true;
  }

  // The defaults must come before the reads, because a missing entry leaves its flag untouched.
  ApplyDefaultFlags();
  auto readFlag = [&](const char* name, uint8_t& flag) {
    if (const ParamEntryPtr value = config.FindEntry(name)) flag = static_cast<uint8_t>(value->GetInt());
  };
  if (const ParamEntryPtr value = config.FindEntry("featureSize")) featureSize_ = value->GetFloat();
  readFlag("reversed", shapeReversed_);
  readFlag("shadow", shadow_);
  readFlag("autocenter", autoCenter_);
  readFlag("useRoadwayForVehicles", useRoadwayForVehicles_);
  // Reduced to 0 or 1, since 2 is the value SetSkeletalAnimated uses for models animated by bones.
  if (const ParamEntryPtr value = config.FindEntry("animated")) animated_ = value->GetInt() != 0 ? 1 : 0;
  if (const ParamEntryPtr value = config.FindEntry("placement")) {
    placement_ = static_cast<uint8_t>(PlacementFromText(value->GetValueString().CStr()));
  }
  ReadFSMTypes(config);

  if (const ParamClass* const cls = config.GetClassInterface()) {
    const ParamClass* const base = cls->GetBaseClass();
    if (base != nullptr && !base->GetName().IsEmpty()) {
      // The parent comes from the same bank as this type, and parentType_ holds a reference that
      // keeps it in use as long as this type exists.
      VehicleTypeBank& bank = cacheOwner_ != nullptr ? *cacheOwner_ : GVehicleTypeBank();
      parentType_ = bank.New(base->GetName().CStr(), "");
    }
  }

  ReadScope(config);

  // One missing entry clears the mark, but the others are still read; the missing slot keeps the
  // value it had.
  thermalComplete_ = true;
  for (int i = 0; i < kThermalCount; ++i) {
    if (const ParamEntryPtr value = config.FindEntry(kThermalEntryNames[i])) {
      thermal_[i] = value->GetFloat();
    } else {
      thermalComplete_ = false;
    }
  }
}

// ReadFSMTypes asks for these three through virtual calls, so a derived type that overrides one
// changes which functions its machines are built with.
const FSMConditionFactory& EntityType::GetFSMConditionFactory() const { return EntityFSMConditions(); }
const FSMActionFactory& EntityType::GetFSMActionInFactory() const { return EntityFSMActionsIn(); }
const FSMActionFactory& EntityType::GetFSMActionOutFactory() const { return EntityFSMActionsOut(); }

void EntityType::ReadFSMTypes(const ParamEntry& entry) {
  // Cleared first so that a second Load replaces the machines instead of adding to them. A missing
  // or malformed entry therefore leaves the type with none.
  fsmTypes_.clear();
  const ParamEntryPtr names = entry.FindEntry("fsm");
  if (!names) return;
  if (!names->IsArray()) {
    LstF("%s: fsm is no array of machine names", entry.GetContext().CStr());
    return;
  }
  for (int i = 0; i < names->GetSize(); ++i) {
    const RString name = names->GetItem(i).GetValue();
    fsmTypes_.push_back(FindFSMEntityType(name.CStr(), GetFSMConditionFactory(), GetFSMActionInFactory(),
                                          GetFSMActionOutFactory()));
  }
}

// For types that are not generic, a missing scope counts as 1. Any positive value gives
// kTypeCreatable, so a scope of 2 is not mistaken for kTypeModelReady, and zero or less leaves the
// state as it was.
void EntityType::ReadScope(const ParamEntry& entry) {
  const ParamEntryPtr scope = entry.FindEntry("scope");
  if (IsGenericType()) {
    // A generic base is never created; what reading its scope leaves
    // behind (an expression that did not evaluate) is reported and dropped.
    ScopedObjectList errors(false);
    // The value is thrown away; the call is made only so that evaluation errors land in the list
    // above.
    if (scope) (void)scope->GetInt();
    while (ErrorInfo* const left = errors.First()) {
      ErrF("Error: unable to load scope in %s", entry.GetContext().CStr());
      // Unlinking is what moves First() on; without it the loop would not end.
      ScopedObjectList::Unlink(left);
    }
    return;
  }
  const int32_t value = scope ? scope->GetInt() : 1;
  if (value > 0) state_ = kTypeCreatable;
}

void EntityType::InitInternal(const RString& className, const RString& shapeName) {
  className_ = className;
  shapeNameOverride_ = shapeName;
  modelName_ = shapeName;
  // Drops the leading character of the key: "#alwaysshow" gives "alwaysshow", which also sets
  // alwaysShow_ below. The length test keeps the pointer from stepping past the terminator of an
  // empty name.
  simulation_ = className.GetLength() > 0 ? RString(className.CStr() + 1) : RString();
  ApplyDefaultFlags();
  alwaysShow_ = simulation_ == "alwaysshow" ? 1 : 0;
  state_ = kTypeCreatable;
  boundingSelection_ = -1;
}

Object* EntityType::CreateObject(bool flag, const CreationRecord& record) {
  Object* made = nullptr;
  // A true result settles the matter even when made is still null; the script route is tried only
  // when no row took the type.
  if (ObjectCreationRows().Create(*this, flag, record, made)) return made;
  return CreateScriptedObject(flag, record, "ObjectTyped", nullptr);
}

// Looks for a script class named after this type, then after each parent in turn, and takes the
// first that derives from requiredClass. A class that exists but does not derive from it is
// reported, and the walk goes on to the parent. If none fits, one is derived from the required
// class under this type's own name.
Object* EntityType::CreateScriptedObject(bool flag, const CreationRecord& record, const char* requiredClass,
                                         LODShape* model) {
  EntityScriptModule* const module = CurrentEntityHostLinks().ScriptModule();
  if (module == nullptr || requiredClass == nullptr) return nullptr;
  zrn::Class* const required = module->FindClass(requiredClass);
  if (required == nullptr) return nullptr;
  // A configuration whose base classes loop (a mod's update can make one)
  // must not make the walk endless.
  constexpr int kMaxParentDepth = 64;
  zrn::Class* chosen = nullptr;
  int depth = 0;
  for (const EntityType* type = this; type != nullptr && chosen == nullptr; type = type->parentType_.Get()) {
    // Sixty-four types are examined and the next one stops the walk. chosen is then still null, so
    // a class is derived below as for a walk that found nothing.
    if (++depth > kMaxParentDepth) {
      ErrF("Type '%s': its base types pass %d levels, the search stops", className_.CStr(), kMaxParentDepth);
      break;
    }
    zrn::Class* const found = module->FindClass(type->className_.CStr());
    if (found == nullptr) continue;
    if (module->Derives(*found, *required)) {
      chosen = found;
    } else {
      ErrF("Type '%s' must be inherited from class '%s'", className_.CStr(), requiredClass);
    }
  }
  if (chosen == nullptr) chosen = module->DeriveClass(className_.CStr(), *required, *this);
  if (chosen == nullptr) return nullptr;
  return module->CreateInstance(*chosen, flag, record, *this, model);
}

void EntityType::AddShapeUse() {
  CurrentEntityHostLinks().RefreshProgress();
  if (++shapeUses_ != 1) return;
  if (modelName_.IsEmpty()) {
    // Without a model there is nobody to send the notification, so the type calls it itself and
    // InitShape still runs.
    if (!shape_) {
      ShapeLoaded(nullptr);
      return;
    }
  } else {
    shape_ = GShapeBank().New(modelName_.CStr(), ModelFlags());
    if (!shape_) return;
    // The bounding sphere depends on the centring, so it is recalculated as soon as the flag is
    // switched off.
    if (!autoCenter_ && shape_->autoCenter) {
      shape_->autoCenter = false;
      shape_->CalculateBoundingSphere();
    }
    // A model still alive from an earlier use already has this type registered, and the link to it
    // still stands.
    if (shape_->HasLoadHandler(this)) return;
    if (animated_ != 0) shape_->animationType = animated_;
  }
  shapeLink_ = shape_.Get();
  shape_->AddLoadHandler(this);
}

// Only the step from 1 to 0 acts. With a model, just the reference is dropped, and the dependent
// data stays until the model reports its unloading; without one, the type makes that call itself.
void EntityType::ReleaseShapeUse() {
  if (shapeUses_-- != 1) return;
  if (shape_) {
    shape_.Free();
  } else {
    ShapeUnloaded(nullptr);
  }
}

template <class Step>
void EntityType::WithLinkedShape(Step&& step) {
  // Once the last use is released shape_ is empty, yet the model can still send notifications. The
  // step then sees shape_ filled from the link, and it is emptied again afterwards; a shape_ that
  // was already held is left alone.
  const bool borrowed = !shape_ && shapeLink_;
  if (borrowed) shape_ = shapeLink_.Get();
  step();
  if (borrowed) shape_.Free();
}

void EntityType::ShapeLoaded(LODShape*) {
  if (!shape_ && shapeLink_) shape_ = shapeLink_.Get();
  // A type holding the model keeps one use of its skeleton while it does.
  if (shape_ && !skeletonUsed_) skeletonUsed_ = shape_->AddRefSkeleton() != nullptr;
  InitShape();
  if (shape_) AfterShapeLoaded();
}

void EntityType::ShapeUnloaded(LODShape*) {
  WithLinkedShape([&] {
    DeinitShape();
    if (skeletonUsed_ && shape_) shape_->ReleaseSkeletonRef();
    skeletonUsed_ = false;
  });
  // Cleared last, because WithLinkedShape needs the link to reach the model during the clean-up.
  shapeLink_ = nullptr;
}

void EntityType::LevelLoaded(LODShape*, int32_t level) {
  WithLinkedShape([&] { InitLevel(level); });
}

void EntityType::LevelUnloaded(LODShape*, int32_t level) {
  WithLinkedShape([&] { DeinitLevel(level); });
}

bool EntityType::PreloadShape(int32_t priority, Ref<LODShape>& out) {
  // A type in use, or one without a model name, answers ready with whatever it holds, so out may
  // be null on a true result.
  if (shapeUses_ > 0 || modelName_.IsEmpty()) {
    out = shape_;
    return true;
  }
  if (!GShapeBank().Preload(priority, modelName_.CStr(), ModelFlags(), out)) return false;
  if (!out) return true;
  bool ready = true;
  for (int32_t level = 0; level < out->levelCount; ++level) {
    // PreloadLevel stands before "&& ready" so that it runs for every loaded level; the other way
    // round, the first level not ready would stop the requests for the rest.
    if (out->levels[level] && out->levels[level]->IsLoaded()) ready = PreloadLevel(priority, *out, level) && ready;
  }
  return ready;
}

bool EntityType::Preload(int32_t priority) {
  Ref<LODShape> model;
  return PreloadShape(priority, model);
}

bool EntityType::PreloadForDistance(int32_t priority, float distance) {
  Ref<LODShape> model;
  if (!PreloadShape(priority, model)) return false;
  if (!model) return true;
  // The level choice takes the squared distance: 50 is passed as 2500.
  const int32_t level = CurrentEntityModelLinks().SelectShapeLevel(*model, distance * distance, 1.0f);
  if (level < 0) return false;
  if (level == 127) return true;
  return model->CheckLevelLoaded(level, true);
}

namespace {

// Relaxed order is enough, as the flag stands alone and publishes no other data.
std::atomic<bool> gPreloadProxyTypes{true};

RString ProxyTypeName(const char* proxyModel) { return RString(ProxyClassName(proxyModel).c_str()); }

// The proxy type of a proxy model, or its model file, ready at the priority.
bool PreloadProxyName(VehicleTypeBank& bank, int32_t priority, const char* proxyModel) {
  if (EntityType* const type = bank.New(ProxyTypeName(proxyModel).CStr(), "")) {
    // The bank hands out a plain pointer, so this reference keeps the type in use during the
    // preload. If it was the only one, its end sends the type to the cache through OnUsedZero.
    const Ref<EntityType> held(type);
    return held->Preload(priority);
  }
  Ref<LODShape> out;
  // The 2 equals ModelFlags for a type with shadow on and reversed off, the state
  // ApplyDefaultFlags sets.
  return GShapeBank().Preload(priority, NormalizeModelName(proxyModel).CStr(), 2, out);
}

}  // namespace

bool EntityTypePreloadsProxyTypes() { return gPreloadProxyTypes.load(std::memory_order_relaxed); }
void SetEntityTypePreloadsProxyTypes(bool on) { gPreloadProxyTypes.store(on, std::memory_order_relaxed); }

// True also means there was nothing to do: preloading switched off, a level out of range, or no
// shape on it. Preloading a proxy's type comes back here for that type's own model, so nested
// proxies are followed too.
bool EntityType::PreloadLevel(int32_t priority, LODShape& model, int32_t level) {
  if (!EntityTypePreloadsProxyTypes() || level < 0 || level >= model.levelCount || !model.levels[level]) return true;
  const Shape* const shape = model.levels[level]->GetShape();
  if (shape == nullptr) return true;
  VehicleTypeBank& bank = cacheOwner_ != nullptr ? *cacheOwner_ : GVehicleTypeBank();
  bool ready = true;
  for (const Ref<ProxyObject>& proxy : shape->proxies) {
    if (proxy) ready = PreloadProxyName(bank, priority, proxy->name.CStr()) && ready;
  }
  return ready;
}

VehicleTypeBank& EntityType::OwnerBank() const { return cacheOwner_ != nullptr ? *cacheOwner_ : GVehicleTypeBank(); }

// The returned pointer carries no reference; a caller that keeps it has to hold one.
EntityType* EntityType::FindProxyType(const char* proxyModel) {
  VehicleTypeBank& bank = cacheOwner_ != nullptr ? *cacheOwner_ : GVehicleTypeBank();
  return bank.New(ProxyTypeName(proxyModel).CStr(), "");
}

bool EntityType::PreloadProxyNames(const AutoArray<RString>& names) {
  VehicleTypeBank& bank = cacheOwner_ != nullptr ? *cacheOwner_ : GVehicleTypeBank();
  bool ready = true;
  // Each name is requested even after one was not ready, because the call stands before "&&
  // ready".
  for (const RString& name : names) ready = PreloadProxyName(bank, 100, name.CStr()) && ready;
  return ready;
}

void EntityType::AddToCache(VehicleTypeBank& bank) { bank.AddToCache(*this); }

uint64_t EntityType::RemoveFromCache(VehicleTypeBank& bank) { return bank.RemoveFromCache(*this); }

// Each call allocates a new state, so entities of one type do not share theirs.
Ref<ObjectVisualState> EntityType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new EntityVisualState(this));
}
