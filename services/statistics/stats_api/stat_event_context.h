#pragma once
// One event on its way to the services, with the id manager whose ids it is
// sent with when it has none of its own. Lives on the stack for one send.

#include <cstdint>
#include <string>
#include <string_view>

namespace StatisticsLib {

class IStatisticsIdManager;
class StatItemEventImpl;

class StatEventContext {
 public:
  // Either may be null.
  StatEventContext(const StatItemEventImpl* event, const IStatisticsIdManager* ids);

  const StatItemEventImpl* Event() const { return event_; }
  // "unknown" without an event.
  const std::string& EventName() const { return eventName_; }
  // The event's own id, else the id manager's; empty (after a failure
  // report) with neither.
  std::string GetUserId() const;
  std::string GetSessionId() const;
  // The same, with no copy: the text lies in the event or in the buffer,
  // valid while both are.
  struct IdText {
    char small[128];
    std::string large;
  };
  std::string_view UserId(IdText& buffer) const;
  std::string_view SessionId(IdText& buffer) const;
  // Whether the event is meant for a service of these bits.
  bool IsTargetService(uint32_t bits) const;

 private:
  const StatItemEventImpl* event_;
  const IStatisticsIdManager* ids_;
  std::string eventName_;
};

}  // namespace StatisticsLib
