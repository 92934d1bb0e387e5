#pragma once
// Map and wrist-watch items. A map's use is raised as its "Used" event
// where the user plays (or passed to the user's client by the server); a
// watch's model shows the in-game date and weekday through three animated
// textures, whose frames WatchDateFrames works out.

#include <cstdint>
#include <string>

#include "core/strings/rstring.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"

class NetworkManager;

// The game clock as a watch reads it.
struct WatchClockTime {
  // Year fractions, 0..1.
  float timeInYear = 0.0f;
  float timeOfDay = 0.0f;
  int32_t year = 0;
};

// What maps and watches ask of the layers above: whether this process runs
// the network server, the use request to a user's client, the current
// world's name and the game clock. The stand-in runs no server, sends
// nothing, names no world and stands at the start of year 0.
class MapAndWatchServices {
 public:
  virtual ~MapAndWatchServices() = default;
  virtual bool HasNetworkServer() const { return false; }
  // Asks the client that plays the user to use the item.
  virtual void SendUseItem(EntityAI& user, EntityAI& item) {}
  virtual std::string WorldName() const { return {}; }
  virtual WatchClockTime ClockTime() const { return {}; }
};
MapAndWatchServices& CurrentMapAndWatchServices();
// Installing null goes back to the stand-in.
void InstallMapAndWatchServices(MapAndWatchServices* services);

// The server and the use request through the process's network manager;
// the world and its clock stay the stand-in's (the server adds the World's).
class ManagerMapAndWatchServices : public MapAndWatchServices {
 public:
  explicit ManagerMapAndWatchServices(NetworkManager& manager) : manager_(manager) {}
  bool HasNetworkServer() const override;
  void SendUseItem(EntityAI& user, EntityAI& item) override;

 private:
  NetworkManager& manager_;
};

class ItemMapType : public InventoryItemType {
 public:
  explicit ItemMapType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemMapType); }
  // The world the map shows; no key fills it, so a map fits every world.
  const RString& WorldName() const { return worldName_; }

 private:
  RString worldName_;
};

class ItemMap : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemMap || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemMap); }
  // With a type: when the map names no world or the current one.
  bool IsAutoQuickbar() const override;
  // Where the user plays (or without a server): "Used" with the user. On
  // the server for a player's user: only the use request to its client.
  // The user's item-used hook is not called.
  void OnUsed(EntityAI& user) override;
};

class ItemWatchType : public InventoryItemType {
 public:
  explicit ItemWatchType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  void InitShape() override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemWatchType); }
  // The selections of "selectionDate1" (tens of the day of month),
  // "selectionDate2" (its units) and "selectionDay" (the weekday), once
  // the model is there.
  const RString& Date1Selection() const { return date1Selection_; }
  const RString& Date2Selection() const { return date2Selection_; }
  const RString& DaySelection() const { return daySelection_; }

 private:
  RString date1Selection_;
  RString date2Selection_;
  RString daySelection_;
};

// The texture frames of a watch's three sections; the phase of each is
// its frame x 0.1. Frame k shows the digit k + 1 and frame 9 shows 0; the
// weekday frames run Monday (0) to Sunday (6).
struct WatchDateFrames {
  int32_t date1 = 0;
  int32_t date2 = 0;
  int32_t day = 0;
  // The calendar date shown.
  int32_t year = 0;
  int32_t month = 1;
  int32_t dayOfMonth = 1;
  // 0 = Sunday.
  int32_t weekday = 0;
};
WatchDateFrames WatchDateFramesAt(const WatchClockTime& time);

class ItemWatch : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemWatch || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemWatch); }
  // On the server for a player's user: the use request to its client;
  // nothing otherwise.
  void OnUsed(EntityAI& user) override;
  // A watch with a type shows the date on every level.
  bool IsAnimated(int32_t level, bool shadowPass) const override {
    return ItemType() != nullptr || InventoryItem::IsAnimated(level, shadowPass);
  }
  // What the model shows now.
  WatchDateFrames DateFrames() const { return WatchDateFramesAt(CurrentMapAndWatchServices().ClockTime()); }
};

// Registers the "itemmap" and "itemwatch" simulations in the CfgVehicles
// type classes.
void RegisterMapAndWatchTypes();
