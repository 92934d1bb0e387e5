#include "voice/von_callback_loop.h"

#include <system_error>

#include "platform/clock.h"

namespace {

class PerformanceCounterTicks final : public VoNTickSource {
 public:
  uint32_t Now() const override { return static_cast<uint32_t>(platform::PerformanceCounter()); }
  int64_t Frequency() const override { return platform::PerformanceFrequency(); }
};

// Signed distance from `from` to `to` on the wrapping tick scale.
int32_t TicksUntil(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

void PauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  platform::YieldThread();
#endif
}

}  // namespace

const VoNTickSource& PerformanceTicks() {
  static const PerformanceCounterTicks ticks;
  return ticks;
}

VoNCallbackLoop::VoNCallbackLoop(const VoNTickSource& ticks) : ticks_(ticks) {}

VoNCallbackLoop::~VoNCallbackLoop() { Stop(); }

bool VoNCallbackLoop::Start() {
  if (Running()) return true;
  for (auto& slot : slots_) slot.store(nullptr);
  serviced_.store(kNoSlot);
  running_.exchange(1);
  try {
    thread_ = std::make_unique<platform::Thread>(kThreadName, [this] { Run(); }, kStackBytes);
  } catch (const std::system_error&) {
    running_.exchange(0);
    thread_.reset();
    return false;
  }
  return true;
}

void VoNCallbackLoop::Stop() {
  if (running_.exchange(0) == 0) return;
  wakeUp_.Set();
  if (thread_) thread_->Join();
  thread_.reset();
}

uint32_t VoNCallbackLoop::PeriodTicks(int32_t periodMs) const {
  return static_cast<uint32_t>(static_cast<int64_t>(periodMs) * ticks_.Frequency() / 1000);
}

bool VoNCallbackLoop::Add(VoNCallback& record) {
  for (uint32_t i = 0; i < kSlots; ++i) {
    if (slots_[i].load() != nullptr) continue;
    // The due time goes first, so that the loop never sees the record with
    // a stale one; a slot another thread took meanwhile is passed over.
    dueTimes_[i].exchange(ticks_.Now() + PeriodTicks(record.periodMs));
    VoNCallback* expected = nullptr;
    if (!slots_[i].compare_exchange_strong(expected, &record)) continue;
    wakeUp_.Set();
    return true;
  }
  return false;
}

void VoNCallbackLoop::Remove(VoNCallback& record) {
  for (uint32_t i = 0; i < kSlots; ++i) {
    VoNCallback* expected = &record;
    if (!slots_[i].compare_exchange_strong(expected, nullptr)) continue;
    // The loop marks the slot it services before reading it: once the slot
    // is clear and no longer marked, the record is out of its hands.
    while (serviced_.load() == i) PauseProcessor();
    return;
  }
}

bool VoNCallbackLoop::Holds(const VoNCallback& record) const {
  for (const auto& slot : slots_) {
    if (slot.load() == &record) return true;
  }
  return false;
}

void VoNCallbackLoop::Run() {
  while (Running()) {
    const uint32_t now = ticks_.Now();
    uint32_t earliest = now + 0x7FFFFFFFu;
    uint32_t active = 0;
    for (uint32_t i = 0; i < kSlots; ++i) {
      serviced_.store(i);
      VoNCallback* const record = slots_[i].load();
      if (record == nullptr) continue;
      ++active;
      uint32_t due = dueTimes_[i].load();
      if (TicksUntil(due, now) >= 0) {
        if (record->callback) record->callback(due);
        // From the start of this pass, so that late calls do not pile up.
        due = now + PeriodTicks(record->periodMs);
        dueTimes_[i].exchange(due);
      }
      if (TicksUntil(earliest, due) < 0) earliest = due;
    }
    serviced_.store(kNoSlot);
    if (!Running()) break;
    if (active == 0) {
      wakeUp_.Wait();
      continue;
    }
    const int32_t left = TicksUntil(ticks_.Now(), earliest);
    const uint32_t waitMs =
        left > 0 ? static_cast<uint32_t>(static_cast<int64_t>(left) * 1000 / ticks_.Frequency()) : 0;
    wakeUp_.Wait(waitMs);
  }
}
