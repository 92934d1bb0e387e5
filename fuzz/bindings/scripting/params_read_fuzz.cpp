// Arbitrary bytes as a script call's parameters, read through the stream
// read context into variables of a fixed set of declared types, a world
// object reference among them. Reading must fail or succeed cleanly, never
// allocate for a forged length or count and never nest without bound.
#include <cstddef>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "fuzz/src/script/script_value_read_fixture.h"
#include "fuzz/support/fuzz_entry.h"
#include "bindings/scripting/serialization_contexts.h"

namespace params_read_fuzz {

using namespace zrn;

extern "C" int VORN_FUZZ_ENTRY(params_read_fuzz, TestOneInput)(const uint8_t* data,
                                                               size_t size) {
  static zrn::fuzz_support::ScriptValueReadFixture fixture(true);
  QIStrStream in(data, static_cast<int32_t>(size));
  game::ParamsReadContextQStream reader(
      nullptr, in, [](const NetworkId&) -> NetworkObject* { return nullptr; });
  for (Variable* variable : fixture.variables) {
    reader.ReadValue(&variable->value, *variable);
  }
  fixture.Reset();
  return 0;
}

}  // namespace params_read_fuzz
