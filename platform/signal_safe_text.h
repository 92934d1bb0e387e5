#pragma once
// Output for code that runs inside a signal handler, where nothing may
// allocate, lock or touch the locale: texts are put together in fixed
// buffers with hand-made number formatting and leave with write(2).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Writes every byte, retrying after interruptions and short writes; false
// on an error.
bool WriteAllToDescriptor(int descriptor, const void* data, size_t size);

// A text of bounded length; what does not fit is dropped.
class SignalSafeText {
 public:
  static constexpr size_t kCapacity = 4096;

  SignalSafeText& Append(std::string_view text);
  SignalSafeText& Append(char c);
  // A null text appends nothing.
  SignalSafeText& AppendText(const char* text);
  // Decimal, at least `width` characters, filled on the left with `fill`.
  SignalSafeText& Decimal(int64_t value, int width = 0, char fill = ' ');
  // Upper-case hexadecimal with at least `digits` digits, filled with zeros.
  SignalSafeText& Hex(uint64_t value, int digits = 0);

  const char* Data() const { return text_; }
  size_t Size() const { return size_; }
  std::string_view View() const { return {text_, size_}; }
  // The text with a terminating zero (the last character is cut when full).
  const char* CString();
  void Clear() { size_ = 0; }
  // Keeps the first `size` characters.
  void Truncate(size_t size);
  bool WriteTo(int descriptor) const { return WriteAllToDescriptor(descriptor, text_, size_); }

 private:
  char text_[kCapacity + 1];
  size_t size_ = 0;
};

// Collects binary output and writes it in large pieces.
class SignalSafeFileWriter {
 public:
  explicit SignalSafeFileWriter(int descriptor) : descriptor_(descriptor) {}
  ~SignalSafeFileWriter() { Flush(); }
  SignalSafeFileWriter(const SignalSafeFileWriter&) = delete;
  SignalSafeFileWriter& operator=(const SignalSafeFileWriter&) = delete;

  void Bytes(const void* data, size_t size);
  // Little-endian integers.
  void U16(uint16_t value);
  void U32(uint32_t value);
  void U64(uint64_t value);
  // False when a write failed; later output is dropped.
  bool Flush();
  bool Ok() const { return ok_; }

 private:
  int descriptor_;
  unsigned char buffer_[4096];
  size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace platform
