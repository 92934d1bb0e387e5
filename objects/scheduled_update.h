#pragma once
// When a live entity that objects are attached to wants its next update,
// and the two weights its scheduler orders updates by. An attached object
// whose state changed (a wreck coming to rest) asks for an update soon.

#include "core/time.h"

class ScheduledUpdate {
 public:
  // Told when an update is asked for at once.
  class Owner {
   public:
    virtual void UpdateSoon() = 0;

   protected:
    ~Owner() = default;
  };

  ScheduledUpdate(Owner& owner, Time nextUpdate) : owner_(owner), nextUpdate_(nextUpdate) {}

  Time NextUpdate() const { return nextUpdate_; }
  float FirstWeight() const { return firstWeight_; }
  float SecondWeight() const { return secondWeight_; }
  void SetWeights(float first, float second) {
    firstWeight_ = first;
    secondWeight_ = second;
  }
  // A next update more than 30 s after `now` moves to 30 s after it; then
  // the owner is told.
  void RequestSoon(Time now);

 private:
  static constexpr float kSoonSeconds = 30.0f;

  Owner& owner_;
  Time nextUpdate_;
  float firstWeight_ = 0.0f;
  float secondWeight_ = 0.0f;
};
