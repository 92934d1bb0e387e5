// Bodies of the infected's and animals' messages as a server would send
// them: each chunk is a selector byte (creation 222, update 223, position
// 224) and a two-byte little-endian length, then the body, decoded with
// the registered format. A decoded update is weighed and differenced
// against the last one of its type and completed from it again; whatever
// decodes encodes and decodes again.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"

namespace light_ai_messages_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

struct Fixture {
  Fixture() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    RegisterLightAIMessageFormats();
    SetLogsSilenced(true);
  }
};

void Reencode(int32_t type, NetworkMessage& record) {
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, record, *GetRegisteredFormat(type))) return;
  Require(fuzz_support::DecodeRegistered(type, writer.Data(), static_cast<size_t>(writer.Size())).Get() != nullptr);
}

}  // namespace
}  // namespace light_ai_messages_fuzz

extern "C" int VORN_FUZZ_ENTRY(light_ai_messages_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace light_ai_messages_fuzz;
  static const Fixture fixture;
  constexpr int32_t kTypes[] = {NetworkMessageCreateLightAI::kType, NetworkMessageUpdateLightAI::kType,
                                NetworkMessageUpdatePositionLightAI::kType};
  NetworkMessageRef last[3];
  size_t at = 0;
  int chunks = 0;
  while (at + 3 <= size && chunks++ < 64) {
    const size_t which = data[at] % 3;
    const size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    const int32_t type = kTypes[which];
    NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data + at, body);
    at += body;
    if (!record) continue;
    if (type == NetworkMessageCreateLightAI::kType) {
      Require(static_cast<NetworkMessageCreateLightAI&>(*record).animSystem.Size() >= 0);
    }
    Reencode(type, *record);
    if (last[which]) {
      record->CalculateError(*last[which]);
      const NetworkMessageRef copy = record->Clone();
      if (copy) {
        NetworkDiffMask mask;
        copy->CalculateDiff(*last[which], mask);
        Require(copy->ApplyDiff(last[which].Get(), mask) != NetworkApplyDiffResult::MissingBase);
      }
    }
    last[which] = record;
  }
  return 0;
}
