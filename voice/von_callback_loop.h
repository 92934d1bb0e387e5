#pragma once
// The client's voice timer thread: calls each registered callback every
// period, independently of the game's frame rate. Add and Remove may be
// called from any thread; the slots are exchanged atomically and the loop
// takes no lock. Only a client's voice system owns one; the dedicated
// server never starts it.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sync.h"
#include "platform/thread.h"

// The loop's time: the low 32 bits of a tick counter, compared by the sign
// of their difference so that they may wrap.
class VoNTickSource {
 public:
  virtual ~VoNTickSource() = default;
  virtual uint32_t Now() const = 0;
  // Ticks per second.
  virtual int64_t Frequency() const = 0;
};

// The performance counter of the process.
const VoNTickSource& PerformanceTicks();

// Owned by the object that registers it; the loop only points at it.
struct VoNCallback {
  int32_t periodMs = 0;
  // Called on the loop thread with the due time it was called for.
  std::function<void(uint32_t dueTime)> callback;
};

class VoNCallbackLoop {
 public:
  static constexpr uint32_t kSlots = 64;
  static constexpr const char* kThreadName = "VON callback loop";
  static constexpr size_t kStackBytes = 65536;

  explicit VoNCallbackLoop(const VoNTickSource& ticks = PerformanceTicks());
  ~VoNCallbackLoop();
  VoNCallbackLoop(const VoNCallbackLoop&) = delete;
  VoNCallbackLoop& operator=(const VoNCallbackLoop&) = delete;

  // False (and not running) when the thread cannot be started.
  bool Start();
  // Ends the thread and waits for it; the slots are left as they are.
  void Stop();
  bool Running() const { return running_.load(std::memory_order_acquire) != 0; }

  // Takes the first free slot: the record is first due one period from
  // now. False, and nothing registered, with every slot taken.
  bool Add(VoNCallback& record);
  // When it returns, the loop no longer uses the record, even if it was
  // inside its callback on another thread.
  void Remove(VoNCallback& record);
  bool Holds(const VoNCallback& record) const;

 private:
  static constexpr uint32_t kNoSlot = kSlots;

  void Run();
  uint32_t PeriodTicks(int32_t periodMs) const;

  const VoNTickSource& ticks_;
  platform::Event wakeUp_{platform::EventReset::Auto};
  std::atomic<uint32_t> running_{0};
  std::atomic<uint32_t> serviced_{kNoSlot};
  std::array<std::atomic<VoNCallback*>, kSlots> slots_{};
  std::array<std::atomic<uint32_t>, kSlots> dueTimes_{};
  std::unique_ptr<platform::Thread> thread_;
};
