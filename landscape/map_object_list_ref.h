#pragma once
// One use of a land cell's map-object list. A locked reference (a list of
// a world file read on demand) holds a use; ending the last use empties
// the list and takes it from the grid. An unlocked one (a list built from
// the objects, kept for the world's life) only points at it.

class Landscape;
class MapObjectList;

class MapObjectListRef {
 public:
  MapObjectListRef() = default;
  MapObjectListRef(Landscape* landscape, int x, int z, MapObjectList* list, bool locked);
  ~MapObjectListRef() { Release(); }
  MapObjectListRef(const MapObjectListRef&) = delete;
  MapObjectListRef& operator=(const MapObjectListRef&) = delete;
  MapObjectListRef(MapObjectListRef&& other) noexcept;
  MapObjectListRef& operator=(MapObjectListRef&& other) noexcept;

  MapObjectList* Get() const { return list_; }
  MapObjectList* operator->() const { return list_; }
  bool IsNull() const { return list_ == nullptr; }
  bool Locked() const { return locked_; }
  void Release();

 private:
  Landscape* landscape_ = nullptr;
  int x_ = 0;
  int z_ = 0;
  MapObjectList* list_ = nullptr;
  bool locked_ = false;
};
