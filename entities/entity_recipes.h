#pragma once
// What the inventory entity asks of the crafting recipes, which come with
// the game's layer: whether a recipe of that name exists, its check and
// application on the server, and a client's request for it. The stand-in
// knows no recipe.

class EntityAI;

class EntityRecipeBank {
 public:
  virtual ~EntityRecipeBank() = default;
  // Names compare without regard to case.
  virtual bool HasRecipe(const char* name) const { return false; }
  // The recipe's condition for the three; a recipe that holds applies itself.
  virtual bool CheckAndApply(const char* name, EntityAI* owner, EntityAI* first, EntityAI* second) { return false; }
  virtual void RequestFromServer(const char* name, EntityAI* owner, EntityAI* first, EntityAI* second) {}
};

// Never null.
EntityRecipeBank& TheEntityRecipeBank();
// Installing null goes back to the stand-in; returns the previous one.
EntityRecipeBank* InstallEntityRecipeBank(EntityRecipeBank* bank);
