/*
 * Holds one title effect and a row of cut layers and steps them once a frame. A step checks for
 * termination before it simulates, so an effect that ends during one step is released by the next.
 */
#include "world/title_effect_layers.h"

#include <utility>

bool TitleEffectLayers::SetCutEffect(int32_t layer, Ref<TitleEffect> effect) {
  if (layer < 0) return true;
  if (layer > kMaxCutLayer) return false;
  const size_t index = static_cast<size_t>(layer);
  // Layer 5 on an empty array makes six slots with 0 to 4 null, so a walk over the layers has to
  // test each one.
  if (cuts_.size() <= index) cuts_.resize(index + 1);
  cuts_[index] = std::move(effect);
  return true;
}

TitleEffect* TitleEffectLayers::GetCutEffect(int32_t layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= cuts_.size()) return nullptr;
  return cuts_[static_cast<size_t>(layer)].Get();
}

void TitleEffectLayers::ResetCutEffect(const TitleSettings& settings) {
  // The speed of -1 is not above 0, which selects the default speed.
  Ref<TitleEffectBasic> fade = CreateTitleText(static_cast<int32_t>(TitleType::kBlackIn), RString(), -1.0f, {}, 0.0f,
                                               false, true, settings);
  SetCutEffect(0, Ref<TitleEffect>(fade.Get()));
}

void TitleEffectLayers::TerminateTitleEffect(float fadeOut) {
  if (!title_.IsNull()) title_->Terminate(fadeOut);
}

void TitleEffectLayers::TerminateCutEffect(int32_t layer, float fadeOut) {
  if (TitleEffect* const effect = GetCutEffect(layer)) effect->Terminate(fadeOut);
}

void TitleEffectLayers::Simulate(float deltaT, bool simulationEnabled, bool uiEnabled) {
  if (simulationEnabled && !title_.IsNull()) {
    if (title_->IsTerminated())
      title_ = {};
    else
      title_->Simulate(deltaT);
  }
  if (!simulationEnabled && !uiEnabled) return;
  for (Ref<TitleEffect>& cut : cuts_) {
    if (cut.IsNull()) continue;
    if (cut->IsTerminated())
      cut = {};
    else
      cut->Simulate(deltaT);
  }
}
