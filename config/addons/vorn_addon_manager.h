#pragma once
// The game's addon manager: it takes the addon and mod records from the
// mods' description files ("mod.cpp"), read as configuration trees.

#include "config/addons/addon_manager.h"

class ParamClass;
class ParamEntry;

class VornAddonManager final : public zrn::AddonManager {
 public:
  VornAddonManager() = default;
  ~VornAddonManager() override;

  // Makes one record of the definition class of a mod found in folder: an
  // addon when its "type" is "addon" (exactly) or absent, a mod (which keeps
  // the folder) for any other type. The id is the class's name; "author",
  // "authorID", "version", "name" (texts), "extra" (integer),
  // "dependencies" (array of texts) and "defs" (one definition per member
  // class, with its "value" text and "files" array) fill the rest. Absent
  // members leave their fields empty. Returns true.
  bool LoadAddonDefinitions(const char* folder, const ParamEntry& definition);

  // Loads the class "CfgMods" / directoryName of a mod's parsed description,
  // when there is one; false when there is none.
  bool LoadModDescription(const char* folder, const char* directoryName,
                          const ParamClass& description);
};
