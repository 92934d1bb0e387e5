/*
 * Holds the process-wide sound system pointer and single-voice option in atomics, and supplies
 * null-returning defaults for factories a back end need not override.
 */
#include "sound/definitions/abstract_sound_system.h"

#include <atomic>

namespace {

std::atomic<AbstractSoundSystem*> gSoundSystem{nullptr};
std::atomic<bool> gSingleVoice{false};

}  // namespace

// With flags 1, SetFlag(3, true) returns true and leaves 3, though only one of the two bits was
// set before.
bool AbstractSoundSystem::SetFlag(uint8_t mask, bool on) {
  const bool wasSet = TestFlag(mask);
  flags_ = on ? static_cast<uint8_t>(flags_ | mask) : static_cast<uint8_t>(flags_ & ~mask);
  return wasSet;
}

AbstractSubmix* AbstractSoundSystem::CreateSubmix(int32_t, int32_t) {
  return nullptr;
}
AbstractDecoderWave* AbstractSoundSystem::CreateDecoderWave() {
  return nullptr;
}
AbstractWave* AbstractSoundSystem::CreateWave(Sound::SoundObject*, Sound::SoundParams*) {
  return nullptr;
}

AbstractSoundSystem* GetSoundSystem() {
  return gSoundSystem.load(std::memory_order_acquire);
}
void SetSoundSystem(AbstractSoundSystem* system) {
  // Pairs with the acquire load, so a thread that sees the pointer also sees the writes made
  // before it was published.
  gSoundSystem.store(system, std::memory_order_release);
}

bool SingleVoiceOption() {
  return gSingleVoice.load(std::memory_order_relaxed);
}
void SetSingleVoiceOption(bool on) {
  gSingleVoice.store(on, std::memory_order_relaxed);
}
