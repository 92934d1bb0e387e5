#include "persistence/hive_events.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kAnnouncementTolerance = 1e-6;

}  // namespace

bool HiveEvent::Tick(float step) {
  if (consumed) return false;
  remaining -= step;
  if (!(remaining > 0.0f)) {
    ready = true;
    return true;
  }
  if (!ready) return false;
  return std::any_of(HiveEvents::kAnnouncements.begin(), HiveEvents::kAnnouncements.end(),
                     [this](double threshold) {
                       return std::fabs(static_cast<double>(remaining) - threshold) <=
                              kAnnouncementTolerance;
                     });
}

HiveEvent* HiveEvents::AddEvent(int32_t type, std::string text, float seconds) {
  if (events_.size() >= kMaxEvents) return nullptr;
  HiveEvent& event = events_.emplace_back();
  event.type = type;
  event.text = std::move(text);
  event.remaining = seconds;
  event.ready = seconds > kReadyAtOnceSeconds;
  return &event;
}

void HiveEvents::TickEvents(float step, bool online) {
  if (!online) return;
  lastStep_ = step;
  for (HiveEvent& event : events_) {
    if (event.Tick(step)) break;
  }
}

bool HiveEvents::HasReadyEvent() const {
  return std::any_of(events_.begin(), events_.end(), [](const HiveEvent& e) { return e.ready; });
}

const HiveEvent* HiveEvents::PopReadyEvent() {
  const auto consumed =
      std::find_if(events_.begin(), events_.end(), [](const HiveEvent& e) { return e.consumed; });
  if (consumed != events_.end()) {
    if (consumed != events_.end() - 1) *consumed = std::move(events_.back());
    events_.pop_back();
  }
  for (HiveEvent& event : events_) {
    if (event.ready) {
      event.ready = false;
      event.consumed = true;
      return &event;
    }
  }
  return nullptr;
}
