// A character's storage record as the storage back end hands it over: bit
// 0 of the first byte says whether the record starts with its header, bit
// 1 whether a layer reads the item records (it reads values from each part
// as far as they go, and an item under "HND" goes into the hands; it
// refuses a block of odd length and an item without a name); the rest is
// read by one person. Whatever arrives, the reads stay inside the bytes
// and the person keeps a finite transform; a record it takes without that
// layer, it writes back as one a second person takes and writes back the
// same; with the layer, what the layer refused is written back as a record
// a second person takes with as many child records.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/character_items.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "fuzz/support/fuzz_entry.h"

namespace person_storage_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

class ReadingItemRecords final : public CharacterItemRecords {
 public:
  bool Present() const override { return true; }
  bool ReadStoredBlock(EntityAI&, ValuePackReader& in) override {
    if (in.Remaining() % 2 != 0) return false;
    while (in.Remaining() > 0 && in.ReadValue().kind != ValuePackValue::kNone) {
    }
    return true;
  }
  bool ReadItem(EntityAI&, Person& character, ValuePackReader& in, QuickBarPairs& quickBar) override {
    int32_t length = 0;
    if (!in.ReadRawInt32(length)) return false;
    const std::string name = in.ReadString();
    const int32_t index = in.ReadInt();
    const std::string slot = in.ReadString();
    const Ref<EntityAI> item(new EntityAI(nullptr, nullptr, CreationRecord{}));
    if (slot == kHandsSlot) character.SetItemInHands(item.Get());
    quickBar.emplace_back(index, item);
    return !name.empty();
  }
};

bool Setup() {
  SetLogsSilenced(true);
  return true;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(person_storage_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kMaxInput) return 0;
  const bool withHeader = (data[0] & 1) != 0;
  static ReadingItemRecords reading;
  InstallCharacterItemRecords((data[0] & 2) != 0 ? &reading : nullptr);
  ValuePackReader in(data + 1, size - 1);
  const Ref<Person> person(new Person(nullptr, nullptr, CreationRecord{}));
  CharacterRecordHeader header;
  if (withHeader && !Person::ReadStorageHeader(in, header)) return 0;
  const bool taken = person->LoadStorage(in, withHeader ? &header : nullptr);
  if (in.Position() > size - 1) __builtin_trap();
  for (const float cell : person->GetVisualState().Transform().orientation.m) {
    if (!std::isfinite(cell)) __builtin_trap();
  }
  const bool layerRead = CurrentCharacterItemRecords().Present();
  person->DropHandsLinks();
  if (taken && layerRead) {
    // The layer writes no items of its own: the save holds what it refused.
    ValuePackWriter kept;
    person->WriteStorage(kept);
    InstallCharacterItemRecords(nullptr);
    const Ref<Person> again(new Person(nullptr, nullptr, CreationRecord{}));
    ValuePackReader written(kept.Data(), kept.Size());
    if (!again->LoadStorage(written, nullptr) || written.Remaining() != 0) __builtin_trap();
    if (again->StoredChildCount() != person->StoredChildCount()) __builtin_trap();
    return 0;
  }
  InstallCharacterItemRecords(nullptr);
  if (!taken) return 0;
  ValuePackWriter first;
  person->WriteStorage(first);
  const Ref<Person> again(new Person(nullptr, nullptr, CreationRecord{}));
  ValuePackReader written(first.Data(), first.Size());
  if (!again->LoadStorage(written, nullptr) || written.Remaining() != 0) __builtin_trap();
  ValuePackWriter second;
  again->WriteStorage(second);
  if (second.Size() != first.Size() || std::memcmp(second.Data(), first.Data(), first.Size()) != 0)
    __builtin_trap();
  return 0;
}

}  // namespace person_storage_fuzz
