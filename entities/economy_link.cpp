/*
 * Holds the process-wide release hook and counts down a record's lifetime, whose sign carries its
 * state: running above 0, not running at 0, used up below.
 */
#include "entities/economy_link.h"

namespace {

EconomyLinkRelease installedRelease = nullptr;

}  // namespace

EconomyLinkRelease InstallEconomyLinkRelease(EconomyLinkRelease release) {
  const EconomyLinkRelease previous = installedRelease;
  installedRelease = release;
  return previous;
}

void ReleaseEconomyLink(EconomyLink& link) {
  if (installedRelease != nullptr) installedRelease(link);
}

LifetimeDepletion DepleteLifetime(EconomyLink* link, float seconds) {
  if (link == nullptr) return LifetimeDepletion::kNone;
  if (link->lifetime > 0.0f) {
    // With 1.5 left, a step of 2 gives -0.5, which is stored as -1.
    link->lifetime -= seconds;
    if (link->lifetime > 0.0f) return LifetimeDepletion::kNone;
    link->lifetime = -1.0f;
    return LifetimeDepletion::kDepletedNow;
  }
  return link->lifetime < 0.0f ? LifetimeDepletion::kDepletedBefore : LifetimeDepletion::kNone;
}
