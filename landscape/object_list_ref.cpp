// Uses of the cells' object lists: what every query that visits a cell
// holds while it reads the cell's objects.

#include "landscape/object_list_ref.h"

#include <utility>

#include "landscape/landscape.h"

ObjectListRef::ObjectListRef(ObjectListFull* list, bool lock, Landscape* landscape, int x, int z)
    : list_(list), landscape_(landscape), x_(x), z_(z) {
  if (lock && list_ != nullptr && landscape_ != nullptr) {
    landscape_->TouchObjectList(x_, z_);
    locked_ = true;
  }
}

ObjectListRef::ObjectListRef(ObjectListRef&& other) noexcept
    : list_(std::exchange(other.list_, nullptr)),
      landscape_(std::exchange(other.landscape_, nullptr)),
      locked_(std::exchange(other.locked_, false)),
      x_(other.x_),
      z_(other.z_) {}

ObjectListRef& ObjectListRef::operator=(ObjectListRef&& other) noexcept {
  if (this != &other) {
    Release();
    list_ = std::exchange(other.list_, nullptr);
    landscape_ = std::exchange(other.landscape_, nullptr);
    locked_ = std::exchange(other.locked_, false);
    x_ = other.x_;
    z_ = other.z_;
  }
  return *this;
}

void ObjectListRef::Release() {
  ObjectListFull* const list = std::exchange(list_, nullptr);
  Landscape* const landscape = std::exchange(landscape_, nullptr);
  const bool locked = std::exchange(locked_, false);
  if (list == nullptr || landscape == nullptr) return;
  if (locked) {
    if (!landscape->HasObjectIndex()) return;
    if (list->UseCount() == 1) {
      landscape->ReleaseObjectList(x_, z_);
    } else {
      list->SetUseCount(list->UseCount() - 1);
    }
    return;
  }
  // The list itself is not read: while this unlocked reference was held a
  // removal may have dropped it. The Landscape looks at the cell afresh.
  landscape->FreeObjectList(x_, z_);
}
