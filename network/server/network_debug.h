#pragma once
// The administrator's network debug switches: which outputs are on, how
// often they are written and when the next one is due, and the commands
// that change them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class NetworkDebugSwitch : int32_t {
  TotalSent = 0,
  UserSent = 1,
  Console = 2,
  UserInfo = 3,
  UserQueue = 4,
  JIPQueue = 5,
};

// The switch of a name, compared ignoring case; -1 for none.
int32_t FindNetworkDebugSwitch(std::string_view name);

class NetworkDebugSwitches {
 public:
  static constexpr uint32_t kNever = 0x7FFFFFFF;
  static constexpr float kMinInterval = 0.1f;
  static constexpr float kMaxInterval = 3600.0f;
  static constexpr float kDefaultInterval = 10.0f;

  // What a command does beyond the switches: the per-client outgoing limit
  // in bytes per second, and the join-in-progress statistics text.
  struct Session {
    std::function<bool(int32_t bytesPerSecond)> limitOutgoing;
    std::function<bool(std::string& text)> initStatistics;
  };

  // Applies one command at `now` (performance clock, ms); `emit` gets the
  // lines it answers with.
  void Command(std::string_view text, uint32_t now, const Session& session,
               const std::function<void(const std::string&)>& emit);

  bool IsOn(NetworkDebugSwitch which) const;
  bool AnyOn() const { return !enabled_.empty(); }
  void ClearAll();
  float Interval() const { return interval_; }
  uint32_t NextOutput() const { return nextOutput_; }
  // Whether the output is due at `now`; when it is, the next time advances
  // by the interval, or becomes never without an administrator or with an
  // interval below 1 ms.
  bool TakeDue(uint32_t now, bool administratorPresent);

 private:
  std::vector<int32_t> enabled_;
  uint32_t nextOutput_ = kNever;
  float interval_ = 0.0f;
};
