/*
 * Keeps texts in a mutex-guarded, node-based set, whose rehashing leaves returned pointers valid.
 */
#include "core/profiler/text_bank.h"

const char* TextBank::Intern(const char* text) {
  static constexpr const char* kEmpty = "";
  if (text == nullptr || text[0] == '\0') return kEmpty;
  std::lock_guard lock(mutex_);
  return texts_.emplace(text).first->c_str();
}
