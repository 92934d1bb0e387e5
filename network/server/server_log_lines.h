#pragma once
// The report-log lines the server writes about itself at the intervals the
// configuration sets (`logAverageFps`, `logMemory`, `logPlayers`): the mean
// frame rate since the last line, the memory in use and the number of
// players. An interval of 0 or less writes nothing.

#include <cstdint>
#include <functional>

class ServerLogLines {
 public:
  struct Intervals {
    int32_t averageFps = -1;
    int32_t memory = -1;
    int32_t players = -1;
  };
  // `usedMemory` answers the allocator's bytes in use.
  ServerLogLines(const Intervals& intervals, uint64_t now, std::function<uint64_t()> usedMemory);

  // One frame: counts it and writes the lines due by `now` (performance
  // clock, ms). `players` counts every record, the server's own included.
  void Step(uint64_t now, int32_t players);

 private:
  struct Line {
    int32_t interval = -1;
    // 0: never.
    uint64_t due = 0;
    bool Due(uint64_t now) const { return due != 0 && now >= due; }
    void Next(uint64_t now) { due = now + uint64_t(interval) * 1000; }
  };
  Line fps_;
  Line memory_;
  Line players_;
  int64_t frames_ = 0;
  std::function<uint64_t()> usedMemory_;
};
