/*
 * Keeps a duplicate-free list of borrowed item pointers and updates them from a snapshot, so the
 * list can change during a step.
 */
#include "ui/frame/frame_items.h"

#include <algorithm>

void UIFrameItems::Add(UIFrameItem& item) {
  if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.push_back(&item);
}

void UIFrameItems::Remove(UIFrameItem& item) {
  items_.erase(std::remove(items_.begin(), items_.end(), &item), items_.end());
}

void UIFrameItems::Step(float deltaT) {
  // A copy: an item's update may add or remove items, itself included.
  const std::vector<UIFrameItem*> stepped = items_;
  for (UIFrameItem* const item : stepped) {
    // Checked against the live list before the pointer is used: an item removed by an earlier
    // update may already be destroyed.
    if (std::find(items_.begin(), items_.end(), item) != items_.end()) item->Update(deltaT);
  }
}

UIFrameItems& TheUIFrameItems() {
  static UIFrameItems items;
  return items;
}
