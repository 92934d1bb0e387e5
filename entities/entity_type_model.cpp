// The part of a type that depends on its model: hit points, wound textures,
// animated textures, the destruction animation, the thermal values handed
// to the model, the "bounding" selection and the level proxy records.
// Built when the type binds its model and, level by level, as levels load.

#include <atomic>
#include <cmath>

#include "config/param_array.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_type.h"
#include "entities/entity_type_links.h"
#include "models/shape.h"
#include "network/messages/network_object.h"

namespace {

// Each record's own section, level by level.
class RecordSections final : public AnimatedSectionLevels {
 public:
  // Forwards to the section held in the record itself, so this class keeps no state and one shared
  // instance serves the records of every type.
  void InitLevel(AnimatedTextureRecord& record, LODShape& model, int32_t level) override {
    record.section.InitLevel(model, level);
  }
  void DeinitLevel(AnimatedTextureRecord& record, LODShape&, int32_t level) override {
    record.section.DeinitLevel(level);
  }
  void ApplyLevel(const AnimatedTextureRecord& record, AnimationContext& context, const LODShape& model,
                  int32_t level, float phase) override {
    record.section.AnimateLevel(context, model, level, phase);
  }
};

RecordSections gRecordSections;
// Null means no replacement is installed, in which case CurrentAnimatedSections falls back to
// gRecordSections.
std::atomic<AnimatedSectionLevels*> gAnimatedSections{nullptr};

// Gives -1 for a missing model or name, a negative level, or a level whose shape is not in memory.
// A -1 can therefore mean "not loaded yet" as well as "no such selection".
int32_t SelectionIndex(const LODShape* model, int32_t level, const char* name) {
  if (model == nullptr || name == nullptr || level < 0) return -1;
  const Shape* const shape = model->LevelShape(level);
  return shape != nullptr ? shape->FindNamedSel(name) : -1;
}

}  // namespace

// The acquire load pairs with the release store in InstallAnimatedSections, so a thread that sees
// the new pointer also sees the object behind it fully built.
AnimatedSectionLevels& CurrentAnimatedSections() {
  AnimatedSectionLevels* const installed = gAnimatedSections.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : gRecordSections;
}

// Null brings back the built-in sections. The pointer is borrowed, so the object must outlive its
// time as the installed one. EntityType::DeinitLevel calls whatever is installed at that moment,
// so a swap belongs where no levels are built.
void InstallAnimatedSections(AnimatedSectionLevels* sections) {
  gAnimatedSections.store(sections, std::memory_order_release);
}

// --- the model data ----------------------------------------------------------------------------

void EntityType::InitShape() {
  state_ = kTypeModelReady;
  LODShape* const model = shape_.Get();
  // Starts from empty records bound to this model. The proxies themselves are created one level at
  // a time in InitLevel.
  levelProxies_ = ProxyRecords();
  levelProxies_.Init(model);
  // DeinitShape leaves the hit points in place, so without this a second InitShape would append
  // the same ones again.
  hitPoints_.Clear();
  typeCodes_.Clear();

  if (configClass_) {
    const ParamEntry& config = *configClass_;
    // Has to come before the HitPoints block: AddHitPoint passes woundInfo_ to BindWoundTextures,
    // which binds nothing while it is null.
    if (const ParamEntryPtr damage = config.FindEntry("Damage"); damage && model != nullptr) {
      woundInfo_ = new WoundInfo();
      woundInfo_->Load(model, *damage);
    }
    if (const ParamEntryPtr animate = config.FindEntry("animateTextures"); animate && animate->IsArray()) {
      // The array is a flat list of selection and period pairs. Five items give 5 / 2 = 2 records,
      // and the odd last item is ignored.
      const int count = animate->GetSize() / 2;
      animatedTextures_.Clear();
      animatedTextures_.Resize(count);
      for (int k = 0; k < count; ++k) {
        animatedTextures_[k].selection = animate->GetItem(2 * k).GetValue();
        animatedTextures_[k].section.InitNames(animatedTextures_[k].selection.CStr(), nullptr);
        // The config gives a period and the record keeps its inverse: 4 becomes a speed of 0.25.
        // Zero or a negative period becomes speed 0, which also avoids the division by zero.
        const float period = animate->GetItem(2 * k + 1).GetFloat();
        animatedTextures_[k].animSpeed = period > 0.0f ? 1.0f / period : 0.0f;
      }
    }
    // The class is only reported; nothing in it is read.
    if (config.FindEntry("Animations")) LstF("Obsolete class Animations defined in %s", className_.CStr());
    if (model != nullptr) {
      if (const ParamEntryPtr destruction = config.FindEntry("destruction"); destruction && destruction->IsClass()) {
        destroyAnim_ = new ObjectDestroyAnim(*model, *destruction);
      }
      ApplyThermalToModel(config);
    }
    if (const ParamEntryPtr hitPoints = config.FindEntry("HitPoints"); hitPoints && hitPoints->IsClass()) {
      const float armor = GetArmor();
      for (int i = 0; i < hitPoints->GetEntryCount(); ++i) {
        const ParamEntryPtr member = hitPoints->GetEntryByIndex(i);
        // Members that are not classes are skipped, so an index in hitPoints_ can be lower than
        // the member's position in the config class.
        if (member && member->IsClass()) AddHitPoint(*member, armor);
      }
    }
    hitPoints_.Realloc(hitPoints_.Size());
  }

  animationSources_.Build(*this, ModelAnimationHolder());

  // The selection is looked up in the memory level, so the result is an index into that level
  // only. DeinitShape puts it back to -1.
  if (model != nullptr && model->memoryLevel >= 0 && configClass_) {
    if (const ParamEntryPtr bounding = configClass_->FindEntry("bounding")) {
      boundingSelection_ = SelectionIndex(model, model->memoryLevel, bounding->GetValueString().CStr());
    }
  }
}

// Each value comes from its config entry if there is one, otherwise from the model. The result is
// written into the shape itself, so everything that holds the same LODShape sees it. The caller
// must have checked that shape_ is set.
void EntityType::ApplyThermalToModel(const ParamEntry& config) {
  LODShape& model = *shape_;
  std::array<float, kThermalCount> values = model.thermal;
  bool differs = false;
  for (int i = 0; i < kThermalCount; ++i) {
    if (const ParamEntryPtr entry = config.FindEntry(kThermalEntryNames[i])) values[i] = entry->GetFloat();
    if (values[i] != model.thermal[i]) differs = true;
  }
  // A type whose entries repeat the model's values, or that has none, leaves the model unwritten.
  if (differs) model.thermal = values;
}

void EntityType::DeinitShape() {
  // Only a state above kTypeNotCreatable is lowered, so a type that cannot be created does not
  // become creatable by losing its model.
  if (state_ > kTypeNotCreatable) state_ = kTypeCreatable;
  animatedTextures_.Clear();
  levelProxies_ = ProxyRecords();
  destroyAnim_.Free();
  animationSources_.Clear();
  boundingSelection_ = -1;
  // The hit points, the wound info and the effect lists stay until the
  // next InitShape.
}

// Runs once a level's shape is available and fills what InitShape prepared: proxies, animated
// sections and wound textures. It relies on the animatedTextures_ and hitPoints_ built there, and
// a level outside the model is ignored.
void EntityType::InitLevel(int32_t level) {
  LODShape* const model = shape_.Get();
  if (model == nullptr || level < 0 || level >= model->levelCount) return;
  CreateProxyObjects(levelProxies_, *model, level, GetProxyCreationFlag(), &OwnerBank());
  for (AnimatedTextureRecord& record : animatedTextures_) CurrentAnimatedSections().InitLevel(record, *model, level);
  // Covers levels that load after the hit points exist. Levels already in memory at that time were
  // built by BindWoundTextures.
  if (woundInfo_ && woundInfo_->HasDefinitions()) {
    for (HitPoint& hitPoint : hitPoints_) hitPoint.woundTextures_.InitLevel(*model, level);
  }
}

void EntityType::DeinitLevel(int32_t level) {
  LODShape* const model = shape_.Get();
  if (model == nullptr || level < 0) return;
  // Goes through the same interface as InitLevel, so an installed replacement gets both halves of
  // the pair.
  for (AnimatedTextureRecord& record : animatedTextures_) CurrentAnimatedSections().DeinitLevel(record, *model, level);
  levelProxies_.ClearLevel(level);
  if (woundInfo_ && woundInfo_->HasDefinitions()) {
    for (HitPoint& hitPoint : hitPoints_) hitPoint.woundTextures_.ResetLevel(level);
  }
}

// On false, `out` is left as it was. On success `out.object` is a plain pointer taken from the
// record, so it should not be kept past DeinitLevel or DeinitShape.
bool EntityType::GetProxyEntry(int32_t level, int32_t index, ObjectTypeProxy& out) const {
  if (index < 0 || index >= levelProxies_.Count(level)) return false;
  const ProxyObjectTyped& record = levelProxies_.Get(level, index);
  out.object = record.object.Get();
  out.secondary = record.hidden;
  out.section = record.extraIndex;
  return true;
}

// Null stands both for an index outside the level and for a record without an object.
const ObjectType* EntityType::GetProxy(int32_t level, int32_t index) const {
  if (index < 0 || index >= levelProxies_.Count(level)) return nullptr;
  const Object* const object = levelProxies_.Get(level, index).object.Get();
  return object != nullptr ? object->GetType() : nullptr;
}

int32_t EntityType::GetProxyAttribute(int32_t level, int32_t index) const {
  return index >= 0 && index < levelProxies_.Count(level) ? levelProxies_.Get(level, index).bone : -1;
}

void EntityType::AfterShapeLoaded() {
  // Only the value 2 is tested. For a model without skeleton bones the animation type is cleared
  // on the shape itself, not on this type. shape_ is used untested, so it must be bound before the
  // call.
  if (animated_ == 2 && !CurrentEntityModelLinks().HasSkeletonBones(*shape_)) shape_->animationType = 0;
}

// --- hit point definitions ---------------------------------------------------------------------

namespace {

// Binds the type's wound textures to the named selection over every level
// of the model, building the levels already in memory.
void BindWoundTextures(WoundTextureSet& set, LODShape* model, WoundInfo* info, const char* name) {
  if (model == nullptr || info == nullptr || name == nullptr) return;
  set.Init(*model, Ref<WoundInfo>(info), name, nullptr);
  // The set is bound to its selection even when there are no definitions; only the building of
  // levels is skipped. EntityType::InitLevel makes the same test.
  if (!info->HasDefinitions()) return;
  for (int32_t level = 0; level < model->levelCount; ++level) {
    if (model->LevelShape(level) != nullptr) set.InitLevel(*model, level);
  }
}

}  // namespace

// The one place where invArmor_ is derived, so armor_ must be final and non-zero before the call:
// 4 gives 0.25. The returned reference points into hitPoints_ and should be used before another
// hit point is added, as growth can move the elements.
HitPoint& EntityType::AppendHitPoint(HitPoint hitPoint) {
  hitPoint.invArmor_ = 1.0f / hitPoint.armor_;
  hitPoints_.Add(std::move(hitPoint));
  return hitPoints_[hitPoints_.Size() - 1];
}

// "name", "armor", "material" and "passThrough" are read without a presence test, so the class
// must have them or inherit them; the other entries are optional.
int32_t EntityType::AddHitPoint(const ParamEntry& entry, float typeArmor) {
  LODShape* const model = shape_.Get();
  HitPoint hitPoint;
  hitPoint.name_ = entry.GetName();
  const int32_t hitLevel = model != nullptr ? model->hitpointsLevel : -1;
  const RString selection = entry.GetEntry("name")->GetValueString();
  hitPoint.selectionName_ = selection;
  hitPoint.selection_ = SelectionIndex(model, hitLevel, selection.CStr());
  // Config armor is a factor on the type's armor: 0.5 on a type with 200 gives 100, and
  // AppendHitPoint then stores 0.01 as the inverse.
  hitPoint.armor_ = entry.GetEntry("armor")->GetFloat() * typeArmor;
  hitPoint.material_ = entry.GetEntry("material")->GetInt();
  hitPoint.passThrough_ = entry.GetEntry("passThrough")->GetFloat();
  if (const ParamEntryPtr minimal = entry.FindEntry("minimalHit")) hitPoint.minimalHit_ = minimal->GetFloat();
  if (const ParamEntryPtr visual = entry.FindEntry("visual")) {
    BindWoundTextures(hitPoint.woundTextures_, model, woundInfo_.Get(), visual->GetValueString().CStr());
  }
  hitPoint.components_.Clear();
  if (const ParamEntryPtr component = entry.FindEntry("convexComponent"); component && model != nullptr) {
    model->FireComponentsInSelection(hitPoint.components_, component->GetValueString().CStr());
  }
  // Taken before the append, so it is the position the new hit point will get.
  const int32_t index = hitPoints_.Size();
  HitPoint& added = AppendHitPoint(std::move(hitPoint));

  if (const ParamEntryPtr depends = entry.FindEntry("depends")) {
    const RString text = depends->GetValueString();
    AutoArray<const char*> names;
    // Variable 0 is "Total" and variable i + 1 is hit point i. For the third hit point the list
    // has four names, its own last, so an expression can only refer to hit points defined earlier
    // or to itself. The pointers are borrowed from the name_ strings, which is why hitPoints_ must
    // not change until the compile is done.
    names.Add("Total");
    for (const HitPoint& each : hitPoints_) names.Add(each.name_.CStr());
    added.hasDepends_ = CompileSimpleExpression(added.depends_, text.CStr(), names.Data(), names.Size());
    if (!added.hasDepends_) {
      // Drops whatever the failed compile left behind, so the hit point goes on as one without an
      // expression.
      added.depends_ = SimpleExpressionCode{};
      LstF("Error compiling '%s' in '%s'", text.CStr(), added.name_.CStr());
    }
  }
  if (const ParamEntryPtr effects = entry.FindEntry("DestructionEffects"); effects && effects->IsClass()) {
    LoadDestructionEffectInfos(*effects, added.destructionEffects_);
  }
  return index;
}

// Here the armor is absolute, not scaled by the type's. One name serves both the hit selection and
// the wound textures. name_ is not set, so FindHitPoint does not find the entry by this name; keep
// the returned index.
int32_t EntityType::AddHitPointByName(const char* name, float armor, int32_t material) {
  LODShape* const model = shape_.Get();
  HitPoint hitPoint;
  hitPoint.selectionName_ = RString(name);
  hitPoint.selection_ = SelectionIndex(model, model != nullptr ? model->hitpointsLevel : -1, name);
  hitPoint.armor_ = armor;
  hitPoint.material_ = material;
  BindWoundTextures(hitPoint.woundTextures_, model, woundInfo_.Get(), name);
  const int32_t index = hitPoints_.Size();
  AppendHitPoint(std::move(hitPoint));
  return index;
}

// Unlike AddHitPointByName, this collects the fire components of the selection but binds no wound
// textures and sets no material. Without a loaded hit point level selection_ keeps its default.
int32_t EntityType::AddHitPointForSelection(float armor, const char* name) {
  LODShape* const model = shape_.Get();
  HitPoint hitPoint;
  hitPoint.selectionName_ = RString(name);
  if (model != nullptr && model->hitpointsLevel >= 0) {
    if (const Shape* const shape = model->LevelShape(model->hitpointsLevel)) {
      hitPoint.selection_ = shape->FindNamedSelAlt(name, name);
    }
  }
  if (model != nullptr) model->FireComponentsInSelection(hitPoint.components_, name);
  hitPoint.armor_ = armor;
  const int32_t index = hitPoints_.Size();
  AppendHitPoint(std::move(hitPoint));
  return index;
}

// Letter case is ignored and the first match wins, so of two hit points with equal names only the
// earlier one is found.
int32_t EntityType::FindHitPointQuiet(const char* name) const {
  for (int32_t i = 0; i < hitPoints_.Size(); ++i) {
    if (StrICmp(hitPoints_[i].name_.CStr(), name) == 0) return i;
  }
  return -1;
}

int32_t EntityType::FindHitPoint(const char* name) const {
  const int32_t index = FindHitPointQuiet(name);
  if (index < 0) LstF("class HitPoints::%s not found in %s", name, className_.CStr());
  return index;
}
