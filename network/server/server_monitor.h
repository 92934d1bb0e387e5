#pragma once
// The administrator's live summary of the server: every interval the frame
// rate, the memory in use, the traffic in each direction, two values noted
// when the interval was set, and the bytes waiting in the players' queues,
// as the eight values of a NetworkCommand of type 10.

#include <cstdint>
#include <optional>
#include <vector>

class ServerMonitor {
 public:
  // The NetworkCommand type the summary travels as.
  static constexpr int32_t kCommandType = 10;

  struct Totals {
    uint64_t receivedBytes = 0;
    uint64_t sentBytes = 0;
  };
  struct Snapshot {
    uint64_t usedMemory = 0;
    int32_t guaranteedQueueBytes = 0;
    int32_t nonGuaranteedQueueBytes = 0;
  };

  // Starts (seconds above 0) or stops the summary. `traffic` is the running
  // total now; what the summary reports is what came after it.
  void SetInterval(float seconds, uint64_t now, const Totals& traffic, int32_t players,
                   int32_t aiCount);
  float Interval() const { return interval_; }

  // One frame. When the summary is due, its content (the command's bytes);
  // the caller then sets the interval again with fresh values.
  std::optional<std::vector<uint8_t>> Step(uint64_t now, const Totals& traffic,
                                           const Snapshot& snapshot);

 private:
  float interval_ = 0.0f;
  // -1: never.
  int64_t next_ = -1;
  int64_t frames_ = 0;
  Totals base_;
  int32_t players_ = 0;
  int32_t aiCount_ = 0;
};
