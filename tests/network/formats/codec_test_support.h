#pragma once
// Helpers shared by the codec tests: encoding one held value, hex text for
// failure messages, and report capture that works while logs are silenced.

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_format_value.h"
#include "network/formats/network_value_codec.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {

using Bytes = std::vector<uint8_t>;

inline std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

inline Bytes Written(const NetworkMessageWriter& writer) {
  return Bytes(writer.Data(), writer.Data() + writer.Size());
}

// A held value of the type, allocated.
inline NetworkFormatValue Holder(NetworkDataType type, NetworkCompression method) {
  NetworkFormatValue value(type, method, false);
  value.Allocate();
  return value;
}

inline Bytes Encode(const NetworkFormatValue& value) {
  NetworkMessageWriter writer;
  NetworkWriteValue(writer, value.DataType(), value.Compression(), value.Storage());
  return Written(writer);
}

// Records every report, including report-log lines, for its lifetime.
struct CapturedReports {
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced lines;

  std::vector<std::string> Errors() const { return recorder.Texts(Slot::ErrF); }
  std::vector<std::string> Lines() const { return recorder.Texts(Slot::LstF); }
};

}  // namespace vorn::test
