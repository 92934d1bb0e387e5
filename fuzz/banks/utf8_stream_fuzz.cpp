// Reads arbitrary bytes as a text file: a UTF-16 text (either byte order)
// must come out as well-formed UTF-8, the same whichever way its bytes were
// split into chunks; a UTF-8 text must come out unchanged, without its mark.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/utf8_stream.h"
#include "fuzz/support/fuzz_entry.h"

namespace utf8_stream_fuzz {

namespace {

std::string ReadAll(QIStream& in) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const uint64_t count = in.Read(chunk, sizeof chunk);
    text.append(chunk, static_cast<size_t>(count));
    if (count < sizeof chunk) return text;
  }
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(const std::string& text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = in + text.size();
  while (in < end) {
    const unsigned lead = *in++;
    int trailing = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) continue;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
      code = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      code = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      code = lead & 0x07;
      minimum = 0x10000;
    } else
      return false;
    if (end - in < trailing) return false;
    for (int i = 0; i < trailing; ++i) {
      if ((in[i] & 0xC0) != 0x80) return false;
      code = code << 6 | (in[i] & 0x3F);
    }
    in += trailing;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

// The UTF-16 body converted in chunks whose sizes come from the first byte.
std::string ConvertInChunks(const uint8_t* data, size_t size, bool bigEndian, uint8_t seed) {
  QOStrStream out;
  Utf16ToUtf8Converter converter(out, bigEndian);
  size_t position = 0;
  size_t step = 1;
  while (position < size) {
    const size_t count = std::min(step, size - position);
    converter.Convert(data + position, count);
    position += count;
    step = (step * 7 + seed) % 13 + 1;
  }
  converter.Finish();
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(utf8_stream_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t seed = data[0];
  ++data;
  --size;

  auto converted =
      ConvertToUtf8Stream(std::make_unique<QIStrStream>(data, static_cast<int32_t>(size)));
  if (!converted) std::abort();
  const std::string text = ReadAll(*converted);
  const std::string input(reinterpret_cast<const char*>(data), size);

  const bool littleMark = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  const bool bigMark = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
  if (littleMark || bigMark) {
    if (!IsWellFormedUtf8(text)) std::abort();
    if (ConvertInChunks(data + 2, size - 2, bigMark, seed) != text) std::abort();
  } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    if (text != input.substr(3)) std::abort();
  } else if (text != input) {
    std::abort();
  }
  return 0;
}

}  // namespace utf8_stream_fuzz
