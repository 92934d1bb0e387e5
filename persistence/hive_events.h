#pragma once
// Timed messages of the storage back end (announcements of a coming status
// change, scheduled economy events) that the game's scripts poll and show to
// players. The hive owns them; they outlive its resets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct HiveEvent {
  int32_t type = 0;
  std::string text;
  float remaining = 0.0f;
  // Waiting to be taken by the scripts.
  bool ready = false;
  // Taken; deleted at the next take.
  bool consumed = false;

  // Counts the event down by step: true when it runs out, or when a ready
  // event passes one of the announcement thresholds.
  bool Tick(float step);
};

class HiveEvents {
 public:
  static constexpr size_t kMaxEvents = 64;
  // Seconds before the end at which a ready event is announced again.
  static constexpr std::array<double, 7> kAnnouncements = {3600, 1800, 900, 600, 300, 120, 60};
  // An event longer than this is ready at once.
  static constexpr float kReadyAtOnceSeconds = 60.0f;

  HiveEvents() { events_.reserve(kMaxEvents); }

  // The new event, or null when kMaxEvents exist. The pointer stays valid
  // until the event is deleted.
  HiveEvent* AddEvent(int32_t type, std::string text, float seconds);
  // Nothing while the hive is offline; else ticks the events in order and
  // stops after the first whose tick answers true.
  void TickEvents(float step, bool online);
  bool HasReadyEvent() const;
  // Deletes the first consumed event (the last event takes its place), then
  // answers the first ready event, now taken; null when none is ready.
  const HiveEvent* PopReadyEvent();

  float LastStep() const { return lastStep_; }
  const std::vector<HiveEvent>& Events() const { return events_; }

 private:
  std::vector<HiveEvent> events_;
  float lastStep_ = 0.0f;
};
