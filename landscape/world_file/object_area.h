#pragma once
// The object part of the world file: the typed placements, where each land
// cell's object and map-object records lie, the cell flags for preloading,
// the highest object file id, the road block and the records themselves.
// A reader only learns where the records lie; a cell's records are read
// when the cell is first used.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "landscape/array_2d.h"

class SerializeBinStream;

// One static object of the file: 60 bytes.
struct ObjectRecord {
  int32_t fileId = 0;
  int32_t modelIndex = 0;
  Matrix4 transform{};
  int32_t shapeFlags = 0;
  bool operator==(const ObjectRecord&) const = default;
};
constexpr int32_t kObjectRecordSize = 60;

// A static object whose model has a vehicle class.
struct TypedObjectPlacement {
  std::string className;
  std::string modelName;
  Vector3 position;
  int64_t objectId = 0;
  bool operator==(const TypedObjectPlacement&) const = default;
};

// Where each land cell's records lie in the world file: absolute start
// positions, -1 where the file stored -1, and where the records of the
// cells end. A cell's records run to the start of the next cell in the
// grid's quad-tree order, the last cell's to the end of the area.
class ObjectRectIndex : public RefCount {
 public:
  // One cell holding -1, the end -1.
  ObjectRectIndex() { Dim(1); }
  // range by range cells holding -1, the end -1.
  void Dim(int range);
  int Range() const { return starts_.Width(); }
  // Takes the starts (absolute, -1 kept) and the end of the area and works
  // out where each cell's records end.
  void SetStarts(Array2D<int32_t> starts, int32_t areaEnd);
  int32_t Start(int x, int z) const { return Inside(x, z) ? starts_(x, z) : -1; }
  int32_t End(int x, int z) const { return Inside(x, z) ? ends_(x, z) : -1; }
  // A cell has records when its start is not -1 and below its end.
  bool HasRecords(int x, int z) const { return Start(x, z) >= 0 && Start(x, z) < End(x, z); }
  int32_t AreaEnd() const { return areaEnd_; }

 private:
  bool Inside(int x, int z) const { return starts_.Inside(x, z); }

  Array2D<int32_t> starts_;
  Array2D<int32_t> ends_;
  int32_t areaEnd_ = -1;
};

class MapObjectRectIndex : public ObjectRectIndex {};

// One object as the writer takes it from an object source.
struct WorldObject {
  int32_t fileId = 0;
  std::string modelName;
  Matrix4 transform{};
  int32_t shapeFlags = 0;
  // The model's simulation class ("house", "forest", ...).
  std::string modelClass;
  // A road or terrain decal, which keeps the road bit of the cell flags.
  bool roadClass = false;
  // The object's static id (its typed placement names it); 0 when unknown.
  int64_t objectId = 0;
};

// What the writer writes of a cell's objects: the static objects placed in
// it and its map objects' bytes, as the map objects serialize themselves.
class WorldObjectSource {
 public:
  virtual ~WorldObjectSource() = default;
  virtual std::vector<WorldObject> CellObjects(int x, int z) const = 0;
  virtual std::vector<uint8_t> CellMapObjects(int /*x*/, int /*z*/) const { return {}; }
};

// A source without objects.
class NoWorldObjects final : public WorldObjectSource {
 public:
  std::vector<WorldObject> CellObjects(int, int) const override { return {}; }
};

// Objects filed by the land cell their position lies in.
class ListedWorldObjects final : public WorldObjectSource {
 public:
  ListedWorldObjects(int landRange, float landGrid) : landRange_(landRange), invLandGrid_(1.0f / landGrid) {}
  // False (and nothing filed) for a position outside the land grid.
  bool Add(WorldObject object);
  void AddMapObjects(int x, int z, std::vector<uint8_t> bytes) { mapObjects_[{x, z}] = std::move(bytes); }
  std::vector<WorldObject> CellObjects(int x, int z) const override;
  std::vector<uint8_t> CellMapObjects(int x, int z) const override;

 private:
  int landRange_;
  float invLandGrid_;
  std::map<std::pair<int, int>, std::vector<WorldObject>> objects_;
  std::map<std::pair<int, int>, std::vector<uint8_t>> mapObjects_;
};

// The cells that hold static objects, in quad-tree order; within a cell
// the objects of one model are adjacent.
struct ObjectCell {
  int x = 0;
  int z = 0;
  std::vector<WorldObject> objects;
};
struct ObjectCells {
  std::vector<ObjectCell> cells;
};
ObjectCells CollectObjectCells(const WorldObjectSource& source, int landRange);

// What the first pass of the record writer learns: each cell's start
// (counted from the first record), the end of the records and the cell
// flag bytes.
struct ObjectAreaLayout {
  explicit ObjectAreaLayout(int landRange) {
    starts.Dim(landRange, landRange);
    cellFlags.Dim(landRange, landRange);
  }
  Array2D<int32_t> starts;
  int32_t objectsEnd = 0;
  Array2D<uint8_t> cellFlags;
};

// The cell flag byte of one object, for the preload flags of the file.
uint8_t ObjectCellFlagByte(const WorldObject& object);

// The whole 60-byte records of the range [start, end) that lie inside the
// file, records with a negative id (terminators) among them.
void ReadObjectRecordRange(SerializeBinStream& stream, int32_t start, int32_t end, std::vector<ObjectRecord>& records);
// Reads the object records of a cell from an open world file. A record
// with a negative id is skipped whole. False on a read error.
bool ReadCellObjectRecords(SerializeBinStream& stream, const ObjectRectIndex& index, int x, int z,
                           std::vector<ObjectRecord>& records);
// The bytes of a cell's map-object records.
bool ReadCellMapObjectBytes(SerializeBinStream& stream, const MapObjectRectIndex& index, int x, int z,
                            std::vector<uint8_t>& bytes);
