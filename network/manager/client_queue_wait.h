#pragma once
// The client's wait in the login queue: once the server has shown it where
// it will enter, the world around that camera is preloaded, then the client
// waits for the queued-player script and hands the new character's choices
// to the server.

#include <cstdint>
#include <optional>

#include "core/math/vector3.h"

class NetworkClient;

// What the wait asks of the game: the landscape's preload, the scene's view
// distance, the mission's script variables, and the effects of the end of
// the wait. The stand-in has no landscape (nothing to preload) and no
// script variables.
class IQueueWaitGame {
 public:
  virtual ~IQueueWaitGame() = default;
  // The scene's current view distance in metres.
  virtual float ViewDistance() const = 0;
  // One preload step around the queue camera; true once it is done.
  virtual bool PreloadAround(const Vector3& position, float distance, const Vector3& direction) = 0;
  // The landscape's preload timer in seconds, and its reset.
  virtual float PreloadSeconds() const = 0;
  virtual void ResetPreloadTimer() = 0;
  // A variable of the mission's namespace: nothing when it is missing or of
  // another kind.
  virtual std::optional<bool> BoolVariable(const char* name) const = 0;
  virtual std::optional<double> NumberVariable(const char* name) const = 0;
  // The screen's tile effect that ends the queue's picture.
  virtual void BroadcastTileEffect() = 0;
  // The sound scene's three volume targets, at once.
  virtual void SetSoundVolumes(float volume) = 0;
  // The statistics' stamps of the end of the wait, when statistics run.
  virtual void StampQueueEnd(uint64_t nowMs) = 0;
};

IQueueWaitGame& NoQueueWaitGame();

// The landscape's preload around the queue camera, which a layer above
// installs; without one there is nothing to preload.
class QueuePreloader {
 public:
  virtual ~QueuePreloader() = default;
  // One step; true once everything around the position is ready.
  virtual bool PreloadAround(const Vector3& position, float distance, const Vector3& direction) = 0;
};
// Installs the preloader (null: none) and returns the previous one.
QueuePreloader* InstallQueuePreloader(QueuePreloader* preloader);
// The installed preloader's step; true without one.
bool QueuePreloadAround(const Vector3& position, float distance, const Vector3& direction);

// The new character's choices the queued-player script leaves behind.
struct QueuedCharacterChoices {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t shoe = 0;
  int32_t characterType = 0;
};

// The states of the wait.
namespace queue_wait {
inline constexpr int32_t kIdle = 0;
inline constexpr int32_t kPreloading = 1;
inline constexpr int32_t kWaitingForScript = 2;
}  // namespace queue_wait

class ClientQueueWait {
 public:
  // The program's view-distance limit and the least distance preloaded.
  static constexpr float kViewDistanceLimit = 900.0f;
  static constexpr float kLeastPreloadDistance = 200.0f;
  static constexpr float kPreloadShare = 0.66f;
  static constexpr float kPreloadTimeoutSeconds = 15.0f;

  explicit ClientQueueWait(NetworkClient& client) : client_(client) {}

  void SetGame(IQueueWaitGame* game) { game_ = game != nullptr ? game : &NoQueueWaitGame(); }

  // The login-queue work of the client's frame: the end of the
  // queued-player script is reported once (`LoginQueueWaitDone`), then the
  // wait takes its step.
  void StepFrame();
  // Reports the end of the queued-player script when the client was told
  // to wait for it and the script no longer runs.
  void ReportQueuedScriptEnd();
  // One frame of the wait; nothing while the client is not waiting.
  void Step();
  // True while the queued-player script still runs (the choices are then
  // left alone); otherwise the choices, each rounded to the nearest whole
  // number.
  bool ReadQueuedCharacterChoices(QueuedCharacterChoices& choices) const;
  void SendLoginQueuePreloadCamDone();

 private:
  void StepPreload();
  bool QueuedScriptRunning() const;

  NetworkClient& client_;
  IQueueWaitGame* game_ = &NoQueueWaitGame();
};
