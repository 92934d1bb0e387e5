// Reads arbitrary bytes as a transferred script value, as a client (which
// loads archived values of the game's types) and as a server (which never
// does), with object ids resolved by the world's links for the process
// itself or for a remote sender. A read must never go past the bytes, must advance by what it
// consumed, and must leave the value as it was when it fails; what reads
// back must encode again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/value_transfer.h"
#include "bindings/commands/handlers/world_object_links.h"
#include "bindings/commands/values/game_types.h"
#include "exprscript/game_state.h"
#include "fuzz/support/fuzz_entry.h"

namespace value_transfer_decode_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Setup {
  Setup() {
    GameState& state = GlobalGameState();
    for (int i = 0; i < kGameTypeCount; ++i) state.NewType(GameTypeInfoAt(i));
    InstallValueTransfer();
    InstallWorldGameObjectLinks();
  }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(value_transfer_decode_fuzz, TestOneInput)(const uint8_t* data,
                                                                         size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  SetLogsSilenced(true);
  static const Setup setup;
  const bool onServer = (data[0] & 1) != 0;
  ScriptValueSender sender;
  sender.player = 3;
  sender.remote = (data[0] & 2) != 0;
  void* const context = (data[0] & 4) != 0 ? &sender : nullptr;
  // The bytes are copied so that a read past them is caught.
  const std::vector<uint8_t> bytes(data + 1, data + size);
  GameValue value(42.0f);
  const uint8_t* position = bytes.data();
  size_t remaining = bytes.size();
  const bool read = DeserializeGameValueForTransfer(value, position, remaining, context, onServer);
  Check(position + remaining == bytes.data() + bytes.size());
  if (!read) {
    Check(position == bytes.data());
    Check(value.GetType() == GameScalar && value.GetScalar() == 42.0f);
    return 0;
  }
  std::vector<uint8_t> again;
  SerializeGameValueForTransfer(value, again);
  GlobalGameState().SetError(EvalOK, SourceDocPos());
  return 0;
}

}  // namespace value_transfer_decode_fuzz
