/*
 * Turns positions, obstruction and block flags into the volume, output matrix and filter of each
 * voice's submix. Setters mostly store values under the sound system's lock; Update then places a
 * moved voice, derives its volume and sends it. Methods ending in Locked expect the caller to hold
 * that lock already. A voice whose submix could not be made keeps its state but sends nothing.
 */
#include "voice/player_voices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/diagnostics.h"

namespace {

constexpr float kVolumeChange = 0.01f;
// The low-pass corner of a voice heard through a wall: 2 sin(pi / 160).
constexpr float kLowPassOn = 0.0392681f;

float ObstructedGain(float obstruction, float occlusion) {
  return std::min(1.0f - (1.0f - obstruction) * 0.7f, 1.0f - (1.0f - occlusion) * 0.9f);
}

std::unique_ptr<VoiceSubmix> MakeSubmix(VoiceAudio& audio, VoiceSubmixKind kind, const char* failure) {
  VoiceAudioDevice* const device = audio.Device();
  if (device == nullptr) return nullptr;
  platform::ScopedLock lock(audio.Lock());
  std::unique_ptr<VoiceSubmix> submix = device->CreateSubmix(1, 8000, kind);
  if (!submix) LstF("%s", failure);
  return submix;
}

// Never overshoots: with a step of 0.15 towards 1, 0.2 becomes 0.35 and 0.9 becomes 1.
float MoveTowards(float current, float target, float step) {
  if (target > current) return std::min(target, current + step);
  return std::max(target, current - step);
}

}  // namespace

void PlayerVoice::ApplyVolumeLocked(float volume) {
  if (!submix_) return;
  // The comparison is with the last volume sent, not the last one asked for, so a slow drift adds
  // up until it is sent. After 0.5, a volume of 0.504 is skipped, as 0.004 is below 0.00504.
  if (volumeApplied_ && std::fabs(lastVolume_ - volume) <= volume * kVolumeChange) return;
  submix_->SetVolume(volume);
  lastVolume_ = volume;
  volumeApplied_ = true;
}

void PlayerVoice::ForgetAppliedVolume() {
  platform::ScopedLock lock(audio_.Lock());
  volumeApplied_ = false;
}

PlayerVoice2D::PlayerVoice2D(VoiceAudio& audio) : PlayerVoice(audio) {
  submix_ = MakeSubmix(audio, VoiceSubmixKind::kPlain, "Error creating PlayerVoice2D submix");
}

void PlayerVoice2D::ApplyVolume(uint32_t blockFlags) {
  platform::ScopedLock lock(audio_.Lock());
  ApplyVolumeLocked((blockFlags & von_output::k2D) != 0 ? audio_.VoiceGain() : PlayerVoice3D::kSilentVolume);
}

PlayerVoice3D::PlayerVoice3D(VoiceAudio& audio, const Vector3& position)
    : PlayerVoice3D(audio, position, VoiceSubmixKind::kFiltered) {}

// Both positions are set but the voice does not count as moved, so it stays at kSilentVolume until
// the first Move and the update after it.
PlayerVoice3D::PlayerVoice3D(VoiceAudio& audio, const Vector3& position, VoiceSubmixKind kind)
    : PlayerVoice(audio), position_(position), newPosition_(position) {
  submix_ = MakeSubmix(audio, kind, "Error creating PlayerVoice3D submix");
}

// Only the latest move before an update counts; earlier ones are overwritten.
void PlayerVoice3D::Move(const Vector3& position, const Vector3& velocity) {
  platform::ScopedLock lock(audio_.Lock());
  newPosition_ = position;
  newVelocity_ = velocity;
  moved_ = true;
}

void PlayerVoice3D::SetObstruction(float obstruction, float occlusion, float timeStep) {
  platform::ScopedLock lock(audio_.Lock());
  const auto unchanged = [](float before, float after) {
    return std::fabs(after - before) < std::min(before, after) * 0.01f;
  };
  // Compares the current, perhaps half-moved values with the targets, and returns only when both
  // are within 1 %. A value of 0 on either side never passes the strict test.
  if (unchanged(occlusion_, occlusion) && unchanged(obstruction_, obstruction)) return;
  if (timeStep <= 0.0f) {
    obstruction_ = obstruction;
    occlusion_ = occlusion;
    return;
  }
  // A time step of 0.1 s allows 0.15 per call, so going from 1 to 0.2 takes six calls.
  const float step = kObstructionRate * timeStep;
  obstruction_ = MoveTowards(obstruction_, obstruction, step);
  occlusion_ = MoveTowards(occlusion_, occlusion, step);
}

void PlayerVoice3D::SetLowPass(bool on) {
  platform::ScopedLock lock(audio_.Lock());
  if (on == lowPass_ || !submix_) return;
  lowPass_ = on;
  // Switching off keeps the low-pass type and raises the corner to 1 instead of removing the
  // filter.
  submix_->SetFilter({VoiceFilterType::kLowPass, on ? kLowPassOn : 1.0f, 1.0f});
}

void PlayerVoice3D::SetVoiceParams(float first, float second) {
  platform::ScopedLock lock(audio_.Lock());
  firstParam_ = first;
  secondParam_ = second;
}

void PlayerVoice3D::Calculate3DAudioLocked() {
  VoiceAudioDevice* const device = audio_.Device();
  if (device == nullptr || !submix_) return;
  std::vector<float> coefficients(device->OutputChannels(), 0.0f);
  // The matrix is sent only if the calculation succeeded; a failure of either logs the same text,
  // which MatrixFailure lets a derived voice replace.
  if (!device->Calculate3D(position_, velocity_, coefficients) || !submix_->SetOutputMatrix(coefficients))
    LstF("%s", MatrixFailure());
}

void PlayerVoice3D::UpdateLocked(uint32_t blockFlags) {
  if (moved_) {
    // The new position and velocity must be copied first, as the calculation reads the current
    // ones.
    position_ = newPosition_;
    velocity_ = newVelocity_;
    Calculate3DAudioLocked();
    moved_ = false;
    // 0 means never placed.
    calculatedAt_ = std::max<uint32_t>(audio_.NowMs(), 1);
  }
  // The volume is stored even when the block has no 3D output, so a later ApplyVolume finds a
  // current value. The next line sends volume_, not this product, because a megaphone scales it
  // while storing: 0.65 x gain 0.8 = 0.52, and a factor of 0.5 leaves 0.26.
  StoreVolumeLocked(ObstructedGain(obstruction_, occlusion_) * audio_.VoiceGain());
  ApplyVolumeLocked((blockFlags & von_output::k3D) != 0 && calculatedAt_ != 0 ? volume_ : kSilentVolume);
}

void PlayerVoice3D::Update(uint32_t blockFlags) {
  platform::ScopedLock lock(audio_.Lock());
  UpdateLocked(blockFlags);
}

// Sends the stored volume without recomputing it; changes in obstruction or gain wait for the next
// Update.
void PlayerVoice3D::ApplyVolume(uint32_t blockFlags) {
  platform::ScopedLock lock(audio_.Lock());
  ApplyVolumeLocked((blockFlags & von_output::k3D) != 0 && calculatedAt_ != 0 ? volume_ : kSilentVolume);
}

// The position last placed, not one still pending from Move.
Vector3 PlayerVoice3D::Position() const {
  platform::ScopedLock lock(audio_.Lock());
  return position_;
}

float PlayerVoice3D::Obstruction() const {
  platform::ScopedLock lock(audio_.Lock());
  return obstruction_;
}

float PlayerVoice3D::Occlusion() const {
  platform::ScopedLock lock(audio_.Lock());
  return occlusion_;
}

uint32_t PlayerVoice3D::CalculatedAt() const {
  platform::ScopedLock lock(audio_.Lock());
  return calculatedAt_;
}

float PlayerVoice3D::Volume() const {
  platform::ScopedLock lock(audio_.Lock());
  return volume_;
}

MegaphoneVoice::MegaphoneVoice(VoiceAudio& audio, const Vector3& position)
    : PlayerVoice3D(audio, position) {
  if (submix_) {
    platform::ScopedLock lock(audio_.Lock());
    submix_->SetFilter({VoiceFilterType::kBandPass, 1.0f, 0.5f});
  }
}

void MegaphoneVoice::SetRange(float range) {
  platform::ScopedLock lock(audio_.Lock());
  range_ = range;
}

// Takes effect when the next update stores the volume.
void MegaphoneVoice::SetVolumeFactor(float factor) {
  platform::ScopedLock lock(audio_.Lock());
  volumeFactor_ = factor;
}

float MegaphoneVoice::Range() const {
  platform::ScopedLock lock(audio_.Lock());
  return range_;
}

TransmitterVoice::TransmitterVoice(VoiceAudio& audio, const Vector3& position)
    : PlayerVoice3D(audio, position, VoiceSubmixKind::kTransmitter) {
  if (submix_) {
    platform::ScopedLock lock(audio_.Lock());
    // Both effects start at 1, the value for no signal loss. As effectsSet_ stays false, the first
    // Update replaces it at once with the real loss.
    for (uint32_t effect = 0; effect < 2; ++effect) {
      submix_->SetEffectParameter(effect, 1.0f);
      submix_->EnableEffect(effect);
    }
  }
}

void TransmitterVoice::Update(uint32_t blockFlags) {
  platform::ScopedLock lock(audio_.Lock());
  const uint32_t now = audio_.NowMs();
  // The signed difference survives the wrap of the millisecond clock: with 744 due just after the
  // wrap, a time 16 ms before it gives -760 and is not yet due.
  if (submix_ && (!effectsSet_ || static_cast<int32_t>(now - nextEffectUpdate_) >= 0)) {
    // A loss beyond the range silences the signal into noise; a negative
    // one cannot make it better than clear.
    const float quality = std::clamp(1.0f - SignalLoss(), 0.0f, 1.0f);
    for (uint32_t effect = 0; effect < 2; ++effect) {
      submix_->SetEffectParameter(effect, quality);
      submix_->EnableEffect(effect);
    }
    // Counted from now, so a late update does not cause a burst of catch-up updates.
    nextEffectUpdate_ = now + kEffectPeriodMs;
    effectsSet_ = true;
  }
  UpdateLocked(blockFlags);
}
