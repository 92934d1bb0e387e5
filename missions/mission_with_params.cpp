/*
 * Gathers a mission's seed, its world's default intel and the addons it declares. The seed and
 * intel are fixed at construction, while ReadAddons merges names into the addon list and then
 * checks the whole list, including names already there.
 */
#include "missions/mission_with_params.h"

#include <strings.h>

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "exprscript/game_namespace.h"
#include "missions/mission_addons.h"
#include "world/game_globals.h"

MissionWithParams::MissionWithParams() : MissionWithParams(RandomFloat()) {}

// For 0.5 the seed is 8388608 + 3 = 8388611; for a uniform in range it is at least 3, so never
// zero.
MissionWithParams::MissionWithParams(float uniform)
    : randomSeed_(static_cast<int32_t>(std::lround(static_cast<double>(uniform) * 16777216.0)) + 3),
      intel_(ArcadeIntel::FromWorld(TheGameGlobals().worldName.CStr())) {}

bool MissionWithParams::ReadAddons(const char* path, const AutoArray<RString>&) {
  if (path == nullptr || *path == 0) return true;
  ParamFile parameters;
  // Expressions of the file run in a namespace of their own.
  const Ref<GameDataNamespace> space = new GameDataNamespace(nullptr, "");
  parameters.Parse(path, nullptr, nullptr, space.Get());
  const ParamEntryPtr addons = parameters.FindEntry("addons");
  if (!addons || !addons->IsArray() || addons->GetSize() == 0) return true;
  for (int i = 0; i < addons->GetSize(); ++i) {
    // Counts the merged list and is tested before the duplicate search, so at the limit even a
    // repeated name ends the loop.
    if (addOns_.Size() >= kMaxMissionAddons) {
      LstF("%s: more than %d addons, the rest are refused", path, kMaxMissionAddons);
      break;
    }
    const RString name = addons->GetItem(i).GetValue();
    bool present = false;
    for (int j = 0; j < addOns_.Size() && !present; ++j) {
      // The first spelling is kept: after "Foo", a later "foo" adds nothing.
      present = strcasecmp(addOns_[j].CStr(), name.CStr()) == 0;
    }
    if (!present) addOns_.Add(name);
  }
  return CheckMissionAddons(addOns_);
}
