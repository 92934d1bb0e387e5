#include "entities/character_items.h"

#include <atomic>

namespace character_items {

CharacterItemRecords standIn;
std::atomic<CharacterItemRecords*> installed{nullptr};

}  // namespace character_items

CharacterItemRecords& CurrentCharacterItemRecords() {
  CharacterItemRecords* const records = character_items::installed.load();
  // Tests and dereferences one loaded copy, so a concurrent install cannot slip between.
  return records != nullptr ? *records : character_items::standIn;
}

void InstallCharacterItemRecords(CharacterItemRecords* records) { character_items::installed.store(records); }
