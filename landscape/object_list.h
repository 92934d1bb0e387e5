#pragma once
// The objects filed in one land cell of the object grid, with the counts
// and bounds the grid's queries test before they visit the objects, and
// the count of the cell's users.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/math/vector3.h"
#include "core/object_id.h"
#include "core/ref_count.h"
#include "objects/object.h"
#include "landscape/map_object.h"

class Landscape;

// The land cell (x, z) a static id names.
inline std::pair<int, int> CellOfStaticId(int64_t objectId) {
  const ObjectId id(static_cast<uint64_t>(objectId));
  return {static_cast<int>(id.GridX()), static_cast<int>(id.GridZ())};
}

// Whether the object is fixed in place for the life of its cell.
inline bool IsStaticInCell(const Object& object) { return (object.ObjectFlags() & Object::kRefreshesGridCell) != 0; }
// Whether the object is one the world file placed (kinds 1, 2 and 32).
bool IsWorldFileKind(const Object& object);
// Whether the object's model has a roadway level and its scaled radius
// exceeds 0.2 m.
bool IsRoadwayObject(const Object& object);

class ObjectListFull {
 public:
  // The end of a run of static-id objects sharing a model, and the
  // largest feature size in it.
  struct ModelRun {
    int32_t end = 0;
    float featureSize = 0.0f;
  };
  // Where each listed object stands, beside the objects so that searches
  // over a cell read one array: kept for the objects fixed in the cell
  // (fixed), read from the object itself for the others.
  struct Place {
    Vector3 position;
    bool fixed = false;
  };

  // An empty list of the cell with the centre; its radius starts at the
  // cell size.
  ObjectListFull(const Vector3& centre, float landGrid);
  ~ObjectListFull();
  ObjectListFull(const ObjectListFull&) = delete;
  ObjectListFull& operator=(const ObjectListFull&) = delete;

  size_t Size() const { return objects_.size(); }
  bool Empty() const { return objects_.empty(); }
  Object* At(size_t index) const { return objects_[index].Get(); }
  const std::vector<Ref<Object>>& Objects() const { return objects_; }
  // One per object, in the objects' order.
  const std::vector<Place>& Places() const { return places_; }
  // The listed object's place again, after it moved inside the cell.
  void RefreshPlace(const Object& object);
  // The index of the object, or -1.
  int Find(const Object& object) const;
  // The static object with the id, or null.
  Object* FindById(int64_t id) const;

  // Appends the object after sending its contact events; bulk adds leave
  // the bounds to a later RecomputeBounds. Whether it counts as a roadway.
  bool Add(Object& object, double gameTime, bool bulk);
  // Removes the object at the index, keeping the others' order.
  void Remove(size_t index);
  void ExtendBounds(const Object& object);
  void AddStaticBounds(const Object& object);
  void RecomputeBounds();
  // Static-id objects first, grouped by model into runs.
  void SortAndGroup();
  // Event 1 between the object and the listed moving objects whose boxes
  // it overlaps, sent to the side that listens for contacts.
  void SendContactEvents(Object& object, double gameTime) const;
  // Removes the world file's objects; the cell (x, z) of the last of them
  // with a static id, or (-1, -1).
  std::pair<int, int> RemoveWorldObjects();
  void Clear();

  int UseCount() const { return useCount_; }
  void SetUseCount(int count) { useCount_ = count; }
  // Whether the world file's records of the cell are in the list (until
  // its world objects are removed), and what their objects take.
  bool FileObjectsLoaded() const { return fileObjectsLoaded_; }
  void SetFileObjectsLoaded(bool loaded, size_t memory) {
    fileObjectsLoaded_ = loaded;
    fileObjectsMemory_ = memory;
  }
  size_t FileObjectsMemory() const { return fileObjectsMemory_; }
  // The objects with a static id.
  int CountStaticIds() const { return static_cast<int>(byId_.size()); }
  const Vector3& BoxMin() const { return bboxMin_; }
  const Vector3& BoxMax() const { return bboxMax_; }
  const Vector3& Centre() const { return centre_; }
  float Radius() const { return radius_; }
  int NonStaticCount() const { return nNonStatic_; }
  int RoadwayCount() const { return nRoadways_; }
  float MaxFeatureSize() const { return maxFeatureSize_; }
  const std::vector<ModelRun>& ModelRuns() const { return modelRuns_; }

 private:
  void ResetBounds();

  std::vector<Ref<Object>> objects_;
  std::vector<Place> places_;
  // The static-id objects by id, so that id checks do not scan the cell.
  std::unordered_map<int64_t, Object*> byId_;
  int useCount_ = 0;
  bool fileObjectsLoaded_ = false;
  size_t fileObjectsMemory_ = 0;
  Vector3 bboxMin_;
  Vector3 bboxMax_;
  Vector3 centre_;
  float landGrid_ = 50.0f;
  float radius_ = 50.0f;
  int16_t nNonStatic_ = 0;
  int16_t nRoadways_ = 0;
  float maxFeatureSize_ = 0.0f;
  std::vector<ModelRun> modelRuns_;
};

// A list that was created but not filed: it goes when it has no use.
class ObjectListHolder {
 public:
  explicit ObjectListHolder(std::unique_ptr<ObjectListFull> list) : list_(std::move(list)) {}
  ~ObjectListHolder() { Release(); }
  ObjectListHolder(const ObjectListHolder&) = delete;
  ObjectListHolder& operator=(const ObjectListHolder&) = delete;
  ObjectListFull* Get() const { return list_.get(); }
  // Destroys the list when it has no use.
  void Release();
  // The list is filed: the holder gives it up.
  std::unique_ptr<ObjectListFull> Take() { return std::move(list_); }

 private:
  std::unique_ptr<ObjectListFull> list_;
};

// The map objects of one land cell, and the uses of a list read from the
// world file (the cache's among them).
class MapObjectList {
 public:
  std::vector<std::unique_ptr<MapObject>>& Objects() { return objects_; }
  const std::vector<std::unique_ptr<MapObject>>& Objects() const { return objects_; }
  int UseCount() const { return useCount_; }
  void SetUseCount(int count) { useCount_ = count; }
  // What the map-object cache charges for it.
  size_t CacheSize() const;

 private:
  std::vector<std::unique_ptr<MapObject>> objects_;
  int useCount_ = 0;
};
