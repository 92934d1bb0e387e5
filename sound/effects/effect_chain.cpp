/*
 * Sends a voice its effects in two ways, kept apart by changed_: ApplyTo hands over the whole
 * chain after an add or removal and numbers the effects, and ApplyChanges later sends single
 * parameter blocks and enable states by those numbers. Edits in between only set marks on the
 * effects. The submix's stereo effect is a client of the chain and finds its effect again by
 * position and pointer.
 */
#include "sound/effects/effect_chain.h"

#include <algorithm>
#include <cstring>

#include "sound/system/output_device.h"

namespace Sound {

void CustomEffectNoPars::Init() {
  processor_ = CreateProcessor();
}

void CustomEffectNoPars::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  enableChanged_ = true;
}

int32_t EffectChain::Add(CustomEffectNoPars* effect) {
  if (effect == nullptr) return -1;
  effects_.emplace_back(effect);
  changed_ = true;
  return static_cast<int32_t>(effects_.size()) - 1;
}

int32_t EffectChain::AddEnabled(CustomEffectNoPars* effect, bool enabled) {
  const int32_t index = Add(effect);
  if (index < 0) return index;
  // Init comes before the effect can reach the voice, since ApplyTo puts the processor in the
  // descriptor. A new effect starts disabled, so passing false leaves no enable mark.
  effect->Init();
  effect->SetEnabled(enabled);
  return index;
}

CustomEffectNoPars* EffectChain::Get(int32_t index) const {
  if (index < 0 || index >= Size()) return nullptr;
  return effects_[static_cast<size_t>(index)].Get();
}

void EffectChain::Remove(CustomEffectNoPars* effect) {
  std::erase_if(effects_,
                [effect](const Ref<CustomEffectNoPars>& held) { return held.Get() == effect; });
  changed_ = true;
}

void EffectChain::Clear() {
  effects_.clear();
  changed_ = true;
}

void EffectChain::ApplyTo(OutputVoice* voice, uint32_t outputChannels) {
  if (voice == nullptr || !changed_ || effects_.empty()) return;
  std::vector<EffectDescriptor> descriptors;
  descriptors.reserve(effects_.size());
  for (size_t i = 0; i < effects_.size(); ++i) {
    CustomEffectNoPars& effect = *effects_[i];
    descriptors.push_back({effect.Processor(), effect.IsEnabled(), outputChannels});
    effect.SetIndex(static_cast<int32_t>(i));
  }
  voice->SetEffectChain(descriptors);
  changed_ = false;
  applied_ = true;
}

void EffectChain::ApplyChanges(OutputVoice* voice, uint32_t operationSet) {
  if (voice == nullptr || changed_ || !applied_) return;
  for (const Ref<CustomEffectNoPars>& held : effects_) {
    CustomEffectNoPars& effect = *held;
    const bool usable = effect.Index() != -1 && effect.Processor() != nullptr;
    // An index of -1 wraps to a huge number here, but usable keeps it from the voice.
    const uint32_t index = static_cast<uint32_t>(effect.Index());
    if (effect.TakeParametersChanged() && usable)
      voice->SetEffectParameters(index, effect.GetParameters(), effect.GetParametersSize(),
                                 operationSet);
    if (effect.TakeEnableChanged() && usable) {
      if (effect.IsEnabled())
        voice->EnableEffect(index, operationSet);
      else
        voice->DisableEffect(index, operationSet);
    }
  }
}

Stereo3D* Stereo3DEffect::Current() const {
  // A removal further forward shifts the chain, so the pointer check keeps index_ from answering
  // with another effect.
  return !effect_.IsNull() && chain_->Get(index_) == effect_.Get() ? effect_.Get() : nullptr;
}

void Stereo3DEffect::Create() {
  if (index_ != -1) return;
  effect_ = new Stereo3D();
  index_ = chain_->AddEnabled(effect_.Get(), true);
}

void Stereo3DEffect::Enable(bool on) {
  if (Stereo3D* effect = Current()) effect->SetEnabled(on);
}

void Stereo3DEffect::SetParameters(const float* values, int32_t count) {
  Stereo3D* const effect = Current();
  if (effect == nullptr || values == nullptr) return;
  // Ten floats fill the 40 bytes of the parameter block, so the clamp keeps the copy inside it; a
  // count of 3 replaces p alone and a negative one copies nothing.
  const size_t bytes = sizeof(float) * static_cast<size_t>(std::clamp(count, 0, 10));
  std::memcpy(static_cast<void*>(&effect->Parameters()), values, bytes);
  effect->MarkParametersChanged();
}

void Stereo3DEffect::Remove() {
  // The chain is asked first because Current needs both effect_ and index_; the -1 afterwards lets
  // Create make a new effect.
  if (Stereo3D* effect = Current()) chain_->Remove(effect);
  effect_ = nullptr;
  index_ = -1;
}

}  // namespace Sound
