// Feeds arbitrary bytes as the storage back end's answers: the environment,
// status and sync answers, and the initial data both as decompressed bytes
// and through the stored-record LZ4 frame it arrives in (the first byte
// chooses). The answers come from a remote peer: every reader must stay
// within the bytes and keep the records it fills consistent.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/hive_answers.h"
#include "fuzz/support/fuzz_entry.h"
#include "persistence/lz4_frame.h"

namespace backend_answers_fuzz {

namespace {

// One economy for many inputs (making one is slow); made anew now and then
// so that the event types the inputs add stay few.
CentralEconomy& Economy() {
  static int uses = 0;
  if (++uses % 512 == 0) CentralEconomy::Destroy();
  return CentralEconomy::Create();
}

void CheckEvents(DynamicEvents& events) {
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    const DynamicEventType& type = events.Type(i);
    if (type.nominal < 0 || type.minimum < 0 || type.maximum < type.minimum) __builtin_trap();
    for (const DynamicEventChild& child : type.children) {
      if (child.minimum < 0 || child.maximum < child.minimum || child.lootMinimum < 0 ||
          child.lootMaximum < child.lootMinimum)
        __builtin_trap();
    }
  }
}

void ReadInit(const uint8_t* data, size_t size, bool customHost) {
  CentralEconomy& economy = Economy();
  CentralEconomySettings settings;
  (void)ReadInitAnswer(data, size, customHost, economy, settings);
  CheckEvents(economy.Events());
  for (const EconomyCategoryEntry& kind : settings.backend.kinds) {
    if (((kind.flags & EconomyCategoryEntry::kSplitIntoCells) != 0) != (kind.gridCellsPerSide > 1))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(backend_answers_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size == 0 || size > static_cast<size_t>(INT32_MAX)) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  switch (choice % 5) {
    case 0: {
      std::string primary;
      std::string secondary;
      (void)ReadEnvironmentAnswer(data, size, primary, secondary);
      break;
    }
    case 1: {
      HiveStatus status;
      if (ReadStatusAnswer(data, size, status)) (void)HiveStatusLine(status);
      break;
    }
    case 2: {
      CentralEconomySettings settings;
      if (ReadSyncAnswer(data, size, settings.backend,
                         (choice & 0x80) != 0 ? &Economy() : nullptr)) {
        (void)ApplySyncAnswer(settings, true);
      }
      break;
    }
    case 3:
      ReadInit(data, size, (choice & 0x80) != 0);
      break;
    default: {
      auto copy = std::make_unique<uint8_t[]>(size + 1);
      if (size != 0) std::memcpy(copy.get(), data, size);
      ValuePackBuffer frame;
      frame.Attach(std::move(copy), static_cast<int32_t>(size));
      ValuePackBuffer answer;
      if (!lz4_frame::DecompressTo(frame, answer)) break;
      ReadInit(answer.Data(), static_cast<size_t>(answer.Size()), (choice & 0x80) != 0);
      break;
    }
  }
  return 0;
}

}  // namespace backend_answers_fuzz
