#pragma once
// The diagnostic lines clients send the server ("DiagClient(<player>):
// <text>" in the report log): each cut to 256 characters and cleaned of
// control characters, and at most one per player every 10 s, so that a
// client cannot fill the log.

#include <cstdint>
#include <map>
#include <string>

class ClientDiagnosticsLog {
 public:
  static constexpr size_t kMaxTextLength = 256;
  static constexpr uint64_t kIntervalMs = 10000;

  // Writes the line unless the player wrote one less than 10 s ago; true
  // when it was written.
  bool Log(int32_t player, const std::string& text, uint64_t now);
  void DropPlayer(int32_t player) { lastLine_.erase(player); }

 private:
  std::map<int32_t, uint64_t> lastLine_;
};
