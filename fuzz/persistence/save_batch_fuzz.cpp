// Feeds arbitrary bytes through the reader of the batches the outbox keeps:
// the file was written by another run and may be damaged. What reads must
// write back to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "persistence/character_batch.h"

namespace save_batch_fuzz {

extern "C" int VORN_FUZZ_ENTRY(save_batch_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  CharacterBatch batch;
  std::string errorText;
  const std::span<const uint8_t> bytes(data, size);
  if (!DecodeStoredCharacterBatch(bytes, batch, errorText)) {
    if (errorText.empty()) __builtin_trap();
    return 0;
  }
  const std::vector<uint8_t> again = EncodeStoredCharacterBatch(batch);
  if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin())) {
    __builtin_trap();
  }
  // The back end's stream of the same records: each kind, each payload, the
  // end kind.
  ValuePackBuffer stream;
  stream.Init(static_cast<int32_t>(batch.StreamBytes()));
  if (!WriteCharacterBatchStream(batch, stream) ||
      static_cast<size_t>(stream.Size()) != batch.StreamBytes()) {
    __builtin_trap();
  }
  return 0;
}

}  // namespace save_batch_fuzz
