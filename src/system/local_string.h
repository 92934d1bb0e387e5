#pragma once
// A short string with a small inline area: up to 32 characters live in the
// record itself, longer texts go to a heap block of the normal layout. It is
// a local working buffer, so it is neither copied nor moved.

#include <cstdint>

#include "core/zrn/short_string.h"

namespace zrn {

class LocalString32 {
 public:
  static constexpr uint32_t kInlineCapacity = 32;

  LocalString32() = default;
  LocalString32(const LocalString32&) = delete;
  LocalString32& operator=(const LocalString32&) = delete;

  // False, unchanged, past 65,535 characters.
  bool Assign(const char* text, int count = -1);
  bool Append(const char* text, int count = -1);

  const char* Chars() const { return inlineInUse_ ? inline_ : heap_.Chars(); }
  uint32_t Length() const;
  bool UsesInlineArea() const { return inlineInUse_; }

 private:
  bool MoveToHeap(uint32_t minimum);

  char inline_[kInlineCapacity + 1] = {};
  uint16_t inlineLength_ = 0;
  bool inlineInUse_ = false;
  ShortString heap_;
};

}  // namespace zrn
