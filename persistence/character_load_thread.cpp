/*
 * Loads one character on its own thread, after waiting for pending saves.
 */
#include "persistence/character_load_thread.h"

namespace {

constexpr uint32_t kLoadThreadStackBytes = 64 * 1024;

}  // namespace

CharacterLoadThread::~CharacterLoadThread() {
  // Set before the wake-up, so that a woken waiter finds the flag.
  cancelled_.store(true, std::memory_order_release);
  if (saves_ != nullptr) saves_->WakeWaiters();
  Join();
}

bool CharacterLoadThread::Start() {
  return Create(-1, "DBGetCharacter", kLoadThreadStackBytes, 0);
}

void CharacterLoadThread::Run() {
  if (saves_ != nullptr) saves_->WaitForIdle(&cancelled_);
  if (cancelled_.load(std::memory_order_acquire)) return;
  answer_ = store_.Load(uid_);
  // The release store publishes answer_ to a thread that sees Done return true.
  done_.store(true, std::memory_order_release);
}
