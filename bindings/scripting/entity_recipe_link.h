#pragma once
// The entities' crafting seam over the one recipe bank: a recipe is known
// by its class name (letter case ignored), checked and applied where this
// process is the server, and asked of the server through the natives'
// network link elsewhere.

#include "entities/entity_recipes.h"

namespace game {

class GameEntityRecipeBank final : public EntityRecipeBank {
 public:
  bool HasRecipe(const char* name) const override;
  bool CheckAndApply(const char* name, EntityAI* owner, EntityAI* first, EntityAI* second) override;
  void RequestFromServer(const char* name, EntityAI* owner, EntityAI* first, EntityAI* second) override;
};

}  // namespace game
