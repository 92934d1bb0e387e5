// Arbitrary bytes read through the in-memory serializer into variables of a
// fixed set of declared types. Reading must fail or succeed cleanly, never
// hang on a forged count and never nest without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/src/script/script_value_read_fixture.h"
#include "fuzz/support/fuzz_entry.h"
#include "tests/src/script/vm/memory_serializer.h"

namespace serializer_read_fuzz {

using namespace zrn;

extern "C" int VORN_FUZZ_ENTRY(serializer_read_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  static fuzz_support::ScriptValueReadFixture fixture(false);
  test::MemorySerializer reader;
  reader.Load(std::vector<uint8_t>(data, data + size));
  for (Variable* variable : fixture.variables) {
    reader.ReadValue(&variable->value, *variable);
  }
  fixture.Reset();
  return 0;
}

}  // namespace serializer_read_fuzz
