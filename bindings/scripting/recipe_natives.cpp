/*
 * Passes the scripts' crafting requests to the recipe bank. Listing and testing share Collect and
 * differ only in what their callback returns: false asks for the next passing recipe, true ends
 * the walk. Processing and describing instead start from a recipe name resolved with Find.
 * Processing alone depends on the network role.
 */
#include "bindings/scripting/recipe_natives.h"

#include <string>

#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/native_network.h"
#include "game/inventory/recipes.h"
#include "bindings/scripting/shared_natives.h"
#include "objects/object.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"

namespace game {

// (owner, item1, item2, array<string> names)
void NativeRecipesGet(zrn::Instance*, void** arguments, zrn::Variable*) {
  // Without an array to fill, the bank is not asked at all.
  zrn::BaseScriptedArray* const names = ArgContainer(arguments, 3);
  if (names == nullptr) return;
  names->Clear();
  TheRecipeBank().Collect(ArgObject(arguments, 0), ArgObject(arguments, 1),
                                ArgObject(arguments, 2), [names](const Recipe& recipe) {
                                  // Insert takes the address of the element, which here is the
                                  // character pointer itself, hence the named local.
                                  const char* const name = recipe.ClassName().c_str();
                                  names->Insert(&name);
                                  return false;
                                });
}

// (owner, item1, item2)
void NativeRecipesHas(zrn::Instance*, void** arguments, zrn::Variable* result) {
  bool found = false;
  TheRecipeBank().Collect(ArgObject(arguments, 0), ArgObject(arguments, 1),
                                ArgObject(arguments, 2), [&found](const Recipe&) {
                                  // Being called at all means that a recipe passed, so the recipe
                                  // itself is not needed.
                                  found = true;
                                  return true;
                                });
  ResultBool(result, found);
}

// (string name, owner, item1, item2)
void NativeRecipeProcess(zrn::Instance*, void** arguments, zrn::Variable*) {
  const RecipeBank& bank = TheRecipeBank();
  // Looked up before the role is tested, so a client never sends a name its own bank does not
  // know. The name takes slot 0, which moves the owner and items to slots 1 to 3.
  const Recipe* const recipe = bank.Find(zrn::native_args::Text(arguments, 0));
  if (recipe == nullptr) return;
  Object* const owner = ArgObject(arguments, 1);
  Object* const item1 = ArgObject(arguments, 2);
  Object* const item2 = ArgObject(arguments, 3);
  if (TheNativeNetwork().IsServer()) {
    bank.CheckRecipe(*recipe, owner, item1, item2);
    return;
  }
  // The recipe travels by class name, since a pointer into this process's bank would mean nothing
  // to the server. The client applies nothing here itself.
  TheNativeNetwork().SendRecipe(recipe->ClassName(), owner, item1, item2);
}

// (string name, owner, item1, item2, out string description)
void NativeRecipeGetDescription(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (!IsWritableTextArgument(self, "RecipeGetDescription", 4)) return;
  const Recipe* const recipe =
      TheRecipeBank().Find(zrn::native_args::Text(arguments, 0));
  // An unknown name leaves the out text unassigned.
  if (recipe == nullptr) return;
  zrn::native_args::AssignText(arguments, 4,
                               recipe->GetDescription(ArgObject(arguments, 1), ArgObject(arguments, 2),
                                                   ArgObject(arguments, 3)));
}

}  // namespace game
