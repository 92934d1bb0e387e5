#pragma once
// Interned texts of the profiler: one stable copy per distinct text, so that
// a tag passed from a temporary buffer can still be matched by address.

#include <mutex>
#include <string>
#include <unordered_set>

class TextBank {
 public:
  // The stored copy of the text; null and "" both give the shared empty text.
  const char* Intern(const char* text);

 private:
  std::mutex mutex_;
  std::unordered_set<std::string> texts_;
};
