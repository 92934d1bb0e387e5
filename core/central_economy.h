#pragma once
// The one figure of the loot economy that base services read: its running
// total, which the economy advances as it runs. The economy installs itself
// when it starts and removes itself (null) when it stops.

class ICentralEconomy {
 public:
  virtual ~ICentralEconomy() = default;
  virtual float GetRunningTotal() const = 0;
};

// The installed economy, or null before it starts.
ICentralEconomy* GetCentralEconomy();
void SetCentralEconomy(ICentralEconomy* economy);
