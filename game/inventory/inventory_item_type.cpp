/*
 * Turns an item's config class and model into the data its entities share, and runs the script
 * expressions found there. Load fills the config fields, keeping each expression's text beside its
 * compiled code, since evaluation takes both. InitShape then derives the boxes, inventory views
 * and hand animations from the model and config, and DeinitShape drops the animations again. The
 * Evaluate functions start from an entity, find its type, and run the stored expression with the
 * item and agent as script variables; without a matching type or text they return a neutral
 * answer.
 */
#include "game/inventory/inventory_item_type.h"

#include <algorithm>
#include <cctype>

#include "config/param_array.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "game/inventory/close_range_pars.h"
#include "game/inventory/inventory_item.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeleton_link.h"
#include "models/lod_shape.h"

namespace inventory_item_type {

// A missing entry leaves the output as it was, so the caller's earlier value acts as the default.
// The float and bool readers below work the same way.
void ReadText(const ParamEntryPtr& entry, const char* name, std::string& out) {
  if (const ParamEntryPtr found = entry->FindEntry(name)) out = found->GetValueString().CStr();
}
// An expression that exists: its text, compiled beside it.
void ReadExpression(const ParamEntryPtr& entry, const char* name, std::string& text, ConfigCode& code) {
  // Returning early leaves text and code both untouched, so the two stay a matching pair.
  const ParamEntryPtr found = entry->FindEntry(name);
  if (!found) return;
  text = found->GetValueString().CStr();
  CompileConfigCode(text.c_str(), code);
}
void ReadFloat(const ParamEntryPtr& entry, const char* name, float& out) {
  if (const ParamEntryPtr found = entry->FindEntry(name)) out = found->GetFloat();
}
void ReadBool(const ParamEntryPtr& entry, const char* name, bool& out) {
  if (const ParamEntryPtr found = entry->FindEntry(name)) out = found->GetBool();
}

// Each element that is a pair of a text and a number; others are skipped.
void ReadResourceList(const ParamEntryPtr& entry, const char* name, std::vector<ItemResource>& out) {
  // Emptied before the lookup, so a config without the list ends with no resources rather than
  // those of an earlier load.
  out.clear();
  const ParamEntryPtr list = entry->FindEntry(name);
  if (!list || !list->IsArray()) return;
  out.reserve(static_cast<size_t>(list->GetSize()));
  for (int i = 0; i < list->GetSize(); ++i) {
    const IParamArrayValue& element = list->GetItem(i);
    // An element such as {"power", 0.5} is kept, while {"power"} and {0.5, "power"} are skipped
    // without a report.
    if (!element.IsArrayValue() || element.GetItemCount() != 2) continue;
    const IParamArrayValue* const text = element.GetItem(0);
    const IParamArrayValue* const rate = element.GetItem(1);
    if (!text->IsTextValue() || !(rate->IsFloatValue() || rate->IsIntValue())) continue;
    float perSecond = rate->GetFloat();
    // A negative rate would make a resource grow by being spent.
    if (!(perSecond >= 0.0f)) {
      // The test above is written as a negation so that NaN, which fails the comparison with 0, is
      // also caught here.
      LstF("%s: %s rate %g of \"%s\" is read as 0", entry->GetContext().CStr(), name, perSecond,
           text->GetValue().CStr());
      perSecond = 0.0f;
    }
    // Script variable names are kept in lower case.
    std::string variable = text->GetValue().CStr();
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can give.
    for (char& c : variable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back({std::move(variable), perSecond});
  }
}

// A condition and the modifier that must stand beside it.
void ReadConditionWithModifier(const ParamEntryPtr& entry, const char* name, std::string& text, ConfigCode& code,
                               const char* modifierName, float& modifier) {
  // Without the condition the modifier is not read, even when the config has one, and keeps its
  // earlier value.
  if (!entry->FindEntry(name)) return;
  ReadExpression(entry, name, text, code);
  modifier = entry.GetEntry(modifierName)->GetFloat();
}

// The sound names of the states, from the "Melee" class.
void ReadStateSounds(const ParamEntryPtr& entry, std::array<std::string, 11>& sounds) {
  // States with no key in the table, which are 0, 5, 6 and 10, stay empty, as do those whose key
  // is absent from the config.
  for (std::string& sound : sounds) sound.clear();
  const ParamEntryPtr melee = entry->FindEntry("Melee");
  if (!melee || !melee->IsClass()) return;
  struct StateKey {
    int32_t state;
    const char* key;
  };
  static constexpr StateKey kKeys[] = {{1, "soundIdle"},      {2, "soundIdlePowered"}, {3, "soundUse"},
                                       {4, "soundUsePowered"}, {7, "soundSwitchOn"},   {8, "soundSwitchOff"},
                                       {9, "soundSwitchOnFail"}};
  for (const StateKey& key : kKeys) ReadText(melee, key.key, sounds[static_cast<size_t>(key.state)]);
}

void ReadImpactNoise(const ParamEntryPtr& entry, ItemImpactNoise& noise) {
  const ParamEntryPtr found = entry->FindEntry("NoiseImpact");
  if (!found || !found->IsClass()) return;
  // The defaults of 100 apply once the class exists, so a class giving just "strength" still gets
  // a range of 100. Without the class the noise keeps what it held.
  noise.strength = 100.0f;
  noise.continuousRange = 100.0f;
  ReadFloat(found, "strength", noise.strength);
  ReadFloat(found, "continuousRange", noise.continuousRange);
  std::string kind;
  ReadText(found, "type", kind);
  noise.kind = StrICmp(kind.c_str(), "shot") == 0 ? 1 : 0;
}

// Looking along -v with +y up, inverted; identity when v is zero.
Matrix3 InventoryViewTowards(const Vector3& v) {
  // A zero vector has no direction to build a matrix from.
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return kIdentityMatrix3;
  Matrix3 looking;
  looking.SetDirectionAndUp(Vector3(-v.x, -v.y, -v.z), Vector3(0.0f, 1.0f, 0.0f));
  Matrix3 inverted;
  inverted.SetInvertGeneral(looking);
  return inverted;
}

// The view memory point as the model had it before it was centred.
bool ViewPoint(LODShape& model, const char* name, Vector3& v) {
  if (!model.HasMemoryPoint(name)) return false;
  // Memory points are relative to the centred model, so the centre is added back. A point at (0,
  // 0, 1) with a centre of (0, 0.5, 0) gives (0, 0.5, 1).
  v = model.MemoryPoint(name, nullptr) + model.boundingCenter;
  return true;
}

// The box spanned by two memory points, when both exist.
bool MemoryBox(LODShape& model, const char* first, const char* second, ItemBox& out) {
  // The output is written only when both points exist, which lets InitShape put its own fallback
  // there after a false return.
  if (!model.HasMemoryPoint(first) || !model.HasMemoryPoint(second)) return false;
  const Vector3 a = model.MemoryPoint(first, nullptr);
  const Vector3 b = model.MemoryPoint(second, nullptr);
  // Sorting each axis by itself lets the points be any two opposite corners: (1, 0, 2) and (0, 3,
  // 1) give a minimum of (0, 0, 1) and a maximum of (1, 3, 2).
  out.minimum = Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  out.maximum = Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  return true;
}

EntityType* MakeInventoryItemType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new InventoryItemType(entry);
}

// A condition of the item's type evaluated in a context of its own with
// "_this" the item and "_agent" the agent; an error it leaves is reported
// with the condition's name.
class ItemConditionScope {
 public:
  // The order of the members matters: run_ is given the address of locals_, and reverse
  // destruction ends run_ while the variables still exist.
  ItemConditionScope(GameState& state, EntityAI& item, Object* agent, const char* what)
      : locals_(state.GetLocalVariables()), run_(state, what, &locals_) {
    state.VarSetLocal("_this", EntityObjectValue(&item), false, true);
    state.VarSetLocal("_agent", EntityObjectValue(agent), false, true);
  }

 private:
  GameVarSpace locals_;
  ReportedRun run_;
};

// Null covers both a missing item and an entity whose type is of another class, so callers need
// one test for either case.
const InventoryItemType* ItemTypeOf(const EntityAI* item) {
  if (item == nullptr) return nullptr;
  return dynamic_cast<const InventoryItemType*>(item->GetEntityType());
}

// A null holder is allowed and gives an empty class name, so an item that nobody holds can still
// be evaluated.
const char* HolderClassName(const EntityAI* holder) {
  if (holder == nullptr || holder->GetEntityType() == nullptr) return "";
  return holder->GetEntityType()->GetClassName().CStr();
}

// The item is dereferenced here, so it must not be null. The callers ensure this, because
// ItemTypeOf gives them no type for a null item and they return first.
bool EvaluateCondition(const EntityAI* holder, EntityAI* item, Object* agent, const std::string& text,
                       const ConfigCode& code, const char* contextName) {
  GameState& state = GlobalGameState();
  // The scope must be a named object: an unnamed temporary would be destroyed at the end of this
  // statement, before the expression runs.
  const ItemConditionScope scope(state, *item, agent, contextName);
  return state.EvaluateBool(text.c_str(), code, false, false, CurrentEntityWorld().GetMissionNamespace(),
                            contextName, HolderClassName(holder));
}

// The index is not checked, so the caller keeps it within the array. An element that is not a
// number counts as 0, not as the neutral 1.
float ElementOrZero(const GameArrayType& array, int32_t index) {
  const GameValue& element = array[index];
  return element.GetType() == GameScalar ? element.GetScalar() : 0.0f;
}

}  // namespace inventory_item_type

// Both views are the identity until InitShape has a model to take them from.
InventoryItemType::InventoryItemType(const ParamEntryPtr& entry)
    : EntityAIType(entry), inventoryView_(kIdentityMatrix3), inventoryView2_(kIdentityMatrix3) {}

InventoryItemType::~InventoryItemType() = default;

void InventoryItemType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace inventory_item_type;
  EntityAIType::Load(entry, shapeNameOverride);
  ReadImpactNoise(entry, noiseImpact_);
  ReadResourceList(entry, "energyResources", energyResources_);
  ReadResourceList(entry, "internalResources", internalResources_);
  // Set again on each load, because ReadBool leaves the value alone when the entry is missing.
  turnOffInCargo_ = true;
  ReadBool(entry, "turnOffInCargo", turnOffInCargo_);
  ReadExpression(entry, "tooltip", tooltip_, tooltipCode_);
  ReadExpression(entry, "quantity", quantity_, quantityCode_);
  ReadConditionWithModifier(entry, "dispersionCondition", dispersionCondition_, dispersionConditionCode_,
                            "dispersionModifier", dispersionModifier_);
  ReadConditionWithModifier(entry, "dexterityCondition", dexterityCondition_, dexterityConditionCode_,
                            "dexterityModifier", dexterityModifier_);
  ReadText(entry, "physLayer", physLayer_);
  ReadFloat(entry, "noiseShootModifier", noiseShootModifier_);
  ReadExpression(entry, "recoilModifier", recoilModifier_, recoilModifierCode_);
  // Fetched without a test for presence, so unlike the optional entries around it this one is
  // expected in the config.
  autoQuickbar_ = entry.GetEntry("autoQuickbar")->GetBool();
  ReadFloat(entry, "overrideDrawArea", overrideDrawArea_);
  if (const ParamEntryPtr found = entry->FindEntry("stackedMax")) stackedMax_ = found->GetInt();
  ReadText(entry, "animClass", animClass_);
  ReadText(entry, "animName", animName_);
  // The mere presence of the entry counts, even if it is not a class; ReadStateSounds reads names
  // only from a class.
  hasMelee_ = static_cast<bool>(entry->FindEntry("Melee"));
  closeRange_ = ReadCloseRangePars(entry, &OwnerBank());
  ReadStateSounds(entry, stateSounds_);
  ReadBool(entry, "isLockpick", isLockpick_);
  ReadText(entry, "lockpickAction", lockpickAction_);
  ReadBool(entry, "oldpower", oldpower_);
  ReadBool(entry, "carveNavmesh", carveNavmesh_);
}

void InventoryItemType::InitShape() {
  // The base goes first, as the model is asked for right after it. With no model, the boxes, views
  // and animations below keep their previous values.
  EntityAIType::InitShape();
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  if (!inventory_item_type::MemoryBox(*model, "boundingbox_min", "boundingbox_max", boundingBox_)) {
    // Without the pair of box points, the model's own bounds serve as the box. The second box has
    // no such fallback, just the flag that says whether it exists.
    boundingBox_ = {model->minMax[0], model->minMax[1]};
  }
  hasSecondBox_ = inventory_item_type::MemoryBox(*model, "boundingbox_min2", "boundingbox_max2", secondBoundingBox_);
  Vector3 view;
  inventoryView_ = inventory_item_type::ViewPoint(*model, "invView", view)
                       ? inventory_item_type::InventoryViewTowards(view)
                       : kIdentityMatrix3;
  // The second view starts as a copy of the first, so an item with just "invView" shows the same
  // in both.
  inventoryView2_ = inventoryView_;
  // The zero test is repeated here because InventoryViewTowards would answer a zero point with the
  // identity and so lose the copied first view.
  if (inventory_item_type::ViewPoint(*model, "invView2", view) && !(view.x == 0.0f && view.y == 0.0f && view.z == 0.0f)) {
    inventoryView2_ = inventory_item_type::InventoryViewTowards(view);
  }
  ReadHandAnimations();
}

void InventoryItemType::ReadHandAnimations() {
  // Cleared first, so that repeated calls do not pile up the same pairs.
  handAnimations_.clear();
  const ParamEntryPtr& entry = GetConfigClass();
  if (!entry) return;
  const ParamEntryPtr list = entry->FindEntry("handAnim");
  if (!list || !list->IsArray()) return;
  // Pairs of a skeleton and an animation; a trailing lone name is ignored.
  for (int i = 0; i + 1 < list->GetSize(); i += 2) {
    // With five entries the loop takes 0 with 1 and 2 with 3, then stops, since 4 + 1 is not below
    // 5.
    const RString skeletonName = list->GetItem(i).GetValue();
    const RString animationName = list->GetItem(i + 1).GetValue();
    Ref<Skeleton> skeleton = GetSkeletonBank().New(skeletonName.CStr());
    // A skeleton that cannot be had drops its own pair only, and the later ones are still read.
    if (!skeleton) continue;
    Ref<AnimationRT> animation(new AnimationRT(skeleton, animationName, false));
    // The skeleton reference is moved away only now, after the animation has been made from it.
    handAnimations_.push_back({std::move(skeleton), std::move(animation)});
  }
}

void InventoryItemType::DeinitShape() {
  handAnimations_.clear();
  EntityAIType::DeinitShape();
}

const std::string& InventoryItemType::StateSound(int32_t state) const {
  // Static, so the reference returned for a state out of range stays valid after the call.
  static const std::string kNone;
  return state >= 0 && state < static_cast<int32_t>(stateSounds_.size()) ? stateSounds_[static_cast<size_t>(state)]
                                                                          : kNone;
}

AnimationRT* InventoryItemType::FindHandAnimation(const Skeleton* skeleton) const {
  for (const ItemHandAnimation& hand : handAnimations_) {
    // Skeletons are compared by identity, not by name, and the first match wins if one is listed
    // twice. The returned pointer is borrowed; DeinitShape releases the type's reference to the
    // animation.
    if (hand.skeleton.Get() == skeleton) return hand.animation.Get();
  }
  return nullptr;
}

Object* InventoryItemType::CreateEntity(bool flag) {
  // A scripted object takes precedence, and the plain item is made only when that attempt yields
  // null.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "InventoryItem", nullptr)) return scripted;
  return new InventoryItem(this);
}

bool EvaluateDexterityCondition(const EntityAI* holder, EntityAI* item, Object* agent) {
  const InventoryItemType* const type = inventory_item_type::ItemTypeOf(item);
  // No matching type or no condition text means false, decided before any script context is set
  // up.
  if (type == nullptr || type->DexterityCondition().empty()) return false;
  return inventory_item_type::EvaluateCondition(holder, item, agent, type->DexterityCondition(),
                                                type->DexterityConditionCode(), "conditionDexterity");
}

bool EvaluateDispersionCondition(const EntityAI* holder, EntityAI* item, Object* agent) {
  const InventoryItemType* const type = inventory_item_type::ItemTypeOf(item);
  // The same gates as for dexterity, with the type's other condition and its own name for reports.
  if (type == nullptr || type->DispersionCondition().empty()) return false;
  return inventory_item_type::EvaluateCondition(holder, item, agent, type->DispersionCondition(),
                                                type->DispersionConditionCode(), "conditionDispersion");
}

Vector3 EvaluateRecoilModifier(const EntityAI* holder, EntityAI* item, Object* agent) {
  const Vector3 none(1.0f, 1.0f, 1.0f);
  const InventoryItemType* const type = inventory_item_type::ItemTypeOf(item);
  // The text "1" is the neutral modifier and skips the script run. Another spelling such as "1.0"
  // is still evaluated and comes to the same result.
  if (type == nullptr || type->RecoilModifier().empty() || type->RecoilModifier() == "1") return none;
  GameState& state = GlobalGameState();
  const inventory_item_type::ItemConditionScope scope(state, *item, agent, "conditionRecoil");
  const GameValue result =
      state.Evaluate(type->RecoilModifier().c_str(), type->RecoilModifierCode(), false, false,
                     CurrentEntityWorld().GetMissionNamespace(), "conditionRecoil",
                     inventory_item_type::HolderClassName(holder));
  if (result.GetType() == GameScalar) {
    // A single number scales all three axes alike.
    const float n = result.GetScalar();
    return Vector3(n, n, n);
  }
  if (result.GetType() == GameArray) {
    const GameArrayType& array = result.GetArray();
    const int32_t count = array.Size();
    // An empty array must leave here, since count - 1 would give the index -1 below.
    if (count == 0) return none;
    using inventory_item_type::ElementOrZero;
    // The array's order is rotated: {a, b, c} becomes (b, c, a). A short array repeats its last
    // element, so {2, 3} gives (3, 3, 2) and {2} gives (2, 2, 2).
    return Vector3(ElementOrZero(array, std::min(count - 1, 1)), ElementOrZero(array, std::min(count - 1, 2)),
                   ElementOrZero(array, 0));
  }
  // A result that is neither number nor array is reported, and the recoil stays unchanged.
  state.TypeError(GameScalar | GameArray, result.GetType(), "recoilModifier");
  return none;
}

// Names are matched without regard to case, and each mask is a single bit. Null or an unknown name
// falls back to 0x8, the same bit as "house", so callers cannot tell the two apart.
uint32_t ItemTypeCategory(const char* text) {
  struct Layer {
    const char* name;
    uint32_t mask;
  };
  static constexpr Layer kLayers[] = {
      {"house", 0x8}, {"door", 0x800}, {"fence", 0x20000}, {"item_small", 0x800000}, {"item_large", 0x1000000}};
  for (const Layer& layer : kLayers) {
    if (text != nullptr && StrICmp(text, layer.name) == 0) return layer.mask;
  }
  return 0x8;
}

// Ties the class name to the factory above, which only constructs the type; Load and InitShape
// fill it later.
void RegisterInventoryItemTypes() {
  VehicleTypeClasses().Register("inventoryitem", inventory_item_type::MakeInventoryItemType);
}
