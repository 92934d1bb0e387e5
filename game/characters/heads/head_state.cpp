// A character's face over time: grimace blending, blinks, speech visemes
// and the lip sync of a sentence.

#include "game/characters/heads/head_state.h"

#include <algorithm>
#include <cmath>

#include "core/random/random_generator.h"

namespace head_state {
namespace {

// A draw that keeps giving the previous viseme is not waited on for ever:
// after this many tries the next viseme is taken.
constexpr int32_t kVisemeDrawTries = 16;
constexpr int32_t kLastViseme = LipSyncInfo::kVisemeCount - 1;

float ProcessDraw() { return RandomFloat(); }

}  // namespace
}  // namespace head_state

HeadState::HeadState() : HeadState(head_state::ProcessDraw) {}
HeadState::HeadState(Draw draw) : draw_(std::move(draw)) {}
HeadState::~HeadState() = default;
HeadState::HeadState(HeadState&&) noexcept = default;
HeadState& HeadState::operator=(HeadState&&) noexcept = default;

float HeadState::BlinkClosure() const {
  const float p = eyelidOverride_ >= 0.0f ? eyelidOverride_ : blinkProgress_;
  // Between blinks the progress rests at 2, past the blink's 0 to 1: the
  // eyes are open there, not closed by minus two.
  const float closure = 2.0f * p <= 1.0f ? 2.0f * p : 2.0f - 2.0f * p;
  return std::clamp(closure, 0.0f, 1.0f);
}

void HeadState::Simulate(float deltaT, int32_t /*precision*/, bool dead) {
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  const float phase = grimacePhase_ + kGrimacePhaseRate * deltaT;
  grimacePhase_ = phase - std::floor(phase);

  if (!dead) {
    blinkTimer_ -= deltaT;
    if (blinkTimer_ <= 0.0f) {
      blinkProgress_ += kBlinkRate * deltaT;
      if (blinkProgress_ >= 1.0f) {
        blinkProgress_ = 0.0f;
        blinkTimer_ = kMinBlinkPause + kBlinkPauseRange * draw_();
      }
    }
  }

  if (wantedGrimace_ >= 0 && wantedGrimace_ != targetGrimace_) {
    targetGrimace_ = wantedGrimace_;
    grimaceBlend_ = 0.0f;
  } else if (wantedGrimace_ == -1 && targetGrimace_ == currentGrimace_ && defaultGrimace_ != currentGrimace_) {
    targetGrimace_ = defaultGrimace_;
    grimaceBlend_ = 0.0f;
  }
  if (targetGrimace_ != currentGrimace_) {
    // The current grimace switches in the step after the blend reached 1.
    if (grimaceBlend_ >= 1.0f) {
      currentGrimace_ = targetGrimace_;
      grimaceBlend_ = 1.0f;
    } else {
      grimaceBlend_ += kGrimaceBlendRate * deltaT;
    }
  }

  if (speaking_) {
    visemeTimeLeft_ -= deltaT;
    if (visemeTimeLeft_ <= 0.0f) ChooseRandomViseme();
  } else {
    visemePrev_ = 0;
  }

  if (lipSync_ != nullptr && lipSync_->Advance(deltaT)) lipSync_.reset();
}

void HeadState::SetSpeaking(bool on) {
  if (on && !speaking_) {
    visemeCur_ = 0;
    ChooseRandomViseme();
  }
  speaking_ = on;
}

void HeadState::ChooseRandomViseme() {
  visemePrev_ = visemeCur_;
  // 1 to 7: the closed mouth (0) is never drawn while speaking goes on.
  int32_t viseme = visemePrev_;
  for (int32_t tries = 0; tries < head_state::kVisemeDrawTries && viseme == visemePrev_; ++tries) {
    viseme = std::clamp(static_cast<int32_t>(std::rint(draw_() * 7.0f - 0.5f)) + 1, 0, head_state::kLastViseme);
  }
  if (viseme == visemePrev_) viseme = visemePrev_ % head_state::kLastViseme + 1;
  visemeCur_ = viseme;
  float duration = (draw_() + 1.0f) * kVisemeSeconds;
  if (lipSync_ != nullptr) duration *= lipSync_->Speed();
  // A lip sync at speed 0 would stall the visemes; they keep the shortest.
  if (!(duration > 0.0f)) duration = kVisemeSeconds;
  visemeTimeLeft_ = duration;
  visemeRate_ = 1.0f / duration;
}

float HeadState::GetVisemeBlend(int32_t& a, int32_t& b) const {
  if (speaking_ && !HasLipSyncFrames()) {
    a = visemePrev_;
    b = visemeCur_;
    return std::clamp(visemeRate_ * visemeTimeLeft_, 0.0f, 1.0f);
  }
  a = 0;
  b = 0;
  if (lipSync_ != nullptr) {
    const float blend = lipSync_->GetVisemeBlend(a, b);
    if (blend >= 0.0f) return blend;
  }
  a = 0;
  b = 0;
  return 0.0f;
}

LipFileState HeadState::KnownLipFileState(const std::string& path, LipFileSource& files) const {
  if (files.InBank(path)) return LipFileState::kExists;
  if (path == lipSyncLoadPath_ && lipSyncLoad_ != nullptr && lipSyncLoad_->IsReady()) {
    return lipSyncLoad_->GetResult() != 0 ? LipFileState::kExists : LipFileState::kMissing;
  }
  return LipFileState::kUnknown;
}

void HeadState::AttachLipSync(const char* soundFile, float speed, LipFileSource& files) {
  lipSync_ = std::make_unique<LipSyncInfo>();
  const LipFileState known =
      soundFile != nullptr ? KnownLipFileState(LipFilePath(soundFile), files) : LipFileState::kUnknown;
  if (!lipSync_->AttachWave(soundFile, known, speed, files)) lipSync_.reset();
}

bool HeadState::IsLipSyncReady(const char* soundFile, LipFileSource& files) {
  if (soundFile == nullptr) return true;
  const std::string path = LipFilePath(soundFile);
  LipFileState known = LipFileState::kExists;
  if (!files.InBank(path)) {
    if (path != lipSyncLoadPath_ || lipSyncLoad_ == nullptr) {
      lipSyncLoadPath_ = path;
      lipSyncLoad_ = files.RequestExists(path);
    }
    // Polled, never waited on: the frame goes on while the file server
    // looks.
    if (lipSyncLoad_ == nullptr || !lipSyncLoad_->IsReady()) return false;
    known = lipSyncLoad_->GetResult() != 0 ? LipFileState::kExists : LipFileState::kMissing;
  }
  return LipSyncInfo::AttachWaveReady(soundFile, known, files);
}
