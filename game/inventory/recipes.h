#pragma once
// The crafting recipes of "CfgRecipes": each turns one or two items into new
// items, with an optional condition and an optional action in the
// expression language. The one bank is read at start-up and never changes
// while the world runs; every walk, description and run evaluates in a
// variable space of its own, with `_owner`, `_name`, "_material1" ...,
// "_tool1" ... and, while the action runs, "_result1" ... set in it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/code_readers.h"
#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "entities/entity_type.h"
#include "exprscript/game_instruction.h"

class EntityAI;
class GameVarSpace;
class Object;

// One material or tool: a class whose items (and those of its descendants)
// match, or an expression ("=" first in the configuration) evaluated on the
// item's own variables. An empty one never matches.
class RecipeIngredient {
 public:
  RecipeIngredient(const std::string& configured, int32_t position);
  // Whether the item is one the ingredient takes; null never is.
  bool Matches(Object* item) const;
  const std::string& Text() const { return text_; }
  bool IsExpression() const { return !code_.Empty() || expression_; }

 private:
  std::string text_;
  // The evaluation label "_CfgRecipes_material_<position>".
  std::string label_;
  Ref<EntityType> type_;
  ConfigCode code_;
  bool expression_ = false;
};

class Recipe {
 public:
  // Names past this are cut: a configured text far beyond any menu line.
  static constexpr size_t kMaxDescriptionLength = 1024;

  explicit Recipe(const ParamEntryPtr& entry);

  const std::string& ClassName() const { return className_; }
  const std::string& Name() const { return name_; }
  const std::vector<RecipeIngredient>& Materials() const { return materials_; }
  const std::vector<RecipeIngredient>& Tools() const { return tools_; }
  const std::vector<std::string>& Results() const { return results_; }
  const std::string& ConditionText() const { return conditionText_; }
  const std::string& ActionText() const { return actionText_; }

  // Every item given claimed by exactly one ingredient, materials first and
  // item1 always tried before item2; the matched items are set in the
  // space as "_material<n>" and "_tool<n>". A null item counts as claimed.
  bool MatchItems(GameVarSpace& space, Object* item1, Object* item2, bool& consumed1, bool& consumed2) const;
  // `_name` set, the items matched and the condition (when any) holds.
  bool CheckCondition(GameVarSpace& space, Object* owner, Object* item1, Object* item2) const;
  // The name with "%material1"-like placeholders filled with the display
  // names of the matched items ("%%" gives "%"), at most
  // kMaxDescriptionLength characters.
  std::string GetDescription(Object* owner, Object* item1, Object* item2) const;
  // Runs the recipe for the owner: the items matched, the results made,
  // the action run, the consumed items deleted and the results put in the
  // owner's first free place (beside the owner when it has none). Neither
  // the condition is asked here nor is anything done for a null owner or
  // one whose move allows no actions. True when it ran.
  bool Process(Object* owner, Object* item1, Object* item2) const;

 private:
  std::string className_;
  std::string name_;
  std::vector<RecipeIngredient> materials_;
  std::vector<RecipeIngredient> tools_;
  std::vector<std::string> results_;
  std::string conditionText_;
  ConfigCode condition_;
  std::string actionText_;
  ConfigCode action_;
};

class RecipeBank {
 public:
  // More classes than this are reported and left out.
  static constexpr size_t kMaxRecipes = 4096;
  // Answers true to end the walk.
  using Visitor = std::function<bool(const Recipe& recipe)>;

  // Each member of the class that is itself a class, in class order; the
  // bank is emptied first. A null class leaves it empty.
  void Load(const ParamEntryPtr& recipes);
  void Clear() { recipes_.clear(); }
  size_t Size() const { return recipes_.size(); }
  const Recipe& At(size_t index) const { return *recipes_[index]; }

  // Offers each recipe whose condition holds, in bank order and in one
  // variable space, until the visitor answers true; whether it did.
  bool Collect(Object* owner, Object* item1, Object* item2, const Visitor& visit) const;
  // By class name, ASCII letter case ignored; null when absent.
  const Recipe* Find(std::string_view name) const;
  // Runs the recipe only when its condition holds for the owner and the
  // items; whether it ran.
  bool CheckRecipe(const Recipe& recipe, Object* owner, Object* item1, Object* item2) const;

 private:
  std::vector<std::unique_ptr<Recipe>> recipes_;
};

// The process's one bank.
RecipeBank& TheRecipeBank();
