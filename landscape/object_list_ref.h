#pragma once
// One counted use of a land cell's object list. A locked reference holds a
// use of the list, which keeps the cell's objects loaded; ending the last
// use hands a world-file cell's list to the cache. An unlocked reference
// with its Landscape frees a list that it finds empty and unused when it
// ends; one without a Landscape never hands anything back.

class Landscape;
class ObjectListFull;

class ObjectListRef {
 public:
  ObjectListRef() = default;
  // With lock and a list, takes one use of the cell's list.
  ObjectListRef(ObjectListFull* list, bool lock, Landscape* landscape, int x, int z);
  ~ObjectListRef() { Release(); }
  ObjectListRef(const ObjectListRef&) = delete;
  ObjectListRef& operator=(const ObjectListRef&) = delete;
  ObjectListRef(ObjectListRef&& other) noexcept;
  ObjectListRef& operator=(ObjectListRef&& other) noexcept;

  ObjectListFull* Get() const { return list_; }
  ObjectListFull* operator->() const { return list_; }
  bool IsNull() const { return list_ == nullptr; }
  bool Locked() const { return locked_; }
  // Ends the use; the reference is empty afterwards.
  void Release();

 private:
  ObjectListFull* list_ = nullptr;
  Landscape* landscape_ = nullptr;
  bool locked_ = false;
  int x_ = 0;
  int z_ = 0;
};
