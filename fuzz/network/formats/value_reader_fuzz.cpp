// Reads values of (data type, method) pairs chosen by the first bytes from
// the rest of the input, then writes each decoded value again and checks
// that the size functions agree with the writer.
//
// Layout: byte 0 = number of pairs (1 to 8), then two bytes per pair (data
// type, method; both taken modulo a little past their ranges so that bad
// numbers are tried too), then the value bytes, read pair after pair until
// a read fails or the bytes run out.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_format_value.h"
#include "network/formats/network_value_codec.h"

namespace value_reader_fuzz {

namespace {

bool IsExactlySized(NetworkDataType type) {
  return type != NetworkDataType::BoolArray && type != NetworkDataType::IntRefArray &&
         type != NetworkDataType::TransferAmmoInfoArray &&
         type != NetworkDataType::NetworkInputMessageData;
}

void CheckWriteBack(const NetworkFormatValue& value) {
  NetworkMessageWriter writer;
  if (!NetworkWriteValue(writer, value.DataType(), value.Compression(), value.Storage()))
    __builtin_trap();
  if (IsExactlySized(value.DataType()) &&
      NetworkEncodedSize(value.DataType(), value.Compression(), value.Storage()) != writer.Size()) {
    __builtin_trap();
  }
  // A re-encoded string list may be shorter than eight bytes per element,
  // which its reader refuses by design.
  if (value.DataType() == NetworkDataType::StringList) return;
  NetworkFormatValue again(value.DataType(), value.Compression(), false);
  again.Allocate();
  NetworkMessageReader reader(writer.Data(), writer.Size());
  if (!NetworkReadValue(reader, value.DataType(), value.Compression(), again.Storage(), {}) ||
      reader.Remaining() != 0) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(value_reader_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int pairs = 1 + data[0] % 8;
  const size_t header = 1 + 2 * static_cast<size_t>(pairs);
  if (size < header) return 0;
  NetworkMessageReader reader(data + header, static_cast<int>(size - header));
  const NetworkValueContext context{"NetworkMessageFuzz", "item"};
  for (int round = 0; round < 64 && reader.Remaining() > 0; ++round) {
    const int pair = round % pairs;
    const auto type =
        static_cast<NetworkDataType>(data[1 + 2 * pair] % (kNetworkDataTypeCount + 2) - 1);
    const auto method =
        static_cast<NetworkCompression>(data[2 + 2 * pair] % (kNetworkCompressionCount + 2) - 1);
    NetworkFormatValue value(type, method, false);
    value.Allocate();
    if (!value.HasStorage()) continue;
    const int before = reader.Position();
    if (!NetworkReadValue(reader, type, method, value.Storage(), context)) break;
    if (reader.Position() == before) continue;  // Reserved24: nothing to write back
    CheckWriteBack(value);
  }
  return 0;
}

}  // namespace value_reader_fuzz
