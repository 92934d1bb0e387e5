#pragma once
// The Landscape's two caches of unused cell lists: the object lists
// ("Object lists") and the map-object lists ("Map lists").

#include <cstddef>

#include "landscape/cell_list_cache.h"
#include "landscape/object_list.h"

class Landscape;

class ObjectListCache final : public CellListCache<ObjectListFull> {
 public:
  explicit ObjectListCache(Landscape& owner) : CellListCache("Object lists", 0.25f), owner_(owner) {}

 protected:
  void OnEnter(ObjectListFull& list) override { list.SetUseCount(list.UseCount() + 1); }
  void OnLeave(ObjectListFull& list, int x, int z, bool unloaded) override;

 private:
  Landscape& owner_;
};

class MapObjectListCache final : public CellListCache<MapObjectList> {
 public:
  explicit MapObjectListCache(Landscape& owner) : CellListCache("Map lists", 0.1f), owner_(owner) {}

 protected:
  void OnEnter(MapObjectList&) override {}
  void OnLeave(MapObjectList& list, int x, int z, bool unloaded) override;

 private:
  Landscape& owner_;
};

// What the object-list cache charges a list: the list itself, its
// entries' capacity and the objects read from the world file.
size_t ObjectListMemorySize(const ObjectListFull& list);
