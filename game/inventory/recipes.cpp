/*
 * Reads crafting recipes from the configuration, compiles their expressions once, and later
 * matches, describes and runs them for an owner and up to two items. Matching puts the claimed
 * items into an expression variable space, and the condition, the action and the description read
 * them from there by name. A run matches again in a space of its own, makes the results, executes
 * the action, deletes the consumed items and places the results last. The bank is empty until
 * loaded, and loading again destroys the recipes it handed out before.
 */
#include "game/inventory/recipes.h"

#include <array>
#include <cctype>
#include <optional>

#include "config/param_array.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_creation.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "game/inventory/drop_position.h"
#include "game/inventory/inventory_location_operations.h"
#include "objects/object_type.h"

namespace crafting_recipes {

// Attachment, cargo, hands and proxy cargo: where a result may be held.
constexpr int32_t kResultPlaces = 60;
// How far ahead of the owner a result without a place is dropped.
constexpr float kResultDropDistance = 0.5f;
constexpr const char* kConditionLabel = "CfgRecipes[condition]";
constexpr const char* kActionLabel = "CfgRecipes[action]";

// The variable names of the first positions, made once; later ones are
// written out on each use.
class NumberedNames {
 public:
  // The prefix pointer is kept, not its text, so it must outlive the object, as a string literal
  // does. With "_tool" the table holds "_tool0" to "_tool10", and At(11) builds "_tool11" anew.
  explicit NumberedNames(const char* prefix) : pattern_(prefix) {
    for (int n = 0; n < static_cast<int>(names_.size()); ++n) names_[static_cast<size_t>(n)] = Format(n);
  }
  std::string At(int number) const {
    return number >= 0 && number < static_cast<int>(names_.size()) ? names_[static_cast<size_t>(number)]
                                                                    : Format(number);
  }

 private:
  std::string Format(int number) const { return pattern_ + std::to_string(number); }
  const char* pattern_;
  std::array<std::string, 11> names_;
};

const NumberedNames& MaterialNames() {
  static const NumberedNames names("_material");
  return names;
}
const NumberedNames& ToolNames() {
  static const NumberedNames names("_tool");
  return names;
}
const NumberedNames& ResultNames() {
  static const NumberedNames names("_result");
  return names;
}
const NumberedNames& IngredientLabels() {
  static const NumberedNames names("_CfgRecipes_material_");
  return names;
}

void SetInSpace(GameVarSpace& space, const std::string& name, const GameValue& value) {
  space.VarLocal(name.c_str());
  space.VarSet(name.c_str(), value, false);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); ++n) {
    // The casts are needed because std::tolower is undefined for a negative char, which a byte
    // above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[n])) != std::tolower(static_cast<unsigned char>(b[n])))
      return false;
  }
  return true;
}

// A missing entry gives the empty text, which the recipe later reads as having no condition or no
// action.
std::string TextOf(const ParamEntryPtr& entry, const char* name) {
  const ParamEntryPtr found = entry->FindEntry(name);
  return found ? std::string(found->GetValueString().CStr()) : std::string();
}

// An entry that is missing or is no array gives an empty list. Empty strings inside an array are
// kept, so each text's index stays its configured position.
std::vector<std::string> TextsOf(const ParamEntryPtr& entry, const char* name) {
  std::vector<std::string> texts;
  const ParamEntryPtr list = entry->FindEntry(name);
  if (!list || !list->IsArray()) return texts;
  texts.reserve(static_cast<size_t>(list->GetSize()));
  for (int i = 0; i < list->GetSize(); ++i) texts.emplace_back(list->GetItem(i).GetValue().CStr());
  return texts;
}

void CompileText(const std::string& text, ConfigCode& code) {
  if (!text.empty()) CompileConfigCode(text.c_str(), code);
}

EntityAI* AsEntityAI(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<EntityAI*>(object)
                                                                            : nullptr;
}

bool EvaluateInSpace(GameVarSpace& space, const std::string& text, const ConfigCode& code, const char* label) {
  GameState& state = GlobalGameState();
  // Named so that it lives until the evaluation has returned; an unnamed temporary would end
  // before the next statement.
  const ReportedRun run(state, label, &space);
  return state.EvaluateBool(text.c_str(), code, false, false, CurrentEntityWorld().GetMissionNamespace(), label,
                            "");
}

void RunInSpace(GameVarSpace& space, const std::string& text, const ConfigCode& code) {
  GameState& state = GlobalGameState();
  const ReportedRun run(state, kActionLabel, &space);
  state.ExecuteCompiled(text.c_str(), code, false, false, CurrentEntityWorld().GetMissionNamespace(), kActionLabel,
                        "");
}

// Only persons can be refused; an owner of another kind always may act.
bool OwnerMayAct(Object& owner) {
  return !owner.IsKindOf(NetworkObjectKind::Person) || static_cast<const Person&>(owner).CanUseActions();
}

// The owner's first free held place for the item, else the ground beside
// the owner; announced to every player.
void PlaceResult(EntityAI& owner, EntityAI& result) {
  std::optional<InventoryLocation> first;
  owner.EnumerateInventory(result, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    // The walk is not stopped here, so the test of first is what keeps a later place from
    // replacing it. The mask 60 is 4 + 8 + 16 + 32: a place of type 3 gives 1 << 3 = 8 and passes,
    // one of type 1 gives 2 and does not.
    if (!first && ((1 << location.type) & kResultPlaces) != 0) first = location;
  });
  if (first) {
    // Once a held place is found the ground is no longer tried: if the place is invalid or refuses
    // the add, the result is left without one.
    if (!first->IsValid(true)) return;
    EntityAI* const parent = first->parent.Get();
    result.OnCreatedInInventory(parent != nullptr ? *parent : owner);
    // The parent and the players hear of the result only after the add succeeded, whereas the
    // result's own creation call comes before it.
    if (LocationAddEntity(*first)) {
      if (parent != nullptr) parent->OnChildAdded(result);
      result.AnnounceCreatedInInventory();
    }
    return;
  }
  const Matrix4 at = owner.CopyTransform();
  const DropPositionSearch search(CurrentDropLineQuery());
  Matrix4 ground = at;
  // The search starts at the owner's position and goes along its direction; the result keeps the
  // owner's orientation and takes over only the position found.
  ground.position = search.Find(&owner, result, at.position, at.orientation.Direction(), kResultDropDistance);
  InventoryLocation place;
  place.SetGround(&result, ground);
  LocationAddEntity(place);
}

// An entity's type's display name; the object's own for other objects.
std::string DisplayNameOf(Object& object) {
  if (const EntityAI* const entity = AsEntityAI(&object)) {
    // A type with an empty display name falls through to the object's own name.
    if (const EntityAIType* const type = entity->GetAIType(); type != nullptr && !type->Texts().displayName.IsEmpty())
      return type->Texts().displayName.CStr();
  }
  return object.GetDisplayName().CStr();
}

// The text up to the next placeholder's end: "%%" is one "%", "%name" the
// display name of the object "_name" holds in the space (nothing when it
// holds none).
std::string ExpandPlaceholders(const std::string& text, GameVarSpace& space) {
  if (text.find('%') == std::string::npos) return text.substr(0, Recipe::kMaxDescriptionLength);
  std::string out;
  size_t at = 0;
  // The length is tested only between steps, so a long display name can carry the text past the
  // limit; the cut after the loop makes up for that.
  while (at < text.size() && out.size() < Recipe::kMaxDescriptionLength) {
    const char c = text[at];
    if (c != '%') {
      out.push_back(c);
      ++at;
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '%') {
      out.push_back('%');
      at += 2;
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_'))
      ++end;
    // In "Cut %material1 (50%%)" the name ends at the space, "_material1" is looked up, and with
    // an item called Rope the text becomes "Cut Rope (50%)". A single "%" before a space looks up
    // "_" and disappears when that is not set.
    const std::string variable = "_" + text.substr(at + 1, end - at - 1);
    at = end;
    GameValue value;
    if (!space.VarGet(variable.c_str(), value)) continue;
    if (Object* const object = EntityFromValue(value)) out += DisplayNameOf(*object);
  }
  if (out.size() > Recipe::kMaxDescriptionLength) out.resize(Recipe::kMaxDescriptionLength);
  return out;
}

}  // namespace crafting_recipes

// A text such as "=expr" is stored as "expr" and compiled; any other is taken as a class name. A
// bare "=" counts as an expression but has no code, so it matches nothing.
RecipeIngredient::RecipeIngredient(const std::string& configured, int32_t position)
    : label_(crafting_recipes::IngredientLabels().At(position)) {
  if (configured.empty()) return;
  if (configured.front() == '=') {
    text_ = configured.substr(1);
    expression_ = true;
    crafting_recipes::CompileText(text_, code_);
    return;
  }
  text_ = configured;
  type_ = GVehicleTypeBank().New(configured.c_str());
}

bool RecipeIngredient::Matches(Object* item) const {
  if (item == nullptr) return false;
  // A class ingredient is decided here and never reaches the expression below. When the bank gave
  // no type, expression_ is false as well, and nothing matches.
  if (type_) return item->GetType() != nullptr && TypeDerivesFrom(item->GetType(), type_.Get());
  if (!expression_ || code_.Empty()) return false;
  EntityAI* const entity = crafting_recipes::AsEntityAI(item);
  if (entity == nullptr) return false;
  // The expression runs in the item's own variable space, not the recipe's, so it must not count
  // on _owner or _material1 being set.
  return crafting_recipes::EvaluateInSpace(entity->Variables(), text_, code_, label_.c_str());
}

Recipe::Recipe(const ParamEntryPtr& entry) : className_(entry->GetName().CStr()) {
  namespace here = crafting_recipes;
  const ParamEntryPtr name = entry->FindEntry("name");
  // A missing name is only reported; the recipe is still built and can be run, with an empty name.
  if (!name) LstF("No entry '%s.name'.", entry->GetContext().CStr());
  name_ = here::TextOf(entry, "name");
  int32_t position = 0;
  // Positions start at 0 and serve only the evaluation label, while variables count from 1: the
  // first material is labelled "_CfgRecipes_material_0" but its item is set as "_material1".
  for (const std::string& text : here::TextsOf(entry, "material")) materials_.emplace_back(text, position++);
  position = 0;
  for (const std::string& text : here::TextsOf(entry, "tools")) tools_.emplace_back(text, position++);
  results_ = here::TextsOf(entry, "results");
  conditionText_ = here::TextOf(entry, "condition");
  here::CompileText(conditionText_, condition_);
  actionText_ = here::TextOf(entry, "action");
  here::CompileText(actionText_, action_);
}

// Each ingredient in turn takes the first unclaimed item it matches, and a claim is never taken
// back. With a rag as material, a knife as tool, item1 the knife and item2 the rag, the material
// passes over item1 and claims item2, setting consumed2; the tool then claims item1 and consumed1
// stays false. On a false answer the flags and variables may be partly set.
bool Recipe::MatchItems(GameVarSpace& space, Object* item1, Object* item2, bool& consumed1,
                        bool& consumed2) const {
  namespace here = crafting_recipes;
  consumed1 = false;
  consumed2 = false;
  bool used1 = item1 == nullptr;
  bool used2 = item2 == nullptr;
  // The item the ingredient claims (the name is made only for a claim).
  const auto claim = [&](const RecipeIngredient& ingredient, const here::NumberedNames& names, size_t index,
                         bool consumes) {
    Object* claimed = nullptr;
    if (!used1 && ingredient.Matches(item1)) {
      claimed = item1;
      used1 = true;
      consumed1 = consumed1 || consumes;
    } else if (!used2 && ingredient.Matches(item2)) {
      claimed = item2;
      used2 = true;
      consumed2 = consumed2 || consumes;
    } else {
      return false;
    }
    here::SetInSpace(space, names.At(static_cast<int>(index) + 1), EntityObjectValue(claimed));
    return true;
  };
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!claim(materials_[i], here::MaterialNames(), i, true)) return false;
  }
  for (size_t j = 0; j < tools_.size(); ++j) {
    if (!claim(tools_[j], here::ToolNames(), j, false)) return false;
  }
  // An item no ingredient claimed makes the match fail, so a one-item recipe is not offered for
  // two items.
  return used1 && used2;
}

// The caller must have put _owner in the space, since the condition finds the owner only there.
// Matching comes first because the condition reads the names it sets.
bool Recipe::CheckCondition(GameVarSpace& space, Object* owner, Object* item1, Object* item2) const {
  namespace here = crafting_recipes;
  bool consumed1 = false;
  bool consumed2 = false;
  if (!MatchItems(space, item1, item2, consumed1, consumed2)) return false;
  // Only the condition reads it (ingredient expressions see the item's own
  // variables), so a recipe that does not match need not make the text.
  here::SetInSpace(space, "_name", GameValue(className_.c_str()));
  if (conditionText_.empty()) return true;
  return here::EvaluateInSpace(space, conditionText_, condition_, here::kConditionLabel);
}

// The match's answer is ignored on purpose of the text alone: a recipe that matches only in part
// still shows the names claimed before it failed, and the other placeholders come out empty.
std::string Recipe::GetDescription(Object* owner, Object* item1, Object* item2) const {
  namespace here = crafting_recipes;
  GameVarSpace space(GlobalGameState().GetLocalVariables());
  here::SetInSpace(space, "_owner", EntityObjectValue(owner));
  bool consumed1 = false;
  bool consumed2 = false;
  (void)MatchItems(space, item1, item2, consumed1, consumed2);
  return here::ExpandPlaceholders(name_, space);
}

// The condition's space is not passed in, so owner, name and items are set again here. Each
// refusal comes before the first result is made, so a false answer means nothing was created or
// deleted.
bool Recipe::Process(Object* owner, Object* item1, Object* item2) const {
  namespace here = crafting_recipes;
  if (owner == nullptr) return false;
  GameVarSpace space(GlobalGameState().GetLocalVariables());
  here::SetInSpace(space, "_owner", EntityObjectValue(owner));
  here::SetInSpace(space, "_name", GameValue(className_.c_str()));
  if (!here::OwnerMayAct(*owner)) return false;
  bool consumed1 = false;
  bool consumed2 = false;
  if (!MatchItems(space, item1, item2, consumed1, consumed2)) return false;

  // Held here until placed: a result no place takes is released with the list.
  std::vector<Ref<EntityAI>> made;
  made.reserve(results_.size());
  for (size_t k = 0; k < results_.size(); ++k) {
    Object* const object = CurrentEntityWorld().NewVehicle(results_[k].c_str());
    // Holds the new object for this pass, so one that is no EntityAI is let go at the end of it.
    const Ref<Object> held(object);
    EntityAI* const result = here::AsEntityAI(object);
    // A result that cannot be made leaves a gap in the numbering: if the first fails, the second
    // is still "_result2".
    if (result == nullptr) continue;
    result->Move(owner->CopyTransform());
    made.emplace_back(result);
    here::SetInSpace(space, here::ResultNames().At(static_cast<int>(k) + 1), EntityObjectValue(result));
  }
  // The action runs while the ingredients still exist and before the results have their places, so
  // it can read from the one and change the other.
  if (!actionText_.empty()) here::RunInSpace(space, actionText_, action_);

  const Ref<Object> keep1(item1);
  const Ref<Object> keep2(item2);
  const std::pair<Object*, bool> given[] = {{item2, consumed2}, {item1, consumed1}};
  for (const auto& [object, consumed] : given) {
    EntityAI* const item = here::AsEntityAI(object);
    if (item == nullptr) continue;
    // Only items claimed as materials are deleted; a tool stays and is marked for the network.
    if (consumed) {
      item->DeleteWithContents();
    } else {
      item->MarkNetworkDirty(0);
    }
  }
  // Placing follows the deletions, so the search for a free place sees the inventory as they left
  // it. An owner that is no EntityAI gets no results placed, though the run still counts as done.
  if (EntityAI* const ownerEntity = here::AsEntityAI(owner)) {
    for (const Ref<EntityAI>& result : made) here::PlaceResult(*ownerEntity, *result);
  }
  return true;
}

// Clearing destroys the recipes, so no pointer from Find or reference from At may be in use across
// a load.
void RecipeBank::Load(const ParamEntryPtr& recipes) {
  recipes_.clear();
  if (!recipes || !recipes->IsClass()) return;
  const int count = recipes->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = recipes->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    // Tested before adding, so exactly kMaxRecipes are kept and the report comes only when one
    // more class turns up; members that are no classes do not count.
    if (recipes_.size() == kMaxRecipes) {
      LstF("%s: more than %zu recipes; the rest are left out", recipes->GetContext().CStr(), kMaxRecipes);
      break;
    }
    // Each recipe is allocated on its own, so its address stays the same while the vector grows.
    recipes_.push_back(std::make_unique<Recipe>(entry));
  }
  recipes_.shrink_to_fit();
}

bool RecipeBank::Collect(Object* owner, Object* item1, Object* item2, const Visitor& visit) const {
  GameVarSpace space(GlobalGameState().GetLocalVariables());
  crafting_recipes::SetInSpace(space, "_owner", EntityObjectValue(owner));
  for (const std::unique_ptr<Recipe>& recipe : recipes_) {
    // The visitor is asked only about a recipe whose condition holds, and the recipes after the
    // one it accepts are not evaluated.
    if (recipe->CheckCondition(space, owner, item1, item2) && visit(*recipe)) return true;
  }
  return false;
}

// Searches in bank order, so of two names that differ only in letter case the earlier recipe is
// found.
const Recipe* RecipeBank::Find(std::string_view name) const {
  for (const std::unique_ptr<Recipe>& recipe : recipes_) {
    if (crafting_recipes::EqualIgnoringAsciiCase(recipe->ClassName(), name)) return recipe.get();
  }
  return nullptr;
}

// This is the entry to use for a player's request, because Process by itself does not ask the
// condition.
bool RecipeBank::CheckRecipe(const Recipe& recipe, Object* owner, Object* item1, Object* item2) const {
  GameVarSpace space(GlobalGameState().GetLocalVariables());
  crafting_recipes::SetInSpace(space, "_owner", EntityObjectValue(owner));
  if (!recipe.CheckCondition(space, owner, item1, item2)) return false;
  return recipe.Process(owner, item1, item2);
}

// Made on the first call and empty until Load fills it.
RecipeBank& TheRecipeBank() {
  static RecipeBank bank;
  return bank;
}
