/*
 * Tears the voice set down, emptying the slots first because they point at voices that submixes
 * and mastering own; gains and details stay.
 */
#include "sound/system/output_voice_set.h"

namespace Sound {

namespace {

void DestroyVoice(std::unique_ptr<OutputVoice>& voice) {
  if (voice == nullptr) return;
  voice->SetEffectChain({});
  voice->DestroyVoice();
  voice.reset();
}

}  // namespace

void OutputVoiceSet::Destroy() {
  slots.fill(nullptr);
  for (std::unique_ptr<OutputVoice>& submix : submixes) DestroyVoice(submix);
  DestroyVoice(mastering);
  initialised = false;
}

}  // namespace Sound
