#pragma once
// A value that another thread delivers later; readers wait for it.

#include "core/ref_count.h"
#include "platform/sync.h"

template <class T>
class FutureValue : public RefCount {
 public:
  FutureValue() = default;
  explicit FutureValue(T value) : value_(value) { ready_.Set(); }

  void SetResult(T value) {
    value_ = value;
    ready_.Set();
  }
  bool IsReady() const { return ready_.IsSet(); }
  // Waits for the value and returns it.
  T GetResult() {
    ready_.Wait();
    return value_;
  }

 private:
  T value_{};
  platform::Event ready_{platform::EventReset::Manual};
};
