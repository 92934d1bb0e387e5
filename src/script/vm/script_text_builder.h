#pragma once
// A growable text for composing messages (VM errors among them). The text is
// counted: a header of capacity, length and reference count lies just before
// its characters. Small texts live in the builder's own buffer; larger ones,
// or a text needed while the buffer is in use, go to the heap.

#include <cstdint>

#include "core/diagnostics.h"

namespace zrn {

class ScriptTextBuilder {
 public:
  static constexpr uint32_t kInnerCapacity = 4096;
  // Capacity and length are 16-bit fields.
  static constexpr uint32_t kMaxCapacity = 0xFFFF;

  ScriptTextBuilder() = default;
  ~ScriptTextBuilder();
  ScriptTextBuilder(const ScriptTextBuilder&) = delete;
  ScriptTextBuilder& operator=(const ScriptTextBuilder&) = delete;

  // False, changing nothing, when the result would not fit the 16-bit fields.
  bool Append(const char* text);
  // Appends the formatted arguments, written into room for at most reserve
  // characters: a longer result is cut at reserve. False, changing nothing,
  // when even the cut text would not fit the 16-bit fields.
  bool AppendFormat(uint32_t reserve, const char* format, ...) VORN_PRINTF(3, 4);
  // Room for needed bytes (terminator included) in an unshared text.
  bool Reserve(uint32_t needed);

  // The text; "" before anything was appended.
  const char* Text() const;
  uint32_t Length() const;
  uint32_t Capacity() const;
  bool InInnerBuffer() const;

  // Another holder of the current text (null when none could be made); the
  // builder copies before it writes again.
  const char* Share();
  // Drops one holder's reference; the last frees the text.
  void Release(const char* text);

 private:
  struct Header {
    uint16_t capacity;
    uint16_t length;
    uint16_t references;
  };
  static Header* HeaderOf(const char* text);

  char* text_ = nullptr;
  bool innerInUse_ = false;
  alignas(8) char inner_[kInnerCapacity + sizeof(Header) + 2] = {};
};

}  // namespace zrn
