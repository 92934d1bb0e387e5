/*
 * Holds the one set of target pointers that the whole program shares, replaced as a unit and never
 * owned or freed here.
 */
#include "input/options/option_targets.h"

namespace {

OptionTargets gOptionTargets;

}  // namespace

const OptionTargets& TheOptionTargets() {
  return gOptionTargets;
}

OptionTargets InstallOptionTargets(const OptionTargets& targets) {
  // Copied before the overwrite, so a caller can reinstall the returned set later.
  const OptionTargets previous = gOptionTargets;
  gOptionTargets = targets;
  return previous;
}

VideoEngineTarget* OptionsEngine() {
  VideoEngineTarget* const engine = gOptionTargets.engine;
  return engine != nullptr && engine->Present() ? engine : nullptr;
}
