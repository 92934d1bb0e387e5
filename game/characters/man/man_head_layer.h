#pragma once
// What a character's per-frame upkeep asks of a head layer beyond the
// character's own head state: whether it plays lip-sync frames of its own,
// and one step of the head. Until a layer is installed there is none of
// either.

#include <atomic>
#include <cstdint>


class Man;
struct ManHeadState;

class ManHeadLayer {
 public:
  virtual ~ManHeadLayer() = default;
  // While the lip sync plays frames the random speech visemes stay off.
  virtual bool HasLipSyncFrames(const Man& man) const = 0;
  virtual void Simulate(Man& man, ManHeadState& head, float deltaT, int32_t precision, bool dead) = 0;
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
