#include "landscape/object_list.h"

#include <algorithm>

#include "landscape/landscape.h"
#include "landscape/object_list_cache.h"

void ObjectList::RemoveWorldObjects() {
  std::erase_if(entries_, [](const ObjectListEntry& entry) {
    return entry.kind == LandscapeObjectKind::kPrimary || entry.kind == LandscapeObjectKind::kNetwork ||
           entry.kind == LandscapeObjectKind::kMapObject;
  });
}

size_t ObjectListMemorySize(const ObjectList& list) {
  return sizeof(ObjectList) + list.Entries().capacity() * sizeof(ObjectListEntry);
}

void ObjectListCache::OnLeave(ObjectList& list, int x, int z, bool unloaded) {
  owner_.CachedObjectListLeft(list, x, z, unloaded);
}

void MapObjectListCache::OnLeave(MapObjectList&, int x, int z, bool unloaded) {
  owner_.CachedMapObjectListLeft(x, z, unloaded);
}
