#pragma once
// The game object's crafting natives over the recipe bank: "RecipesGet"
// (every passing recipe's name, in bank order, into the emptied array),
// "RecipesHas" (true at the first passing recipe), "RecipeProcess" (on the
// server the recipe is checked and applied here; a client sends it to the
// server) and "RecipeGetDescription" (into a declared out string). A name
// no recipe has does nothing.

#include "src/script/vm/script_types.h"

namespace game {

void NativeRecipesGet(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeRecipesHas(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeRecipeProcess(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeRecipeGetDescription(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
