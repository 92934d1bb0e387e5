// Arbitrary bytes as a character's item records: bit 0 of the first byte
// picks the name form (else the hash form), bit 1 a person's whole stored
// record through the inventory's item records (else the child records of
// a survivor container). Reads stay inside the bytes; a container's tree
// keeps its items through writing and reading again, and from its second
// writing on writes the same bytes (what could not be read is kept and
// written back unchanged).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/value_pack.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "fuzz/game/inventory/store_record_fuzz_fixture.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/inventory/character_item_records.h"

namespace character_record_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

std::vector<uint8_t> Children(const EntityAI& root, bool nameForm) {
  ValuePackWriter out;
  root.SaveCharacterChildren(out, &root, nameForm);
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

// A tree read from the bytes, written, read and written again: from the
// second writing on the bytes stay the same (the first may still round
// damage and values in [-1, 1] to their stored steps).
void Container(const uint8_t* data, size_t size, bool nameForm) {
  auto& fixture = store_record_fuzz_fixture::TheFixture();
  const Ref<EntityAI> first(fixture.types.New("Survivor"));
  QuickBarPairs quickBar;
  ValuePackReader in(data, size);
  first->LoadCharacterChildren(in, first.Get(), quickBar, nameForm);
  if (in.Position() > size) __builtin_trap();
  std::vector<uint8_t> written = Children(*first, nameForm);
  int32_t items = store_record_fuzz_fixture::CountTree(*first);
  for (int generation = 0; generation < 2; ++generation) {
    const Ref<EntityAI> next(fixture.types.New("Survivor"));
    ValuePackReader again(written.data(), written.size());
    next->LoadCharacterChildren(again, next.Get(), quickBar, nameForm);
    if (again.Remaining() != 0) __builtin_trap();
    if (store_record_fuzz_fixture::CountTree(*next) != items) __builtin_trap();
    std::vector<uint8_t> rewritten = Children(*next, nameForm);
    if (generation == 1 && rewritten != written) __builtin_trap();
    written = std::move(rewritten);
    items = store_record_fuzz_fixture::CountTree(*next);
  }
}

void OnePerson(const uint8_t* data, size_t size, bool nameForm) {
  store_record_fuzz_fixture::TheFixture();
  static InventoryCharacterItemRecords nameRecords(true);
  static InventoryCharacterItemRecords hashRecords(false);
  InstallCharacterItemRecords(nameForm ? &nameRecords : &hashRecords);
  const Ref<Person> person(new Person(nullptr, nullptr, CreationRecord{}));
  ValuePackReader in(data, size);
  if (person->LoadStorage(in, nullptr)) {
    if (in.Position() > size) __builtin_trap();
    ValuePackWriter out;
    person->WriteStorage(out);
    const Ref<Person> second(new Person(nullptr, nullptr, CreationRecord{}));
    ValuePackReader again(out.Data(), out.Size());
    if (!second->LoadStorage(again, nullptr)) __builtin_trap();
    second->DropHandsLinks();
  }
  person->DropHandsLinks();
  InstallCharacterItemRecords(nullptr);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(character_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const bool nameForm = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) {
    OnePerson(data + 1, size - 1, nameForm);
  } else {
    Container(data + 1, size - 1, nameForm);
  }
  return 0;
}

}  // namespace character_record_fuzz
