#include "landscape/landscape_world.h"

#include <atomic>

#include "core/diagnostics.h"

namespace landscape_world {

LandscapeWorld* installedWorld = nullptr;

class AbsentWorld final : public LandscapeWorld {
 public:
  bool Exists() const override {
    // The exchange returns the old value, so of several threads asking at once just one writes the
    // line.
    if (!reported_.exchange(true)) LstF("Landscape: no World is installed; the terrain detail keeps its bias");
    return false;
  }

 private:
  mutable std::atomic<bool> reported_{false};
};

}  // namespace landscape_world


const LandscapeWorld& TheLandscapeWorld() {
  static const landscape_world::AbsentWorld absent;
  if (landscape_world::installedWorld != nullptr) return *landscape_world::installedWorld;
  return absent;
}

LandscapeWorld* InstallLandscapeWorld(LandscapeWorld* world) {
  LandscapeWorld* const previous = landscape_world::installedWorld;
  landscape_world::installedWorld = world;
  return previous;
}
