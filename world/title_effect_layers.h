#pragma once
// The World's title effect and its layered cut effects, stepped each frame
// and dropped once they have run out.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "world/title_effect.h"

class TitleEffectLayers {
 public:
  // Layers a script may name; any above is refused, so a script cannot
  // grow the array without bound.
  static constexpr int32_t kMaxCutLayer = 63;

  void SetTitleEffect(Ref<TitleEffect> effect) { title_ = std::move(effect); }
  TitleEffect* GetTitleEffect() const { return title_.Get(); }
  // A negative layer does nothing; a layer above the maximum is refused
  // (false); else the array grows to hold it, new layers empty.
  bool SetCutEffect(int32_t layer, Ref<TitleEffect> effect);
  TitleEffect* GetCutEffect(int32_t layer) const;
  size_t CutLayerCount() const { return cuts_.size(); }
  // Layer 0 fades in from black at the default speed.
  void ResetCutEffect(const TitleSettings& settings);
  void TerminateTitleEffect(float fadeOut);
  void TerminateCutEffect(int32_t layer, float fadeOut);
  void ClearCutEffects() { cuts_.clear(); }
  void Clear() {
    title_ = {};
    cuts_.clear();
  }
  // One frame: the title while the simulation runs, the cut layers while
  // the simulation or the interface runs; finished effects are dropped.
  void Simulate(float deltaT, bool simulationEnabled, bool uiEnabled);

 private:
  Ref<TitleEffect> title_;
  std::vector<Ref<TitleEffect>> cuts_;
};
