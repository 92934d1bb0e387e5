#pragma once
// A seam standing in for the loot economy, which arrives with the world
// simulation: base services read the economy only through this narrow
// interface, and until that subsystem exists nothing installs one.
//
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
