#include "banks/streams/utf8_stream.h"

#include <utility>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"

namespace {

constexpr size_t kChunkSize = 4096;
constexpr uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A text whose file could not be read: no data, and the failure stays, so
// that its reader reports the file instead of taking a shortened text.
class UnreadableText final : public QIStrStream {
 public:
  explicit UnreadableText(LSError error) {
    fail_ = true;
    eof_ = true;
    error_ = error;
  }
};

std::unique_ptr<QIStream> ConvertUtf16(QIStream& input, bool bigEndian) {
  QOStrStream text;
  Utf16ToUtf8Converter converter(text, bigEndian);
  char chunk[kChunkSize];
  for (;;) {
    const uint64_t count = input.Read(chunk, kChunkSize);
    converter.Convert(chunk, static_cast<size_t>(count));
    if (count < kChunkSize || input.IsEof() || input.IsFail()) break;
  }
  // A short last read marks the stream failed without an error code; a read
  // that could not be served carries one.
  if (input.IsFail() && input.GetError() != LSOK) return std::make_unique<UnreadableText>(input.GetError());
  converter.Finish();
  auto result = std::make_unique<QIStrStream>();
  result->Init(text);
  return result;
}

}  // namespace

void Utf16ToUtf8Converter::Convert(const void* bytes, size_t count) {
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  const unsigned char* const end = in + count;
  if (oddByte_ >= 0 && in < end) {
    const uint32_t first = static_cast<uint32_t>(oddByte_);
    const uint32_t second = *in++;
    oddByte_ = -1;
    Unit(bigEndian_ ? (first << 8 | second) : (second << 8 | first));
  }
  for (; end - in >= 2; in += 2) {
    Unit(bigEndian_ ? (uint32_t{in[0]} << 8 | in[1]) : (uint32_t{in[1]} << 8 | in[0]));
  }
  if (in < end) oddByte_ = *in;
}

void Utf16ToUtf8Converter::Finish() {
  if (highSurrogate_ != 0) Put(kReplacement);
  highSurrogate_ = 0;
  oddByte_ = -1;
}

void Utf16ToUtf8Converter::Unit(uint32_t unit) {
  if (highSurrogate_ != 0) {
    const uint32_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (IsLowSurrogate(unit)) {
      Put(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    Put(kReplacement);
  }
  if (IsHighSurrogate(unit)) {
    highSurrogate_ = unit;
  } else if (IsLowSurrogate(unit)) {
    Put(kReplacement);
  } else {
    Put(unit);
  }
}

void Utf16ToUtf8Converter::Put(uint32_t codePoint) {
  char bytes[4];
  size_t n = 0;
  if (codePoint < 0x80) {
    bytes[n++] = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | codePoint >> 6);
    bytes[n++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | codePoint >> 12);
    bytes[n++] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | codePoint >> 18);
    bytes[n++] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  output_.Write(bytes, n);
}

std::unique_ptr<QIStream> ConvertToUtf8Stream(std::unique_ptr<QIStream> input) {
  const int first = input->Get();
  const int second = first >= 0 ? input->Get() : -1;
  if (second >= 0) {
    if (first == 0xFF && second == 0xFE) return ConvertUtf16(*input, false);
    if (first == 0xFE && second == 0xFF) return ConvertUtf16(*input, true);
    if (first == 0xEF && second == 0xBB && input->Get() == 0xBF) return input;
  }
  input->Seek(0);
  return input;
}
