#include "landscape/object_list.h"

#include <algorithm>

void ObjectList::RemoveWorldObjects() {
  std::erase_if(entries_, [](const ObjectListEntry& entry) {
    return entry.kind == LandscapeObjectKind::kPrimary || entry.kind == LandscapeObjectKind::kNetwork ||
           entry.kind == LandscapeObjectKind::kMapObject;
  });
}
