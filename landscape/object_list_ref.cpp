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
  if (list->Empty() && list->UseCount() <= 0) landscape->FreeObjectList(x_, z_);
}

ObjectListRef Landscape::UseObjects(int x, int z, int mode) {
  ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  if (mode == 2) return ObjectListRef(list, false, nullptr, x, z);
  if (_objectIndex == nullptr) return ObjectListRef(list, false, this, x, z);
  if (list != nullptr && list->UseCount() >= 1) return ObjectListRef(list, true, this, x, z);
  // Reading a cell's records from the world file when first asked comes
  // with lists loaded on demand; until then the cell has what was filed.
  return ObjectListRef(list, false, this, x, z);
}

void Landscape::FreeObjectList(int x, int z) { DropListIfUnused(x, z); }
