/*
 * Splits animation text into tokens inside its own copy of the input. Open loads the copy,
 * PeekType classifies the next token by its first character, and ReadToken cuts it out by writing
 * a terminator into the buffer. The remaining readers are built on those two. Token texts point
 * into the buffer, so they last only until the next Open, and cut text cannot be read a second
 * time.
 */
#include "animation/anim_text_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/zrn/input_stream.h"

namespace zrn {

bool AnimTextReader::Open(CInputStream& stream) {
  const uint64_t length = stream.Remaining();
  if (length >= UINT32_MAX) return false;
  // The extra zero gives a word that ends with the data a place for its terminator.
  buffer_.assign(static_cast<size_t>(length) + 1, '\0');
  if (stream.Read(buffer_.data(), length) != length) return false;
  end_ = static_cast<size_t>(length);
  cursor_ = 0;
  SkipBlanks();
  // Text made up of blanks and comments alone counts as a failure to open.
  return cursor_ < end_;
}

bool AnimTextReader::Open(std::string_view bytes) {
  buffer_.assign(bytes.size() + 1, '\0');
  if (!bytes.empty()) std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  end_ = bytes.size();
  cursor_ = 0;
  SkipBlanks();
  return cursor_ < end_;
}

void AnimTextReader::SkipBlanks() {
  while (cursor_ < end_) {
    const char c = buffer_[cursor_];
    if (IsBlank(c)) {
      ++cursor_;
    } else if (c == '/' && cursor_ + 1 < end_ && buffer_[cursor_ + 1] == '/') {
      while (cursor_ < end_ && buffer_[cursor_] != '\n') ++cursor_;
    } else {
      return;
    }
  }
}

// Skips blanks and comments but leaves the token itself unread, so repeated calls agree. The end
// type also stands for a character that starts no token, not just for the end of the data.
int32_t AnimTextReader::PeekType() {
  SkipBlanks();
  if (cursor_ >= end_) return kAnimTokenEnd;
  const char c = buffer_[cursor_];
  if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return kAnimTokenNumber;
  if (c == '"') return kAnimTokenQuoted;
  if (c == '#') return kAnimTokenKey;
  if (c == '$') return kAnimTokenBlock;
  if (c == '{') return kAnimTokenOpen;
  if (c == '}') return kAnimTokenClose;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return kAnimTokenWord;
  return kAnimTokenEnd;
}

// Only a blank ends a word, so a brace or "//" written directly against it becomes part of it.
const char* AnimTextReader::CutWord() {
  const size_t start = cursor_;
  while (cursor_ < end_ && !IsBlank(buffer_[cursor_])) ++cursor_;
  // The blank (or the zero past the data) becomes the terminator.
  buffer_[cursor_] = '\0';
  if (cursor_ < end_) ++cursor_;
  return buffer_.data() + start;
}

const char* AnimTextReader::CutQuoted() {
  ++cursor_;  // the opening quote
  const size_t start = cursor_;
  size_t write = cursor_;
  while (cursor_ < end_ && buffer_[cursor_] != '"') {
    // Only \" is an escape; any other backslash is kept. Dropping characters makes write fall
    // behind the cursor, so a\"b shrinks to a"b in place. A missing closing quote takes everything
    // up to the end.
    if (buffer_[cursor_] == '\\' && cursor_ + 1 < end_ && buffer_[cursor_ + 1] == '"') ++cursor_;
    buffer_[write++] = buffer_[cursor_++];
  }
  if (cursor_ < end_) ++cursor_;  // the closing quote
  buffer_[write] = '\0';
  return buffer_.data() + start;
}

int32_t AnimTextReader::ReadToken(const char*& text) {
  static constexpr char kNoText[] = "";
  text = kNoText;
  const int32_t type = PeekType();
  switch (type) {
    case kAnimTokenKey:
    case kAnimTokenBlock: {
      ++cursor_;
      if (cursor_ >= end_) return kAnimTokenEnd;
      const char c = buffer_[cursor_];
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) return kAnimTokenEnd;
      text = CutWord();
      return type;
    }
    case kAnimTokenOpen:
    case kAnimTokenClose:
      ++cursor_;
      return type;
    case kAnimTokenQuoted:
      text = CutQuoted();
      return kAnimTokenWord;
    case kAnimTokenWord:
    case kAnimTokenNumber:
      text = CutWord();
      return type;
    default:
      // Cutting the unknown text moves the cursor on, so a caller that loops over tokens cannot
      // stall on it.
      if (cursor_ < end_) CutWord();
      return kAnimTokenEnd;
  }
}

int32_t AnimTextReader::ReadLine(std::vector<const char*>& list) {
  list.clear();
  const int32_t type = PeekType();
  const char* text = nullptr;
  switch (type) {
    case kAnimTokenKey:
    case kAnimTokenBlock: {
      if (ReadToken(text) != type) return kAnimTokenEnd;
      list.push_back(text);
      // Line breaks do not end the list; the first token that is not a value does. "#pos 1 2"
      // followed by "3" on the next line gives pos, 1, 2, 3.
      while (IsValueType(PeekType())) {
        ReadToken(text);
        list.push_back(text);
      }
      // A block's opening brace is taken along with its header, so the caller is already inside
      // the block and may call SkipBlock directly. After a key the brace is left for the next
      // call.
      if (type == kAnimTokenBlock && PeekType() == kAnimTokenOpen) ReadToken(text);
      return type;
    }
    case kAnimTokenOpen:
    case kAnimTokenClose:
      ReadToken(text);
      return type;
    case kAnimTokenQuoted:
    case kAnimTokenWord:
    case kAnimTokenNumber: {
      const int32_t read = ReadToken(text);
      list.push_back(text);
      return read;
    }
    default:
      ReadToken(text);
      return kAnimTokenEnd;
  }
}

// Stops at the first token that is not a number and returns how many were stored; the later
// entries of values keep what they held.
int32_t AnimTextReader::ReadFloats(int32_t count, float* values) {
  int32_t read = 0;
  const char* text = nullptr;
  while (read < count && PeekType() == kAnimTokenNumber) {
    ReadToken(text);
    values[read++] = static_cast<float>(std::atof(text));
  }
  return read;
}

bool AnimTextReader::ReadInt(int32_t& value) {
  if (PeekType() != kAnimTokenNumber) return false;
  const char* text = nullptr;
  ReadToken(text);
  // atoi's result out of range is undefined; the reader clamps instead.
  const long parsed = std::strtol(text, nullptr, 10);
  // Parsing stops at the first non-digit, so "2.7" gives 2.
  value = parsed > INT32_MAX ? INT32_MAX : parsed < INT32_MIN ? INT32_MIN : static_cast<int32_t>(parsed);
  return true;
}

bool AnimTextReader::SkipBlock() {
  int32_t depth = 0;
  const char* text = nullptr;
  while (true) {
    SkipBlanks();
    // The cursor is tested here because ReadToken also answers the end type for malformed tokens,
    // which must be passed over.
    if (cursor_ >= end_) return false;
    const int32_t type = ReadToken(text);
    if (type == kAnimTokenOpen) {
      ++depth;
    } else if (type == kAnimTokenClose) {
      // Starts inside the block, at depth 0: in "a { b } c }" the first close brings depth from 1
      // back to 0 and the second one ends the skip. Braces within quotes arrive as words and do
      // not count.
      if (depth == 0) return true;
      --depth;
    }
  }
}

}  // namespace zrn
