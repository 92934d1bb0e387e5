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
