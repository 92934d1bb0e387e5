/*
 * Reads and writes zero-terminated texts and 32-bit integer arrays, and does the checks that the
 * header's array templates share. ReadCount takes a count from the stream and asks BlockFits
 * whether that many elements can still follow, so after a false return nothing may be sized by the
 * count. Failures go through FailFormat into the stream's error, which callers test with Failed.
 */
#include "models/binarized/binarized_arrays.h"

#include <cstdarg>

#include "banks/streams/input_stream.h"
#include "core/strings/interned_string.h"

namespace binarized {

namespace {

// The most an LZSS or LZO1X block expands to per stored byte.
constexpr int64_t kLargestExpansion = 256;

template <class Text, class Store>
void TransferBoundedString(SerializeBinStream& stream, Text& text, Store store) {
  if (stream.IsSaving()) {
    stream.TransferBinary(const_cast<char*>(text.CStr()), static_cast<int32_t>(text.GetLength()) + 1);
    return;
  }
  QIStream& in = *stream.GetLoadStream();
  AutoArray<char> buffer;
  for (;;) {
    const int c = in.Get();
    if (c == 0) break;
    if (c < 0) {
      FailFormat(stream, "a text runs past the end of the data");
      break;
    }
    // Tested before the add, so the buffer holds at most 65,536 characters plus the terminator.
    // After either failure the characters read so far are still stored, so a caller has to test
    // the stream, not the text.
    if (buffer.Size() >= kMaxStringLength) {
      FailFormat(stream, "a text is longer than %d bytes", kMaxStringLength);
      break;
    }
    buffer.Add(static_cast<char>(c));
  }
  buffer.Add('\0');
  store(text, buffer.Data());
}

}  // namespace

void FailFormat(SerializeBinStream& stream, const char* format, ...) {
  auto* const context = static_cast<ReadContext*>(stream.GetContext());
  // A later failure finds a reason or an error already set and leaves no text of its own. A
  // message over 511 characters is cut by vsnprintf.
  if (context != nullptr && context->reason.IsEmpty() && stream.GetError() == LSOK) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    context->reason = RString(text);
  }
  stream.SetError(LSUnsupportedFormat);
}

bool BlockFits(const SerializeBinStream& stream, int32_t count, int32_t elementSize, bool compressed) {
  if (count < 0) return false;
  // Multiplied in 64 bits so that a large count cannot wrap to a small size.
  const int64_t bytes = static_cast<int64_t>(count) * elementSize;
  if (bytes > INT32_MAX) return false;
  if (!compressed || bytes < SerializeBinStream::kMinCompressedSize) return stream.CountFits(count, elementSize);
  // Rounded up: 1,000 elements of 12 bytes make 12,000 bytes, which need at least 47 stored.
  const int64_t leastStored = (bytes + kLargestExpansion - 1) / kLargestExpansion;
  return stream.CountFits(static_cast<int32_t>(leastStored), 1);
}

bool ReadCount(SerializeBinStream& stream, int32_t& count, int32_t limit, int32_t elementSize, bool compressed,
               const char* what) {
  count = 0;
  stream.Transfer(count);
  if (Failed(stream)) return false;
  if (count < 0 || count > limit) {
    FailFormat(stream, "%s: count %d outside 0 to %d", what, count, limit);
    count = 0;
    return false;
  }
  if (!BlockFits(stream, count, elementSize, compressed)) {
    FailFormat(stream, "%s: %d elements run past the end of the data", what, count);
    count = 0;
    return false;
  }
  return true;
}

void TransferString(SerializeBinStream& stream, RString& text) {
  TransferBoundedString(stream, text, [](RString& to, const char* from) { to = RString(from); });
}

void TransferInternedString(SerializeBinStream& stream, InternedString& text) {
  TransferBoundedString(stream, text, [](InternedString& to, const char* from) { InternString(to, from); });
}

void TransferIntArray(SerializeBinStream& stream, AutoArray<int32_t>& array, int32_t limit, const char* what) {
  if (stream.IsSaving()) {
    int32_t count = array.Size();
    stream.Transfer(count);
    for (int32_t& value : array) stream.Transfer(value);
    return;
  }
  array.Clear();
  int32_t count = 0;
  if (!ReadCount(stream, count, limit, 4, false, what)) return;
  array.Resize(count);
  for (int32_t& value : array) stream.Transfer(value);
  if (Failed(stream)) array.Clear();
}

}  // namespace binarized
