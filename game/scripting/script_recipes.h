#pragma once
// The crafting recipes as the game object's natives reach them: a bank of
// recipes in bank order, each with its condition, its effect and its menu
// text for an owner and two items. The recipes themselves come from the
// configuration with the items; until then the bank is empty (said once in
// the report log).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Object;

namespace game {

class ScriptRecipe {
 public:
  virtual ~ScriptRecipe() = default;
  virtual const std::string& Name() const = 0;
  // The recipe's condition for the owner and the two items.
  virtual bool Applies(Object* owner, Object* item1, Object* item2) const = 0;
  virtual void Apply(Object* owner, Object* item1, Object* item2) const = 0;
  virtual std::string Description(Object* owner, Object* item1, Object* item2) const = 0;
};

class ScriptRecipeBank {
 public:
  // Answers true to end the walk.
  using Visitor = std::function<bool(const ScriptRecipe& recipe)>;

  void Add(std::unique_ptr<ScriptRecipe> recipe) { recipes_.push_back(std::move(recipe)); }
  void Clear() { recipes_.clear(); }
  // Offers each recipe whose condition holds, in bank order, until the
  // visitor answers true; whether it did.
  bool Collect(Object* owner, Object* item1, Object* item2, const Visitor& visit) const;
  // By name, letter case ignored; null when absent.
  const ScriptRecipe* Find(std::string_view name) const;
  // Applies the recipe when its condition holds; whether it did.
  bool CheckRecipe(const ScriptRecipe& recipe, Object* owner, Object* item1, Object* item2) const;

 private:
  std::vector<std::unique_ptr<ScriptRecipe>> recipes_;
};

// The installed bank (never null): an empty one until the items install
// theirs. Null installs the empty one again; returns the previous.
ScriptRecipeBank& TheScriptRecipeBank();
ScriptRecipeBank* InstallScriptRecipeBank(ScriptRecipeBank* bank);

}  // namespace game
