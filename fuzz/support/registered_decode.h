#pragma once
// The record of a message of a registered type decoded from a fuzz input's
// bytes with its registered format and defaults applied, or null when the
// bytes do not decode. What the decoder would report goes nowhere: a fuzz
// run's inputs are wrong on purpose.

#include <cstddef>
#include <cstdint>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"

namespace fuzz_support {

inline NetworkMessageRef DecodeRegistered(int32_t type, const uint8_t* data, size_t size) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(type);
  // The target registered its formats: a missing one is the target's fault.
  if (format == nullptr) __builtin_trap();
  NetworkMessageRef record = CreateNetworkMessage(type);
  NetworkMessageReader reader(data, static_cast<int>(size));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = [](void*, const char*) {};
  if (!DecodeItems(*record, reader, *format, type, options)) return NetworkMessageRef();
  return record;
}

}  // namespace fuzz_support
