#pragma once
// The login queue's preload of the world around the queue camera, answered
// by the Landscape where one exists.

#include <functional>

#include "network/manager/client_queue_wait.h"

class Landscape;

class LandscapeQueuePreloader final : public QueuePreloader {
 public:
  // The budget of one step and how long a request lasts.
  static constexpr float kBudgetSeconds = 0.008f;
  static constexpr float kLifetimeSeconds = 15.0f;

  // The landscape to ask, looked up at every step (null: nothing to
  // preload).
  explicit LandscapeQueuePreloader(std::function<Landscape*()> landscape) : landscape_(std::move(landscape)) {}
  bool PreloadAround(const Vector3& position, float distance, const Vector3& direction) override;

 private:
  std::function<Landscape*()> landscape_;
};
