/*
 * Builds up a message in one counted block, whose header sits just before the characters text_
 * points to. Append and AppendFormat both go through Reserve, which moves the text to a new block
 * when the old one is too small or has another holder. Share and Release count the holders, and
 * the builder is one of them.
 */
#include "src/script/vm/script_text_builder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/memory/global_allocator.h"

namespace zrn {

ScriptTextBuilder::Header* ScriptTextBuilder::HeaderOf(const char* text) {
  return reinterpret_cast<Header*>(const_cast<char*>(text) - sizeof(Header));
}

ScriptTextBuilder::~ScriptTextBuilder() {
  if (text_ != nullptr) Release(text_);
}

const char* ScriptTextBuilder::Text() const {
  return text_ != nullptr ? text_ : "";
}
uint32_t ScriptTextBuilder::Length() const {
  return text_ != nullptr ? HeaderOf(text_)->length : 0;
}
uint32_t ScriptTextBuilder::Capacity() const {
  return text_ != nullptr ? HeaderOf(text_)->capacity : 0;
}
bool ScriptTextBuilder::InInnerBuffer() const {
  return text_ != nullptr && text_ == inner_ + sizeof(Header);
}

bool ScriptTextBuilder::Reserve(uint32_t needed) {
  // A text with a second holder is moved even when it has room, because writing in place would
  // change what that holder sees.
  if (text_ != nullptr && HeaderOf(text_)->references <= 1 && HeaderOf(text_)->capacity >= needed) {
    return true;
  }
  const uint32_t length = Length();
  // Leaves at least 8 bytes beyond the length: adding 5 characters to 10 needs 16 and gets 18, so
  // 2 more fit without a move.
  const uint32_t capacity = std::max(needed, length + 8);
  if (capacity > kMaxCapacity) return false;
  char* block = nullptr;
  if (!innerInUse_ && capacity <= kInnerCapacity) {
    block = inner_;
    innerInUse_ = true;
  } else {
    block = static_cast<char*>(MemAlloc(capacity + sizeof(Header)));
    if (block == nullptr) return false;
  }
  char* moved = block + sizeof(Header);
  const Header header{static_cast<uint16_t>(capacity), static_cast<uint16_t>(length), 1};
  std::memcpy(block, &header, sizeof(header));
  std::memcpy(moved, Text(), length + 1);
  char* old = text_;
  text_ = moved;
  // The old block goes last: the copy above still read from it, and with text_ already moved on,
  // Release leaves the new pointer alone.
  if (old != nullptr) Release(old);
  return true;
}

bool ScriptTextBuilder::AppendFormat(uint32_t reserve, const char* format, ...) {
  if (reserve >= kMaxCapacity) return false;
  std::vector<char> piece(reserve + 1u);
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(piece.data(), piece.size(), format, arguments);
  va_end(arguments);
  if (written < 0) return false;
  return Append(piece.data());
}

bool ScriptTextBuilder::Append(const char* text) {
  const auto added = static_cast<uint32_t>(std::strlen(text));
  const uint32_t length = Length();
  if (length + added + 1 > kMaxCapacity) return false;
  if (!Reserve(length + added + 1)) return false;
  std::memcpy(text_ + length, text, added + 1);
  HeaderOf(text_)->length = static_cast<uint16_t>(length + added);
  return true;
}

const char* ScriptTextBuilder::Share() {
  if (text_ == nullptr && !Reserve(1)) return nullptr;
  ++HeaderOf(text_)->references;
  return text_;
}

void ScriptTextBuilder::Release(const char* text) {
  if (text == nullptr) return;
  Header* header = HeaderOf(text);
  if (--header->references != 0) return;
  // The last reference to the current text is gone, so the next write starts from an empty
  // builder.
  if (text == text_) text_ = nullptr;
  if (text == inner_ + sizeof(Header)) {
    innerInUse_ = false;
  } else {
    MemFree(header);
  }
}

}  // namespace zrn
