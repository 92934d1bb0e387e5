// Any bytes as one saved character record of the profile's list (version
// 2): nothing reads outside the record, and a record read whole is saved,
// read into a second record and saved again as the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "missions/saved_character_record.h"

namespace saved_character_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

bool Setup() {
  SetLogsSilenced(true);
  return true;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(saved_character_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  MenuDataReader in(data, size);
  SavedCharacterRecord record("fuzzed");
  if (!record.Load(in, SavedCharacterRecord::kStreamVersion)) return 0;
  if (in.Position() > size) __builtin_trap();
  std::vector<uint8_t> saved;
  record.Save(saved);
  MenuDataReader again(saved.data(), saved.size());
  SavedCharacterRecord second("again");
  if (!second.Load(again, SavedCharacterRecord::kStreamVersion)) __builtin_trap();
  std::vector<uint8_t> twice;
  second.Save(twice);
  if (twice != saved) __builtin_trap();
  return 0;
}

}  // namespace saved_character_fuzz
