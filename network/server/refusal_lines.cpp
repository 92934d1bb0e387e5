/*
 * Builds the log text of refused requests under a per-player rate, and carries the number of
 * suppressed refusals into the next line that passes.
 */
#include "network/server/refusal_lines.h"

std::optional<std::string> RefusalLines::Line(int32_t player, const std::string& name,
                                              const char* request, const NetworkId& object,
                                              const char* reason, uint64_t nowMs) {
  if (!rate_.Allow(player, nowMs)) {
    // A missing count starts at zero, so the first suppressed refusal makes it 1.
    ++unwritten_[player];
    return std::nullopt;
  }
  std::string line =
      "Refused request of player " + std::to_string(player) + " \"" + name + "\": " + request +
      " on " + (object.IsNull() ? std::string("no object") : object.ToString()) + ", " + reason;
  const auto unwritten = unwritten_.find(player);
  if (unwritten != unwritten_.end()) {
    line += " (" + std::to_string(unwritten->second) + " more refused since the last line)";
    // Erased so that the next line counts afresh.
    unwritten_.erase(unwritten);
  }
  return line;
}

void RefusalLines::Forget(int32_t player) {
  rate_.Forget(player);
  unwritten_.erase(player);
}
