/*
 * Counts frames and writes each self-report line once its due time has come; the next due time
 * runs from the frame that wrote the line, so a late frame shifts the later ones.
 */
#include "network/server/server_log_lines.h"

#include "core/diagnostics.h"

ServerLogLines::ServerLogLines(const Intervals& intervals, uint64_t now,
                               std::function<uint64_t()> usedMemory)
    : usedMemory_(std::move(usedMemory)) {
  for (auto [line, interval] :
       {std::pair{&fps_, intervals.averageFps}, std::pair{&memory_, intervals.memory},
        std::pair{&players_, intervals.players}}) {
    line->interval = interval;
    if (interval > 0) line->Next(now);
  }
}

void ServerLogLines::Step(uint64_t now, int32_t players) {
  ++frames_;
  if (fps_.Due(now)) {
    // Lateness is added to the interval: due at 60000, written at 60500 with interval 60, gives
    // 60.5 s.
    const double seconds = double(now - fps_.due) * 0.001 + fps_.interval;
    LstF("Average server FPS: %0.2f (measured interval: %d s)", double(frames_) / seconds,
         fps_.interval);
    frames_ = 0;
    fps_.Next(now);
  }
  if (memory_.Due(now)) {
    LstF("Used memory: %d KB", static_cast<int>(usedMemory_() >> 10));
    memory_.Next(now);
  }
  if (players_.Due(now)) {
    LstF("Players: %d in total", players - 1);
    players_.Next(now);
  }
}
