#pragma once
// A character's face as it moves: the grimace it shows and the one it
// blends to, blinking, the random visemes of speech and the lip sync of a
// recorded sentence. Stepped in the character's precise simulation steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "banks/fileserver/future_value.h"
#include "core/ref_count.h"
#include "game/characters/heads/lip_sync.h"

class HeadState {
 public:
  // Seconds a grimace change takes: the blend grows by 2 a second.
  static constexpr float kGrimaceBlendRate = 2.0f;
  // A blink closes and opens the eyes in 1/6 s.
  static constexpr float kBlinkRate = 6.0f;
  static constexpr float kMinBlinkPause = 1.0f;
  static constexpr float kBlinkPauseRange = 5.0f;
  // A random viseme shows for 40 to 80 ms.
  static constexpr float kVisemeSeconds = 0.04f;
  static constexpr float kGrimacePhaseRate = 0.1f;

  // Uniform numbers in [0, 1) the head draws its blinks and visemes from;
  // the process's generator unless a test gives its own.
  using Draw = std::function<float()>;
  HeadState();
  explicit HeadState(Draw draw);
  ~HeadState();
  HeadState(HeadState&&) noexcept;
  HeadState& operator=(HeadState&&) noexcept;

  void Simulate(float deltaT, int32_t precision, bool dead);
  void SetSpeaking(bool on);
  void SetWantedGrimace(int32_t grimace) { wantedGrimace_ = grimace; }
  void SetDefaultGrimace(int32_t grimace) { defaultGrimace_ = grimace; }
  // At or above 0 the eyelids stay at that closure; below, they blink.
  void SetEyelidOverride(float closure) { eyelidOverride_ = closure; }

  // A voice sound starts: its lip sync replaces the playing one; a missing
  // file leaves none.
  void AttachLipSync(const char* soundFile, float speed, LipFileSource& files);
  // Before the sound starts: false while the lip file is still being looked
  // for or loaded, so the sound code asks again in a later frame.
  bool IsLipSyncReady(const char* soundFile, LipFileSource& files);
  // The viseme pair and the blend between them: the lip sync's while it
  // plays frames, the random visemes while speaking without, else 0.
  float GetVisemeBlend(int32_t& a, int32_t& b) const;

  int32_t CurrentGrimace() const { return currentGrimace_; }
  int32_t TargetGrimace() const { return targetGrimace_; }
  int32_t DefaultGrimace() const { return defaultGrimace_; }
  int32_t WantedGrimace() const { return wantedGrimace_; }
  float GrimaceBlend() const { return grimaceBlend_; }
  float GrimacePhase() const { return grimacePhase_; }
  float BlinkProgress() const { return blinkProgress_; }
  float BlinkTimer() const { return blinkTimer_; }
  // How closed the eyelids are, 0 open to 1 shut.
  float BlinkClosure() const;
  bool Speaking() const { return speaking_; }
  int32_t VisemePrevious() const { return visemePrev_; }
  int32_t VisemeCurrent() const { return visemeCur_; }
  float VisemeTimeLeft() const { return visemeTimeLeft_; }
  const LipSyncInfo* LipSync() const { return lipSync_.get(); }
  bool HasLipSyncFrames() const { return lipSync_ != nullptr && !lipSync_->Frames().empty(); }

 private:
  void ChooseRandomViseme();
  // What is known of the lip file without waiting: in a bank, or the
  // finished check of the path last asked for.
  LipFileState KnownLipFileState(const std::string& path, LipFileSource& files) const;

  Draw draw_;
  int32_t currentGrimace_ = -1;
  int32_t targetGrimace_ = -1;
  int32_t defaultGrimace_ = -1;
  int32_t wantedGrimace_ = -1;
  float grimaceBlend_ = 1.0f;
  float grimacePhase_ = 0.0f;
  float blinkProgress_ = 2.0f;
  float eyelidOverride_ = -1.0f;
  float blinkTimer_ = 0.0f;
  std::unique_ptr<LipSyncInfo> lipSync_;
  // The lip path last looked for and its existence check.
  std::string lipSyncLoadPath_;
  Ref<FutureValue<uint32_t>> lipSyncLoad_;
  bool speaking_ = false;
  int32_t visemePrev_ = 0;
  int32_t visemeCur_ = 0;
  float visemeTimeLeft_ = 0.0f;
  float visemeRate_ = 0.0f;
};
