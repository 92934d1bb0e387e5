/*
 * Walks a bank of recipes in the order they were added, to offer those that apply, find one by
 * name or apply one. The bank in use is a shared pointer, with an empty static bank standing in
 * while none is installed.
 */
#include "game/scripting/script_recipes.h"

#include <cctype>

#include "world/missing_step.h"

namespace game {

namespace script_recipes {

ScriptRecipeBank* installed = nullptr;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); ++n) {
    // The casts matter: tolower is undefined for a negative char other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[n])) !=
        std::tolower(static_cast<unsigned char>(b[n])))
      return false;
  }
  return true;
}

}  // namespace script_recipes

bool ScriptRecipeBank::Collect(Object* owner, Object* item1, Object* item2,
                               const Visitor& visit) const {
  for (const std::unique_ptr<ScriptRecipe>& recipe : recipes_) {
    // The visitor sees only recipes whose condition holds, and its true ends the walk.
    if (recipe->Applies(owner, item1, item2) && visit(*recipe)) return true;
  }
  return false;
}

const ScriptRecipe* ScriptRecipeBank::Find(std::string_view name) const {
  for (const std::unique_ptr<ScriptRecipe>& recipe : recipes_) {
    // With two equal names the one added first wins. The bank keeps ownership, so the pointer is
    // good until Clear or the bank's end.
    if (script_recipes::SameIgnoringCase(recipe->Name(), name)) return recipe.get();
  }
  return nullptr;
}

bool ScriptRecipeBank::CheckRecipe(const ScriptRecipe& recipe, Object* owner, Object* item1,
                                   Object* item2) const {
  if (!recipe.Applies(owner, item1, item2)) return false;
  recipe.Apply(owner, item1, item2);
  return true;
}

ScriptRecipeBank& TheScriptRecipeBank() {
  if (script_recipes::installed != nullptr) return *script_recipes::installed;
  static MissingStepNotice notice("Game script recipe bank (no recipes)");
  notice.Report();
  static ScriptRecipeBank empty;
  return empty;
}

// The bank is not owned; it must outlive its time as the installed one.
ScriptRecipeBank* InstallScriptRecipeBank(ScriptRecipeBank* bank) {
  ScriptRecipeBank* const previous = script_recipes::installed;
  script_recipes::installed = bank;
  return previous;
}

}  // namespace game
