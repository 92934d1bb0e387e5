#pragma once
// The server's side of the crafting recipes players ask for: the ids of a
// request resolved through the finder the server installs, the recipes a
// person's inventory menu offers, and a recipe run only when its condition
// holds for the person and the two items.

#include <functional>
#include <string>
#include <vector>

#include "network/server/recipes.h"

class NetworkObject;
class Object;
class RecipeBank;

class WorldRecipes final : public IRecipes {
 public:
  using ObjectFinder = std::function<NetworkObject*(const NetworkId& id)>;

  WorldRecipes(RecipeBank& bank, ObjectFinder find) : bank_(bank), find_(std::move(find)) {}

  std::vector<std::string> Collect(const NetworkId& person, const NetworkId& item1,
                                   const NetworkId& item2) override;
  // False for an unknown recipe or person, an item id that names no object,
  // a failing condition or a run that did nothing.
  bool Run(const std::string& recipe, const NetworkId& person, const NetworkId& item1,
           const NetworkId& item2) override;

 private:
  // Null for the null id and for an id that names no world object.
  Object* Resolve(const NetworkId& id) const;

  RecipeBank& bank_;
  ObjectFinder find_;
};
