#pragma once
// What the inventory entity asks of the layers above it: the crafting
// recipes (whether a recipe of that name exists, its check and application
// on the server, and a client's request for it) and the loot economy's
// world statistics of what entities hold. The stand-ins know no recipe and
// count nothing.

#include <cstdint>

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

class EntityContentStatistics {
 public:
  virtual ~EntityContentStatistics() = default;
  // One item the entity holds, under the statistics code of its place.
  virtual void Record(const EntityAI& item, int32_t code) {}
};

EntityContentStatistics& TheEntityContentStatistics();
EntityContentStatistics* InstallEntityContentStatistics(EntityContentStatistics* statistics);
