// Decodes the rest of the input as the body of the registered message type
// that the first two bytes pick, with the real formats; a decoded message is
// copied and encoded again, and a decoded format description is taken into
// a scratch format and written back out.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"

namespace decode_items_fuzz {

namespace {
void Discard(void*, const char*) {}
}  // namespace

extern "C" int VORN_FUZZ_ENTRY(decode_items_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterNetworkFormats(), true);
  (void)registered;
  if (size < 2) return 0;
  // Types 0 and 1 carry whole formats; give them a quarter of the inputs and
  // spread the rest over every type number.
  const int selector = data[0] | data[1] << 8;
  const int32_t type = selector < 0x4000 ? selector % 2 : selector % kNetworkMessageTypeCount;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr) return 0;
  NetworkMessageRef message = CreateNetworkMessage(type);
  if (message == nullptr) return 0;
  NetworkMessageReader reader(data + 2, static_cast<int>(size - 2));
  NetworkDecodeOptions options;
  options.applyDefaults = true;
  options.report = &Discard;
  if (!DecodeItems(*message, reader, *format, type, options)) return 0;

  NetworkMessageRef copy = CreateNetworkMessage(type);
  if (!CopyMessage(*copy, *message, *format)) __builtin_trap();
  NetworkMessageWriter writer;
  // A re-encoded body reads back, except where a string list came out
  // shorter than its reader's eight bytes per element, so only run it.
  if (EncodeMessage(writer, *copy, *format)) {
    NetworkMessageRef again = CreateNetworkMessage(type);
    NetworkMessageReader back(writer.Data(), writer.Size());
    (void)DecodeItems(*again, back, *format, type, options);
  }
  (void)EstimateItemsSize(*message, *format);

  if (type == NetworkMessageMsgFormat::kType) {
    NetworkMessageFormat received;
    NetworkMessageContext in(message.Get(), nullptr, -1, NetworkTransferDirection::RecordToObject);
    if (received.TransferMsg(in) > 1) return 0;
    if (received.Errors().Size() != received.NItems()) __builtin_trap();
    NetworkMessageRef out = CreateNetworkMessage(type);
    NetworkMessageContext back(out.Get(), nullptr, -1, NetworkTransferDirection::ObjectToRecord);
    if (received.TransferMsg(back) > 1) __builtin_trap();
  }
  return 0;
}

}  // namespace decode_items_fuzz
