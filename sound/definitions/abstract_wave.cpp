/*
 * Fires a wave's one-shot callbacks, unloads the waves a holder lets go, and steps waves for the
 * sound scene. Both callback slots are emptied through Fire. The scene functions only combine the
 * wave's virtual methods, so subclasses decide what playing and stopping do.
 */
#include "sound/definitions/abstract_wave.h"

void AbstractWave::SetOnStart(WaveCallback callback, RefCount* context) {
  onStart_.function = callback;
  onStart_.context = context;
}

void AbstractWave::SetOnDone(WaveCallback callback, RefCount* context) {
  onDone_.function = callback;
  onDone_.context = context;
}

void AbstractWave::Fire(AbstractWave* wave, Callback& callback) {
  if (callback.function == nullptr) return;
  // Cleared before the call, so that a callback firing again does nothing.
  const WaveCallback function = callback.function;
  // Keeps the context alive until the call returns, though its slot is already empty and may be
  // filled anew by the function.
  const Ref<RefCount> context = std::move(callback.context);
  callback.function = nullptr;
  callback.context = nullptr;
  function(wave, context.Get());
}

void AbstractWave::FireOnStart() {
  Fire(this, onStart_);
}

void AbstractWave::FireOnDone() {
  Fire(this, onDone_);
}

void WaveRef::Assign(AbstractWave* wave) {
  // Assigning the held wave again must not unload it.
  if (wave == wave_.Get()) return;
  if (!wave_.IsNull()) wave_->Unload();
  wave_ = wave;
}

void WaveRef::Free() {
  if (wave_.IsNull()) return;
  wave_->Unload();
  wave_ = nullptr;
}

bool AbstractWave::OfferToScene(float deltaT, float minLoudness, float& loudness,
                                int32_t& priority) {
  // A waiting wave is not updated.
  if (!IsWaiting() && !Update()) {
    loudness = EstimateLoudness();
    if (loudness >= minLoudness) {
      priority = GetPriority();
      return true;
    }
  }
  Stop();
  Advance(deltaT);
  return false;
}

void AbstractWave::PlayForScene() {
  if (GetMatrixRefresh()) RefreshMatrix();
  Play();
}

void AbstractWave::SilenceForScene(float deltaT) {
  Stop();
  Advance(deltaT);
}
