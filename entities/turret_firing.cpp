/*
 * Holds an atomic pointer to the installed answer; while it is null, callers get a static neutral
 * object whose AddShot does nothing, and the installed object stays owned by its installer.
 */
#include "entities/turret_firing.h"

#include <atomic>

namespace turret_firing {
namespace {

TurretFiring neutral;
std::atomic<TurretFiring*> installed{nullptr};

}  // namespace
}  // namespace turret_firing

TurretFiring& CurrentTurretFiring() {
  TurretFiring* const firing = turret_firing::installed.load();
  return firing != nullptr ? *firing : turret_firing::neutral;
}

void InstallTurretFiring(TurretFiring* firing) { turret_firing::installed.store(firing); }
