/*
 * Looks recipes up by class name in TheRecipeBank(), then either has the bank check one against
 * the owner and two entities or sends it to the server; a null or unknown name gives false or
 * sends nothing.
 */
#include "bindings/scripting/entity_recipe_link.h"

#include "entities/entity_ai.h"
#include "game/inventory/recipes.h"
#include "bindings/scripting/native_network.h"

namespace game {

bool GameEntityRecipeBank::HasRecipe(const char* name) const {
  return name != nullptr && TheRecipeBank().Find(name) != nullptr;
}

bool GameEntityRecipeBank::CheckAndApply(const char* name, EntityAI* owner, EntityAI* first, EntityAI* second) {
  if (name == nullptr) return false;
  const RecipeBank& bank = TheRecipeBank();
  const Recipe* const recipe = bank.Find(name);
  return recipe != nullptr && bank.CheckRecipe(*recipe, owner, first, second);
}

void GameEntityRecipeBank::RequestFromServer(const char* name, EntityAI* owner, EntityAI* first, EntityAI* second) {
  if (name == nullptr) return;
  const Recipe* const recipe = TheRecipeBank().Find(name);
  // The name sent is the found recipe's own ClassName(), not the caller's spelling of it.
  if (recipe != nullptr) TheNativeNetwork().SendRecipe(recipe->ClassName(), owner, first, second);
}

}  // namespace game
