/*
 * Passes the creation of a character to the installed factory, or returns null and logs the
 * absence once.
 */
#include "game/characters/man/character_factory.h"

#include <atomic>

#include "core/diagnostics.h"

namespace character_factory {
namespace {

std::atomic<CharacterFactory*> gInstalled{nullptr};
std::atomic<bool> gAbsenceReported{false};

}  // namespace
}  // namespace character_factory

Object* CreateCharacterObject(ManType& type, bool flag, const CreationRecord& record) {
  // Loaded once into a local, so an install on another thread cannot change the pointer between
  // the test and the call.
  CharacterFactory* const factory = character_factory::gInstalled.load(std::memory_order_acquire);
  if (factory != nullptr) return factory->CreateCharacter(type, flag, record);
  if (!character_factory::gAbsenceReported.exchange(true)) {
    LstF("ManType::CreateObject: nothing behind this step yet");
  }
  return nullptr;
}

CharacterFactory* InstallCharacterFactory(CharacterFactory* factory) {
  return character_factory::gInstalled.exchange(factory, std::memory_order_acq_rel);
}
