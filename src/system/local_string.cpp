/*
 * Two working strings and a path helper. LocalString32 keeps its text either in its inline array
 * or in a ShortString, with inlineInUse_ telling which one is current; Append can move the text to
 * the heap, and Assign picks the place anew. LocalString does its editing on a std::string, so
 * pointers it returns last only until the text changes.
 */
#include "src/system/local_string.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace zrn {

uint32_t LocalString32::Length() const {
  return inlineInUse_ ? inlineLength_ : static_cast<uint32_t>(heap_.Length());
}

bool LocalString32::Assign(const char* text, int count) {
  const size_t n = text == nullptr ? 0 : count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  if (n <= kInlineCapacity) {
    // The characters are copied before heap_ is emptied below, and with memmove, so text may point
    // into this string itself.
    std::memmove(inline_, text != nullptr ? text : "", n);
    inline_[n] = 0;
    inlineLength_ = static_cast<uint16_t>(n);
    inlineInUse_ = true;
    heap_ = ShortString();
    return true;
  }
  if (n > ShortString::kMaxLength)
    return heap_.Assign(text, static_cast<int>(n));  // logs the refusal
  // Built aside first, so a failed allocation leaves the old text in place.
  ShortString stored;
  if (!stored.Assign(text, static_cast<int>(n))) return false;
  heap_ = std::move(stored);
  inlineInUse_ = false;
  return true;
}

bool LocalString32::Append(const char* text, int count) {
  const size_t n = text == nullptr ? 0 : count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  if (n == 0) return true;
  const uint32_t length = Length();
  // A new string is not yet marked inline but has length 0, so its first short append lands here
  // too. 30 characters plus 2 stay inline; 30 plus 3 go to the heap.
  if (inlineInUse_ || length == 0) {
    if (length + n <= kInlineCapacity) {
      std::memmove(inline_ + length, text, n);
      inline_[length + n] = 0;
      inlineLength_ = static_cast<uint16_t>(length + n);
      inlineInUse_ = true;
      return true;
    }
    // The limit on n is tested first, which also keeps the sum well inside 32 bits.
    if (n > ShortString::kMaxLength || !MoveToHeap(static_cast<uint32_t>(length + n))) return false;
  }
  return heap_.Append(text, static_cast<int>(n));
}

bool LocalString32::MoveToHeap(uint32_t minimum) {
  ShortString moved;
  // Reserves room for the joined text, not only for the part being moved. inline_ is left
  // untouched, so an appended text that points into it is still readable afterwards.
  if (!moved.Reserve(minimum) || !moved.Assign(inline_, inlineLength_)) return false;
  heap_ = std::move(moved);
  inlineInUse_ = false;
  return true;
}

void LocalString::Set(const char* text, int count) {
  if (text == nullptr) {
    text_.clear();
    return;
  }
  text_.assign(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
}

void LocalString::Append(const char* text, int count) {
  if (text == nullptr) return;
  text_.append(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
}

// The extension is passed without its dot: "map.txt" with "bin" becomes "map.bin".
void LocalString::SetExtension(const char* extension) {
  const size_t dot = text_.rfind('.');
  if (dot == std::string::npos) {
    text_.push_back('.');
  } else {
    text_.resize(dot + 1);
  }
  Append(extension);
}

const char* JoinPath(LocalString& buffer, const char* directory, const char* name) {
  // This overwrites the buffer before name is read, so name must not point into it.
  buffer.Assign(directory);
  if (name != nullptr && *name != 0 && !buffer.Empty()) {
    const char last = buffer.Chars()[buffer.Length() - 1];
    if (last != '/' && last != '\\' && last != ':') buffer.Append('/');
  }
  buffer.Append(name);
  return buffer.Chars();
}

const char* LocalString::FormatTwo(uint32_t room, const char* format, const char* first,
                                   const char* second) {
  // Written by hand rather than by printf: the two texts fill the first two
  // %s, %% is one '%', any other specifier stays as it is written, so no
  // format reads what was not passed. The room bounds the result.
  text_.clear();
  const char* const texts[2] = {first != nullptr ? first : "", second != nullptr ? second : ""};
  size_t used = 0;
  for (const char* at = format != nullptr ? format : ""; *at != '\0' && text_.size() < room; ++at) {
    if (at[0] == '%' && at[1] == 's' && used < 2) {
      text_.append(texts[used++]);
      ++at;
    } else if (at[0] == '%' && at[1] == '%') {
      text_.push_back('%');
      ++at;
    } else {
      text_.push_back(*at);
    }
  }
  if (text_.size() > room) text_.resize(room);
  return text_.c_str();
}

void LocalString::ToLower() {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

const char* LocalString::FindLastChar(char character) const {
  for (size_t i = text_.size(); i > 1; --i)
    if (text_[i - 1] == character) return text_.c_str() + i - 1;
  return nullptr;
}

const char* LocalString::Find(const char* pattern, const char* start) const {
  if (text_.empty() || pattern == nullptr) return nullptr;
  const char* const begin = text_.c_str();
  size_t from = 0;
  if (start != nullptr) {
    // A start exactly at the terminator is accepted; anything outside the text answers null.
    if (start < begin || start > begin + text_.size()) return nullptr;
    from = static_cast<size_t>(start - begin);
  }
  const size_t at = text_.find(pattern, from);
  return at == std::string::npos ? nullptr : begin + at;
}

}  // namespace zrn
