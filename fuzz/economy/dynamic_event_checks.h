#pragma once
// What every reader of the dynamic event types must leave in an event's
// children: each class once, no count negative and no maximum below its
// minimum.

#include <cstdint>
#include <unordered_set>

#include "economy/dynamic_events.h"

inline bool ChildrenAreSound(const DynamicEventType& type) {
  if (type.children.size() > kMaxEventChildren) return false;
  std::unordered_set<uint32_t> classes;
  for (const DynamicEventChild& child : type.children) {
    if (!classes.insert(child.type).second) return false;
    if (child.minimum < 0 || child.maximum < child.minimum || child.lootMinimum < 0 ||
        child.lootMaximum < child.lootMinimum)
      return false;
  }
  return true;
}
