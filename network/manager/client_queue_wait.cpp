/*
 * Drives a wait of two stages, preloading and then waiting for a script, by one step per frame.
 * StepFrame first reports a finished script, then advances the state that the client object holds.
 * StepPreload moves it from kPreloading to kWaitingForScript on success or timeout, and Step sends
 * the character choices and returns it to kIdle once the script has stopped. Game access goes
 * through IQueueWaitGame, whose default passes preloading on to one globally installed preloader.
 */
#include "network/manager/client_queue_wait.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"

namespace {

constexpr const char* kQueuedScriptRunning = "player_queued_isrunning";

// With this default the script variables are absent, so the script counts as stopped and the
// choices read 0. The timer stays at 0 seconds, so the timeout cannot fire and an installed
// preloader has to report completion itself.
class NoQueueWait final : public IQueueWaitGame {
 public:
  float ViewDistance() const override { return ClientQueueWait::kViewDistanceLimit; }
  bool PreloadAround(const Vector3& position, float distance, const Vector3& direction) override {
    return QueuePreloadAround(position, distance, direction);
  }
  float PreloadSeconds() const override { return 0.0f; }
  void ResetPreloadTimer() override {}
  std::optional<bool> BoolVariable(const char*) const override { return std::nullopt; }
  std::optional<double> NumberVariable(const char*) const override { return std::nullopt; }
  void BroadcastTileEffect() override {
    ReportMissingStep("End the login queue's tile effect on the client");
  }
  void SetSoundVolumes(float) override {
    ReportMissingStep("Raise the sound volumes after the login queue");
  }
  void StampQueueEnd(uint64_t) override {}
};

// Nearest whole number, ties to even; a value no int32 holds is clamped and
// one that is not a number reads 0.
int32_t RoundChoice(double value) {
  // Casting a NaN or an out-of-range value to an integer is undefined, and std::clamp does not
  // turn a NaN into a number, so it is handled first. In the default rounding mode 2.5 gives 2,
  // 3.5 gives 4, and 1e12 is clamped to 2147483647.
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(rounded, kLowest, kHighest));
}

}  // namespace

namespace client_queue_wait {

QueuePreloader* installedPreloader = nullptr;

}  // namespace client_queue_wait

QueuePreloader* InstallQueuePreloader(QueuePreloader* preloader) {
  // The pointer is only borrowed, so the preloader must stay alive while installed. Handing back
  // the previous one lets a caller restore it later.
  QueuePreloader* const previous = client_queue_wait::installedPreloader;
  client_queue_wait::installedPreloader = preloader;
  return previous;
}

bool QueuePreloadAround(const Vector3& position, float distance, const Vector3& direction) {
  QueuePreloader* const preloader = client_queue_wait::installedPreloader;
  return preloader == nullptr || preloader->PreloadAround(position, distance, direction);
}

IQueueWaitGame& NoQueueWaitGame() {
  static NoQueueWait game;
  return game;
}

void ClientQueueWait::StepFrame() {
  // Runs in the idle state too, since this report depends on the client's script flag and not on
  // the wait state.
  ReportQueuedScriptEnd();
  if (client_.QueueWaiting() != queue_wait::kIdle) Step();
}

void ClientQueueWait::ReportQueuedScriptEnd() {
  if (!client_.QueuedScriptStarted() || QueuedScriptRunning()) return;
  // Cleared before the send so that the next frame does not report the same end again.
  client_.ClearQueuedScript();
  LoginQueueWaitDoneMessage done;
  done.dpid = client_.OwnPlayerId();
  client_.SendMsgToServer(&done, network_send_flag::kGuaranteed);
}

bool ClientQueueWait::QueuedScriptRunning() const {
  // A missing variable, or one that is not a bool, counts as a script that is not running, so the
  // wait cannot hang on it.
  return game_->BoolVariable(kQueuedScriptRunning).value_or(false);
}

void ClientQueueWait::Step() {
  switch (client_.QueueWaiting()) {
    case queue_wait::kPreloading:
      StepPreload();
      return;
    case queue_wait::kWaitingForScript:
      if (QueuedScriptRunning()) return;
      game_->BroadcastTileEffect();
      // The choices come from variables the script leaves behind, so they are sent only after it
      // has stopped. Going idle afterwards keeps the next frame from sending them again.
      SendLoginQueuePreloadCamDone();
      client_.SetQueueWaiting(queue_wait::kIdle);
      game_->StampQueueEnd(client_.Clocks().tick ? client_.Clocks().tick() : 0);
      return;
    default:
      return;
  }
}

void ClientQueueWait::StepPreload() {
  // A view distance of 1500 is capped at 900 and gives 594 metres; one of 200 gives 132, which is
  // raised to 200.
  const float distance = std::max(
      kPreloadShare * std::min(game_->ViewDistance(), kViewDistanceLimit), kLeastPreloadDistance);
  if (game_->PreloadAround(client_.QueueCameraPosition(), distance,
                           client_.QueueCameraDirection())) {
    LstF("Client preload and waiting finished");
    game_->ResetPreloadTimer();
  } else if (const float seconds = game_->PreloadSeconds(); seconds >= kPreloadTimeoutSeconds) {
    LstF("Client preload timeout in %f", static_cast<double>(seconds));
    game_->ResetPreloadTimer();
    LstF("Client preload timeouted");
  } else {
    // Neither finished nor timed out: the state stays kPreloading and the next frame tries again.
    return;
  }
  client_.SetQueueWaiting(queue_wait::kWaitingForScript);
}

bool ClientQueueWait::ReadQueuedCharacterChoices(QueuedCharacterChoices& choices) const {
  if (QueuedScriptRunning()) return true;
  const auto read = [this](const char* name) {
    return RoundChoice(game_->NumberVariable(name).value_or(0.0));
  };
  choices.top = read("top_n");
  choices.bottom = read("bottom_n");
  choices.shoe = read("shoe_n");
  choices.characterType = read("char_type_n");
  return false;
}

void ClientQueueWait::SendLoginQueuePreloadCamDone() {
  QueuedCharacterChoices choices;
  ReadQueuedCharacterChoices(choices);
  LoginQueuePreloadCamDoneMessage done;
  done.dpid = client_.OwnPlayerId();
  done.topN = choices.top;
  done.bottomN = choices.bottom;
  done.shoeN = choices.shoe;
  done.charTypeN = choices.characterType;
  client_.SendMsgToServer(&done, network_send_flag::kGuaranteed);
  game_->SetSoundVolumes(5.0f);
}
