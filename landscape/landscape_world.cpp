#include "landscape/landscape_world.h"

#include <atomic>

#include "core/diagnostics.h"

namespace {

LandscapeWorld* installedWorld = nullptr;

class AbsentWorld final : public LandscapeWorld {
 public:
  bool Exists() const override {
    if (!reported_.exchange(true)) LstF("Landscape: no World is installed; the terrain detail keeps its bias");
    return false;
  }

 private:
  mutable std::atomic<bool> reported_{false};
};

}  // namespace

const LandscapeWorld& TheLandscapeWorld() {
  static const AbsentWorld absent;
  if (installedWorld != nullptr) return *installedWorld;
  return absent;
}

LandscapeWorld* InstallLandscapeWorld(LandscapeWorld* world) {
  LandscapeWorld* const previous = installedWorld;
  installedWorld = world;
  return previous;
}
