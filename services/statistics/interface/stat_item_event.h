#pragma once
// The client's handle of one statistics event: a name and typed items by
// key. The library holds no reference to it once SendEvent returns.

#include <cstdint>
#include <memory>

namespace StatisticsLib {

class StatItemEventImpl;

class StatItemEvent {
 public:
  // A null name counts as empty.
  explicit StatItemEvent(const char* name);
  ~StatItemEvent();
  // A moved-from event has no implementation; its calls are failure reports.
  StatItemEvent(StatItemEvent&& other) noexcept;
  StatItemEvent& operator=(StatItemEvent&& other) noexcept;
  StatItemEvent(const StatItemEvent&) = delete;
  StatItemEvent& operator=(const StatItemEvent&) = delete;

  // Null keys and texts count as empty; an empty key is refused.
  void AddIntItem(const char* key, int32_t value);
  void AddTextItem(const char* key, const char* text, bool lowerCase);

  const StatItemEventImpl* Impl() const { return impl_.get(); }

 private:
  std::unique_ptr<StatItemEventImpl> impl_;
};

}  // namespace StatisticsLib
