#pragma once
// The objects filed in one land cell, by id and kind, with the count of
// its users. The objects themselves are filed here by the object grid.

#include <cstdint>
#include <vector>

#include "core/object_id.h"

// Kinds of the objects the world file places; they go when the world does.
enum class LandscapeObjectKind : int32_t { kPrimary = 1, kNetwork = 2, kMapObject = 32 };

struct ObjectListEntry {
  ObjectId id;
  LandscapeObjectKind kind = LandscapeObjectKind::kPrimary;
};

class ObjectList {
 public:
  std::vector<ObjectListEntry>& Entries() { return entries_; }
  const std::vector<ObjectListEntry>& Entries() const { return entries_; }
  int UseCount() const { return useCount_; }
  void SetUseCount(int count) { useCount_ = count; }
  // Drops the objects the world file placed.
  void RemoveWorldObjects();

 private:
  std::vector<ObjectListEntry> entries_;
  int useCount_ = 0;
};

// The map objects of one land cell.
class MapObjectList {
 public:
  std::vector<ObjectId>& Ids() { return ids_; }

 private:
  std::vector<ObjectId> ids_;
};
