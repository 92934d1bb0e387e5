#pragma once
// The tags a listed server publishes, read back by the game client's server
// browser: a comma-separated text read in one fixed order, each step taking
// its token only when it matches.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Only the first characters of a server's tag text are read.
inline constexpr size_t kBrowserTagTextLimit = 128;
inline constexpr float kBrowserMaxTimeAcceleration = 64.0f;

struct ServerTagValues {
  bool thirdPersonDisabled = false;
  bool external = false;
  bool privateHive = false;
  std::string shard;
  int32_t loginQueueLength = 0;
  float timeAcceleration = 0.0f;
  // The remaining token: the server's time of day.
  std::string serverTime;
};

ServerTagValues ParseServerTagText(std::string_view text);
// A rule's number as the browser stores it: the leading decimal digits,
// 0 for none, clamped to the 32-bit range.
int32_t RuleNumber(std::string_view text);
