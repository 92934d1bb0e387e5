/*
 * Turns the network ids of a crafting request into objects and hands them to the recipe bank,
 * either to list the recipes that apply or to run one by name. Ids are resolved afresh on each
 * call and no object is kept between calls, so a recipe listed a moment ago may still be refused
 * when it is run.
 */
#include "game/inventory/recipe_requests.h"

#include "game/inventory/recipes.h"
#include "objects/object.h"

Object* WorldRecipes::Resolve(const NetworkId& id) const {
  if (id.IsNull() || !find_) return nullptr;
  NetworkObject* const found = find_(id);
  return found != nullptr && found->IsKindOf(NetworkObjectKind::Object) ? static_cast<Object*>(found) : nullptr;
}

std::vector<std::string> WorldRecipes::Collect(const NetworkId& person, const NetworkId& item1,
                                               const NetworkId& item2) {
  std::vector<std::string> names;
  Object* const owner = Resolve(person);
  if (owner == nullptr) return names;
  // Answering false keeps the bank's walk going, so the list holds each recipe that applies.
  bank_.Collect(owner, Resolve(item1), Resolve(item2), [&names](const Recipe& recipe) {
    names.push_back(recipe.ClassName());
    return false;
  });
  return names;
}

bool WorldRecipes::Run(const std::string& name, const NetworkId& person, const NetworkId& item1,
                       const NetworkId& item2) {
  const Recipe* const recipe = bank_.Find(name);
  Object* const owner = Resolve(person);
  if (recipe == nullptr || owner == nullptr) return false;
  Object* const first = Resolve(item1);
  Object* const second = Resolve(item2);
  // An id given that names nothing (an item consumed by an earlier run of
  // the same request) must not turn into a run with fewer items.
  if ((!item1.IsNull() && first == nullptr) || (!item2.IsNull() && second == nullptr)) return false;
  return bank_.CheckRecipe(*recipe, owner, first, second);
}
