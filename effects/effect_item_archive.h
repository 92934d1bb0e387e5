#pragma once
// Effect items saved by value as a member class with "items" and one class
// "Item%d" each. An empty list writes nothing and a missing one loads
// empty. A saved game is outside input: a count outside [0, 256] is a bad
// structure.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"

inline constexpr int32_t kMaxSavedEffectItems = 256;

template <class Item>
LSError SerializeEffectItems(ParamArchive& archive, const char* name, std::vector<Item>& items) {
  if (archive.IsSaving() && items.empty()) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    if (archive.GetPass() == 1) items.clear();
    return LSOK;
  }
  ParamArchiveMember list(archive, name);
  if (!list.IsOpen()) return archive.OnError(LSStructure, name);
  ParamArchive& child = list.Child();
  int32_t count = static_cast<int32_t>(items.size());
  if (const LSError error = child.SerializeInt("items", count, 1); error != LSOK) return error;
  if (archive.IsLoading()) {
    if (count < 0 || count > kMaxSavedEffectItems) return archive.OnError(LSStructure, name);
    if (archive.GetPass() == 1) items.resize(static_cast<size_t>(count));
    if (items.size() != static_cast<size_t>(count)) return archive.OnError(LSStructure, name);
  }
  for (int32_t i = 0; i < count; ++i) {
    char itemName[24];
    std::snprintf(itemName, sizeof itemName, "Item%d", i);
    ParamArchiveMember item(child, itemName);
    if (!item.IsOpen()) return child.OnError(LSStructure, itemName);
    if (const LSError error = items[static_cast<size_t>(i)].Serialize(item.Child()); error != LSOK) return error;
  }
  return LSOK;
}
