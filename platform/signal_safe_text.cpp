/*
 * Builds texts and binary output in fixed buffers and sends both out through one write loop. A
 * text is assembled by chained calls and silently stops growing at its capacity. The binary writer
 * gathers bytes until its buffer is full and flushes the rest in its destructor, so its descriptor
 * must stay open that long. After a failed write it discards everything that follows.
 */
#include "platform/signal_safe_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool WriteAllToDescriptor(int descriptor, const void* data, size_t size) {
  if (descriptor < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(descriptor, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    // Zero progress counts as an error, since retrying could loop forever.
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

SignalSafeText& SignalSafeText::Append(std::string_view text) {
  const size_t room = kCapacity - size_;
  const size_t count = text.size() < room ? text.size() : room;
  std::memcpy(text_ + size_, text.data(), count);
  size_ += count;
  return *this;
}

SignalSafeText& SignalSafeText::Append(char c) {
  if (size_ < kCapacity) text_[size_++] = c;
  return *this;
}

SignalSafeText& SignalSafeText::AppendText(const char* text) {
  if (text != nullptr) Append(std::string_view(text, std::strlen(text)));
  return *this;
}

SignalSafeText& SignalSafeText::Decimal(int64_t value, int width, char fill) {
  char digits[24];
  int count = 0;
  // Counted in the negative range, which also holds the lowest value.
  int64_t rest = value < 0 ? value : -value;
  // Digits come out lowest first and are appended in reverse: 120 is stored as "021". Running the
  // body at least once gives "0" for zero. The lowest value needs 20 characters, which fit.
  do {
    digits[count++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[count++] = '-';
  for (int i = count; i < width; ++i) Append(fill);
  while (count > 0) Append(digits[--count]);
  return *this;
}

SignalSafeText& SignalSafeText::Hex(uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[16];
  int count = 0;
  // Sixteen digits of four bits cover any value. Hex(0x2F, 4) stores "F2", adds two zeros and
  // yields "002F".
  do {
    text[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int i = count; i < digits; ++i) Append('0');
  while (count > 0) Append(text[--count]);
  return *this;
}

const char* SignalSafeText::CString() {
  // The array is one byte longer than kCapacity, so this index is valid for a full text too.
  text_[size_] = '\0';
  return text_;
}

void SignalSafeText::Truncate(size_t size) {
  if (size < size_) size_ = size;
}

void SignalSafeFileWriter::Bytes(const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (ok_ && size > 0) {
    // A full buffer is written only when more bytes arrive.
    if (used_ == sizeof buffer_ && !Flush()) return;
    const size_t room = sizeof buffer_ - used_;
    const size_t count = size < room ? size : room;
    std::memcpy(buffer_ + used_, bytes, count);
    used_ += count;
    bytes += count;
    size -= count;
  }
}

void SignalSafeFileWriter::U16(uint16_t value) {
  // Shifting fixes the byte order whatever the machine's own: 0x1234 is written as 34 12.
  const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8)};
  Bytes(bytes, sizeof bytes);
}

void SignalSafeFileWriter::U32(uint32_t value) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  Bytes(bytes, sizeof bytes);
}

void SignalSafeFileWriter::U64(uint64_t value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  Bytes(bytes, sizeof bytes);
}

bool SignalSafeFileWriter::Flush() {
  if (ok_ && used_ > 0) ok_ = WriteAllToDescriptor(descriptor_, buffer_, used_);
  // Emptied even after a failure, so that Bytes always finds room.
  used_ = 0;
  return ok_;
}

}  // namespace platform
