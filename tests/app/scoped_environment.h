/*
 * Records a variable's old value before each change and replays the records backwards on
 * destruction, so the environment ends as it was found. Set and Clear both go through Change,
 * where an empty optional stands for a variable that is not set.
 */
#pragma once
// Sets or clears environment variables for a test and puts the old values
// back afterwards.

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    // Newest first: when one name was changed twice, its oldest record is applied last and wins.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) { Change(name, value); }
  void Clear(const std::string& name) { Change(name, std::nullopt); }

 private:
  void Change(const std::string& name, std::optional<std::string> value) {
    const char* old = getenv(name.c_str());
    // Copied before Apply, because setenv may invalidate the pointer getenv returned.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    Apply(name, value);
  }
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vorn::test
