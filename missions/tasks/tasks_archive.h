#pragma once
// Archive forms shared by tasks, diaries and identities: members with a
// default, links resolved on the second loading pass, and item lists of
// counted objects.

#include <cstdint>
#include <functional>
#include <vector>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "objects/object_link.h"

class Object;
class Task;

namespace tasks_archive {

// A member with a default: not written when equal to it, read on the first
// pass only, the default when absent.
LSError StringDef(ParamArchive& archive, const char* name, RString& value, const char* defaultValue);
LSError BoolDef(ParamArchive& archive, const char* name, bool& value, bool defaultValue);
LSError FloatDef(ParamArchive& archive, const char* name, float& value, float defaultValue);
LSError VectorDef(ParamArchive& archive, const char* name, Vector3& value);

// A link to a task: a class under the name filled by the task's own
// reference form when saving; resolved on the second loading pass (null
// when anything is missing).
LSError TaskLink(ParamArchive& archive, const char* name, LLink<Task>& link);
// A world object by its id under "oid" in a class of that name; resolved
// on the second loading pass through the persons' seam.
LSError ObjectRef(ParamArchive& archive, const char* name, Object*& object);
// The same into an object link.
LSError ObjectLinkRef(ParamArchive& archive, const char* name, ObjectLink& link);

// An item list ("items", then "Item0" ...) of counted objects. The first
// loading pass makes each element with `create` (null skips it: the slot
// stays null until the caller drops it); every pass fills each element
// with its Serialize. At most `maxCount` elements are read.
template <class T>
LSError Items(ParamArchive& archive, const char* name, std::vector<Ref<T>>& items,
              const std::function<Ref<T>(ParamArchive& item)>& create, int maxCount);

// Removes the null slots left by elements that could not be made.
template <class T>
void DropNulls(std::vector<Ref<T>>& items) {
  std::erase_if(items, [](const Ref<T>& item) { return item.IsNull(); });
}

// "Item%d".
RString ItemName(int index);

}  // namespace tasks_archive

template <class T>
LSError tasks_archive::Items(ParamArchive& archive, const char* name, std::vector<Ref<T>>& items,
                             const std::function<Ref<T>(ParamArchive& item)>& create, int maxCount) {
  const bool creating = archive.IsLoading() && archive.GetPass() == 1;
  if (archive.IsSaving() && items.empty()) return LSOK;
  ParamArchive list;
  if (!archive.OpenSubclass(name, list)) {
    if (archive.IsSaving()) return archive.OnError(LSStructure, name);
    if (creating) items.clear();
    return LSOK;
  }
  int32_t count = static_cast<int32_t>(items.size());
  if (archive.IsSaving() || creating) {
    if (const LSError result = list.SerializeInt("items", count, 0); result != LSOK) return result;
  }
  if (creating) {
    if (count < 0) count = 0;
    if (count > maxCount) {
      LstF("%s: %d items, only the first %d are read", name, count, maxCount);
      count = maxCount;
    }
    items.clear();
    items.reserve(static_cast<size_t>(count));
  }
  for (int32_t i = 0; i < count; ++i) {
    const RString itemName = ItemName(i);
    if (!creating && items[static_cast<size_t>(i)].IsNull()) continue;
    ParamArchive item;
    if (!list.OpenSubclass(itemName.CStr(), item)) return list.OnError(LSNoEntry, itemName.CStr());
    if (creating) items.push_back(create(item));
    if (T* const element = items[static_cast<size_t>(i)].Get()) {
      if (const LSError result = element->Serialize(item); result != LSOK) return result;
    }
    list.CloseSubclass(item);
  }
  archive.CloseSubclass(list);
  return LSOK;
}
