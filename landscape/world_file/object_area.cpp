/*
 * Collects world objects by cell, lays out and writes their records, and reads single cells back
 * by byte range. Everything hangs on one cell order, the quad-tree order: CollectObjectCells
 * gathers in it, WriteObjectRecords walks it with a cursor, and ObjectRectIndex walks it backwards
 * to find where each cell ends. WriteObjectRecords serves two passes, a layout pass without a
 * stream and a writing pass with one, and both must be given the same cells for the offsets to
 * hold.
 */
#include "landscape/world_file/object_area.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/world_file/quad_tree_grid_codec.h"

void ObjectRectIndex::Dim(int range) {
  starts_.Dim(range, range);
  // A start of -1 marks a cell without one.
  starts_.Fill(-1);
  ends_.Dim(range, range);
  ends_.Fill(-1);
  areaEnd_ = -1;
}

// Only starts are supplied; the ends are derived. With starts 0, -1, 120 in quad-tree order and an
// area end of 180, the ends become 120, 120 and 180: the cell without a start is skipped when the
// first cell looks for its successor.
void ObjectRectIndex::SetStarts(Array2D<int32_t> starts, int32_t areaEnd) {
  starts_ = std::move(starts);
  ends_.Dim(starts_.Width(), starts_.Height());
  areaEnd_ = areaEnd;
  // Each cell ends where the next cell with a start begins, the last ones
  // at the area's end: walking backwards, the start seen last is that next
  // one.
  int32_t next = areaEnd;
  ForEachCellInReverseQuadTreeOrder(starts_.Width(), starts_.Height(), [&](int x, int z) {
    ends_(x, z) = next;
    const int32_t start = starts_(x, z);
    if (start >= 0) next = start;
  });
}

// Gives one object's contribution to its cell's flags, which the caller combines with OR: a house
// and a forest in one cell make 16 | 8 = 24. The road class is tested first and wins over whatever
// the model's class says.
uint8_t ObjectCellFlagByte(const WorldObject& object) {
  if (object.roadClass) return 4;
  const std::string& kind = object.modelClass;
  if (kind == "house") return 16;
  if (kind == "forest") return 8;
  if (kind == "bushsoft" || kind == "bushhard" || kind == "treesoft" || kind == "treehard") return 0;
  if (kind == "road") {
    ErrF("%s", "Late road detection");
    return 0;
  }
  // Any other named class counts as 3, a model without a class as nothing.
  return kind.empty() ? 0 : 3;
}

void ReadObjectRecordRange(SerializeBinStream& stream, int32_t start, int32_t end, std::vector<ObjectRecord>& records) {
  records.clear();
  if (start < 0 || start >= end) return;
  QIStream& in = *stream.GetLoadStream();
  in.Seek(static_cast<uint64_t>(start));
  if (stream.GetError() != LSOK) return;
  // Only whole records inside both the range and the file.
  const uint64_t size = in.GetDataSize();
  // Both ends are cut to the file size, so last is never below first and the unsigned subtraction
  // cannot wrap. With 60-byte records, a range of 60 to 200 in a file of 200 bytes yields the
  // records at 60 and 120; the 20 bytes left over are ignored.
  const uint64_t last = std::min<uint64_t>(static_cast<uint64_t>(end), size);
  const uint64_t first = std::min<uint64_t>(static_cast<uint64_t>(start), size);
  records.reserve(static_cast<size_t>((last - first) / kObjectRecordSize));
  uint64_t at = first;
  while (at + kObjectRecordSize <= last) {
    char bytes[kObjectRecordSize];
    if (in.Read(bytes, kObjectRecordSize) != static_cast<uint64_t>(kObjectRecordSize)) break;
    ObjectRecord& record = records.emplace_back();
    // The fields are copied out with memcpy because the byte buffer has no alignment to rely on.
    // The id is at 0, the model index at 4, twelve floats from 8 to 55 and the shape flags at 56.
    std::memcpy(&record.fileId, bytes, 4);
    std::memcpy(&record.modelIndex, bytes + 4, 4);
    // The aside, up and direction axes, then the position.
    float values[12];
    std::memcpy(values, bytes + 8, sizeof values);
    for (int column = 0; column < 3; ++column) {
      record.transform.orientation.SetColumn(
          column, Vector3(values[3 * column], values[3 * column + 1], values[3 * column + 2]));
    }
    record.transform.position = Vector3(values[9], values[10], values[11]);
    std::memcpy(&record.shapeFlags, bytes + 56, 4);
    at += kObjectRecordSize;
  }
}

// A cell without records is a success with an empty result. On false, records may still hold those
// read before the failure.
bool ReadCellObjectRecords(SerializeBinStream& stream, const ObjectRectIndex& index, int x, int z,
                           std::vector<ObjectRecord>& records) {
  records.clear();
  if (!index.HasRecords(x, z)) return true;
  ReadObjectRecordRange(stream, index.Start(x, z), index.End(x, z), records);
  // Records with a negative id are dropped after reading, so the result can be shorter than the
  // byte range suggests.
  std::erase_if(records, [](const ObjectRecord& record) { return record.fileId < 0; });
  return stream.GetError() == LSOK && !stream.GetLoadStream()->IsFail();
}

bool ReadCellMapObjectBytes(SerializeBinStream& stream, const MapObjectRectIndex& index, int x, int z,
                            std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!index.HasRecords(x, z)) return true;
  const int32_t size = index.End(x, z) - index.Start(x, z);
  stream.SeekG(index.Start(x, z));
  // The size comes from the index, so it is checked against the stream before memory is taken for
  // it.
  if (!stream.CountFits(size, 1)) return false;
  bytes.resize(static_cast<size_t>(size));
  stream.TransferBinary(bytes.data(), size);
  return stream.GetError() == LSOK;
}

ObjectCells CollectObjectCells(const WorldObjectSource& source, int landRange) {
  ObjectCells collected;
  ForEachCellInQuadTreeOrder(landRange, landRange, [&](int x, int z) {
    std::vector<WorldObject> objects = source.CellObjects(x, z);
    if (objects.empty()) return;
    // Groups equal models together; the stable sort keeps the source's order within a model, so
    // the same input gives the same record order.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const WorldObject& a, const WorldObject& b) { return a.modelName < b.modelName; });
    collected.cells.push_back(ObjectCell{x, z, std::move(objects)});
  });
  return collected;
}


// A null stream means the layout pass, which fills starts, flags, the end offset and the highest
// id without writing. Offsets count from 0 at the first record, not from the start of the file.
void Landscape::WriteObjectRecords(SerializeBinStream* stream, const ObjectCells& cells, ObjectAreaLayout& layout) {
  std::map<std::string, int32_t> modelIndexes;
  // If a name occurs twice, emplace keeps the first index.
  for (size_t i = 0; i < _modelNames.size(); ++i) modelIndexes.emplace(_modelNames[i], static_cast<int32_t>(i));
  const int range = _scenery->_landRange;
  int32_t offset = 0;
  size_t next = 0;
  int64_t highest = -1;
  ForEachCellInQuadTreeOrder(range, range, [&](int x, int z) {
    // Set before the test for objects, so an empty cell gets the offset of the next record and its
    // range comes out with length zero.
    if (stream == nullptr) layout.starts(x, z) = offset;
    // The cursor moves on only at a match. A cell out of quad-tree order would hold it up, and
    // neither that cell nor those after it would be handled.
    if (next >= cells.cells.size() || cells.cells[next].x != x || cells.cells[next].z != z) return;
    uint8_t flags = 0;
    for (const WorldObject& object : cells.cells[next].objects) {
      offset += kObjectRecordSize;
      highest = std::max<int64_t>(highest, object.fileId);
      if (stream == nullptr) {
        flags |= ObjectCellFlagByte(object);
        continue;
      }
      const Vector3& position = object.transform.position;
      const float surface = TerrainHeightUnder(*_scenery, position.x, position.z);
      const float above = position.y - surface;
      // The negated test also catches NaN heights. The object is only reported; its record is
      // still written, as the layout pass has already counted it.
      if (!(above <= 500.0f && above >= -100.0f)) {
        LstF("%d:%s - Bad position %g,%g,%g (surface %.1f)", object.fileId, object.modelName.c_str(),
             static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z),
             static_cast<double>(surface));
      }
      ObjectRecord record;
      record.fileId = object.fileId;
      const auto model = modelIndexes.find(object.modelName);
      // A model missing from the name list is written with index -1.
      record.modelIndex = model != modelIndexes.end() ? model->second : -1;
      record.transform = object.transform;
      record.shapeFlags = object.shapeFlags;
      stream->Transfer(record.fileId);
      stream->Transfer(record.modelIndex);
      stream->TransferMatrix4(record.transform);
      stream->Transfer(record.shapeFlags);
    }
    if (stream == nullptr) layout.cellFlags(x, z) = flags;
    ++next;
  });
  if (stream == nullptr) {
    layout.objectsEnd = offset;
    // Stays -1 when there are no objects.
    _maxWorldObjectId = highest;
  }
}

// Sorts an object into its grid cell by position and returns false, storing nothing, if it lies
// outside the grid.
bool ListedWorldObjects::Add(WorldObject object) {
  // Rounding down keeps -0.3 outside as -1, where a plain cast would put it in cell 0.
  const float fx = std::floor(object.transform.position.x * invLandGrid_);
  const float fz = std::floor(object.transform.position.z * invLandGrid_);
  // Compared as floats before the casts, because converting NaN or an out-of-range float to int is
  // undefined.
  if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(landRange_) && fz < static_cast<float>(landRange_))) return false;
  objects_[{static_cast<int>(fx), static_cast<int>(fz)}].push_back(std::move(object));
  return true;
}

std::vector<WorldObject> ListedWorldObjects::CellObjects(int x, int z) const {
  const auto found = objects_.find({x, z});
  // Returns a copy, so the caller may sort or move it and the list can be asked again.
  return found == objects_.end() ? std::vector<WorldObject>{} : found->second;
}

std::vector<uint8_t> ListedWorldObjects::CellMapObjects(int x, int z) const {
  const auto found = mapObjects_.find({x, z});
  return found == mapObjects_.end() ? std::vector<uint8_t>{} : found->second;
}
