#pragma once
// What a character's per-frame upkeep asks of the head layer (the face, its
// grimaces, blinking and lip sync), which binds the head types: whether the
// lip sync plays frames of its own, one step of the head, and the head
// type's grimace for the dead state. Until a layer is installed the head has
// no lip sync, its step does nothing (said once in the report log) and no
// grimace is known.

#include <atomic>
#include <cstdint>

#include "core/strings/rstring.h"

class Man;
struct ManHeadState;

class ManHeadLayer {
 public:
  virtual ~ManHeadLayer() = default;
  // While the lip sync plays frames the random speech visemes stay off.
  virtual bool HasLipSyncFrames(const Man& man) const = 0;
  virtual void Simulate(Man& man, ManHeadState& head, float deltaT, int32_t precision, bool dead) = 0;
  // Empty for a head type without one.
  virtual RString DeadGrimace(const Man& man) const = 0;
};

namespace man_head_layer {
inline std::atomic<ManHeadLayer*> gInstalledHeadLayer{nullptr};
}  // namespace man_head_layer

// The installed layer; null until one is. Every character's upkeep asks
// each frame, so the question costs one load.
inline ManHeadLayer* InstalledManHeadLayer() {
  return man_head_layer::gInstalledHeadLayer.load(std::memory_order_acquire);
}
// Null takes the layer out again; the previous is returned.
ManHeadLayer* InstallManHeadLayer(ManHeadLayer* layer);
