#pragma once
// An object item: its child items by key, always in ascending byte order of
// the keys, one item per key. An event's implementation is one, with the
// event's name, its own ids (empty) and its target-service mask.

#include <cstdint>
#include <memory>
#include <string>

#include "services/statistics/interface/stats_data_item.h"
#include "services/statistics/stats_items/stat_item.h"

namespace StatisticsLib {

class StatItemObjectImpl : public IStatItem {
 public:
  StatItemObjectImpl();
  ~StatItemObjectImpl() override;
  StatItemObjectImpl(const StatItemObjectImpl&) = delete;
  StatItemObjectImpl& operator=(const StatItemObjectImpl&) = delete;

  // Stores the item under the key, replacing an earlier one; false (with a
  // failure report) for a null item or an empty key.
  bool AddItem(const std::string& key, std::shared_ptr<IStatItem> item);
  void Export(IStatsDataItem& data) const override;
  const StatItemMap& Items() const { return items_; }

 private:
  StatItemMap items_;
};

class StatItemEventImpl final : public StatItemObjectImpl {
 public:
  explicit StatItemEventImpl(std::string name);
  ~StatItemEventImpl() override;

  const std::string& Name() const { return name_; }
  const std::string& UserId() const { return userId_; }
  const std::string& SessionId() const { return sessionId_; }
  uint32_t TargetServices() const { return targetServices_; }

 private:
  std::string name_;
  // Nothing sets an event's own ids or mask: the context falls back to the
  // id manager's ids and every service takes every event.
  std::string userId_;
  std::string sessionId_;
  uint32_t targetServices_ = 0xFFFFFFFFu;
};

}  // namespace StatisticsLib
