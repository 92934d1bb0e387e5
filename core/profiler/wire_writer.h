/*
 * Serializes values at the end of a buffer owned by the caller, which must outlive the writer.
 * Multi-byte numbers all pass through the 32-bit write, so the byte order does not depend on the
 * host.
 */
#pragma once
// Appends little-endian integers, floats and length-prefixed texts to a
// byte buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class WireWriter {
 public:
  explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}

  void U8(uint8_t value) { out_.push_back(value); }
  void U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(value >> shift));
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
  }
  void F32(float value) {
    uint32_t bits = 0;
    // Copies the float's bit pattern; a cast would convert its value instead.
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
  }
  // The byte length, then the bytes without a terminator; null is empty.
  void Text(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    U32(static_cast<uint32_t>(length));
    out_.insert(out_.end(), text, text + length);
  }
  void Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
  }

  size_t Position() const { return out_.size(); }
  // Overwrites four bytes that must already exist. For a length known only later, note Position(),
  // write a placeholder with U32, then patch it.
  void Patch32(size_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i) out_[position + i] = static_cast<uint8_t>(value >> (8 * i));
  }

 private:
  std::vector<uint8_t>& out_;
};
