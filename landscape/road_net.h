#pragma once
// The road network: per land cell the road pieces that stand in it, each
// with its connection points and the road object it was made from. The
// world file keeps it in its road block.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "models/lod_shape.h"

class SerializeBinStream;

struct RoadPart {
  std::vector<Vector3> points;
  // One byte per connection point, kept from version 24 on.
  std::vector<uint8_t> pointBytes;
  int64_t objectId = 0;
  // The road object's model and transform; files of version 15 leave them
  // to the road object itself, so they stay empty here.
  std::string modelName;
  Matrix4 transform{};
  // The model once known (a network built from road objects takes
  // theirs); otherwise the model bank's of the name.
  Ref<LODShape> model;
};

class RoadNet {
 public:
  static constexpr const char* kUnknownModel = "(shape name not known)";

  explicit RoadNet(int landRange) : landRange_(landRange) {}

  int LandRange() const { return landRange_; }
  // The cell's pieces; none outside the grid.
  const std::vector<RoadPart>& Parts(int x, int z) const;
  void Add(int x, int z, RoadPart part);
  // Every piece, in the file's order.
  template <typename Visit>
  void ForEachPart(Visit&& visit) {
    for (auto& [key, parts] : cells_) {
      for (RoadPart& part : parts) visit(key / landRange_, key % landRange_, part);
    }
  }
  bool Empty() const { return cells_.empty(); }

  // Reads (a loading stream) or writes the road block of a world file of
  // the version: every land cell, x outer and z inner. A count beyond the
  // data, a cut name or a name longer than maxName bytes fails the read
  // with what failed in error.
  bool Serialize(SerializeBinStream& stream, int32_t version, int maxName, std::string& error);

 private:
  bool Read(SerializeBinStream& stream, int32_t version, int maxName, std::string& error);
  void Write(SerializeBinStream& stream, int32_t version) const;
  int Key(int x, int z) const { return x * landRange_ + z; }

  int landRange_ = 0;
  // Only the cells with pieces, by x * range + z: the file's order.
  std::map<int, std::vector<RoadPart>> cells_;
};
