#pragma once
// The message bodies the server's fuzz targets feed: bytes decoded as a
// record of the chosen type, with its defaults, as the receive path would.

#include <cstddef>
#include <cstdint>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"

namespace vorn::test {

// The body decoded as a record of `type`; null when the type has no format
// or the bytes do not decode.
inline NetworkMessageRef DecodeFuzzBody(int32_t type, const uint8_t* bytes, size_t length) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr) return nullptr;
  NetworkMessageRef record = CreateNetworkMessage(type);
  NetworkMessageReader reader(bytes, static_cast<int>(length));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = [](void*, const char*) {};
  if (!DecodeItems(*record, reader, *format, type, options)) return nullptr;
  return record;
}

}  // namespace vorn::test
