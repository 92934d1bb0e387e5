#pragma once
// The interface's per-frame items: whatever must advance with the frame
// time while the user interface runs. The UI manager steps the list at the
// start of each world step, in the order the items were added; nothing on
// the dedicated server adds one, and it has no UI manager to step them.
//
// An item removes itself before it is destroyed; an item added or removed
// while the list is stepped takes effect from the next step.

#include <vector>

class UIFrameItem {
 public:
  virtual ~UIFrameItem() = default;
  virtual void Update(float deltaT) = 0;
};

class UIFrameItems {
 public:
  void Add(UIFrameItem& item);
  void Remove(UIFrameItem& item);
  void Step(float deltaT);
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<UIFrameItem*> items_;
};

// The process's list.
UIFrameItems& TheUIFrameItems();
