#pragma once
// The crafting recipes the inventory menu offers and a player may run. The
// game's recipe bank answers once it exists; until then the stand-in knows
// no recipe.

#include <string>
#include <vector>

#include "network/messages/network_id.h"

class IRecipes {
 public:
  virtual ~IRecipes() = default;
  // The names of the recipes that apply to the person and its items.
  virtual std::vector<std::string> Collect(const NetworkId& person, const NetworkId& item1,
                                           const NetworkId& item2) = 0;
  // Finds the recipe (letter case ignored), checks its condition and runs
  // it; false when there is no such recipe or its condition failed.
  virtual bool Run(const std::string& recipe, const NetworkId& person, const NetworkId& item1,
                   const NetworkId& item2) = 0;
};

IRecipes& NoRecipes();
