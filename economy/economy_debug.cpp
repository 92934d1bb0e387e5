/*
 * The debug tick only reports one notice, shared by all EconomyDebug objects.
 */
#include "economy/economy_debug.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice debugTickNotice("Run the economy's autotests");
}  // namespace

void EconomyDebug::Tick() {
  debugTickNotice.Report();
}
