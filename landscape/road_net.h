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

// The kinds of a road piece's ends.
inline constexpr uint8_t kRoadEndBegin = 0;
inline constexpr uint8_t kRoadEndEnd = 1;
inline constexpr uint8_t kRoadEndJunctionLeft = 2;
inline constexpr uint8_t kRoadEndJunctionRight = 3;
inline constexpr uint8_t kRoadEndJoined = 255;

struct RoadPart {
  // A piece has at most this many ends.
  static constexpr size_t kMaxEnds = 4;

  std::vector<Vector3> points;
  // The end kind of each connection point, kept from version 24 on (255
  // for older files and for ends added by joining).
  std::vector<uint8_t> pointBytes;
  int64_t objectId = 0;
  // The road object's model and transform; files of version 15 leave them
  // to the road object itself, so they stay empty here.
  std::string modelName;
  Matrix4 transform{};
  // The model once known (a network built from road objects takes
  // theirs); otherwise the model bank's of the name.
  Ref<LODShape> model;
  // The piece joined at each end; null for an open end. Links point into
  // the same network and are made again by Connect.
  std::vector<const RoadPart*> links;

  // The frame's x and z, halfway between the lowest and highest end.
  Vector3 Center() const;
  size_t OpenEnds() const;
  // Whether the other piece is joined at an end, or, for a depth of 2 and
  // more, joined to one that is connected to it at one less.
  bool IsConnectedTo(const RoadPart& other, int depth) const;
  // Adds an end at the point joined to the other piece: the begin end stays
  // at index 0 and the end end at 1, a junction's sides take 2 and 3 by the
  // side the other piece lies on. A piece with four ends is left as it is
  // (false).
  bool AddConnection(const Vector3& point, const RoadPart& other);
};

// What the network asks of the terrain it lies on.
class RoadTerrain {
 public:
  virtual ~RoadTerrain() = default;
  virtual float Height(float x, float z) const = 0;
  // The map's name of the square a point lies in, for the report log.
  virtual std::string GridReference(const Vector3& point) const { return {}; }
};

// The ends of a road object made of the model placed at the frame, when no
// road block names them: with a roadway, each pair of memory points "LB"
// and "PB" (begin), "LE"/"PE" (end), "LD"/"LH" and "PD"/"PH" (the sides of
// a junction) gives the middle of its two points; without a memory level,
// the top of the geometry box at its nearest and farthest z. False when
// the object is no piece (a roadway but neither level); a model without a
// roadway gives a piece without ends.
bool RoadEndsOfModel(const LODShape& model, const Matrix4& frame, const RoadTerrain& terrain, RoadPart& part);

// Whether the point lies on the piece's roadway: within `horizontal` of a
// face seen from above, and between `vertical` below and 0.5 m above it
// (or, on a roadway that lies on the terrain, at most `vertical` above the
// terrain). A piece without ends never holds a point; one whose model has
// no roadway says so in the report log.
bool IsInsideRoad(const RoadPart& part, const Vector3& point, float horizontal, float vertical,
                  const RoadTerrain& terrain);

class RoadNet {
 public:
  static constexpr const char* kUnknownModel = "(shape name not known)";

  explicit RoadNet(int landRange) : landRange_(landRange) {}
  RoadNet(const RoadNet&) = delete;
  RoadNet& operator=(const RoadNet&) = delete;

  int LandRange() const { return landRange_; }
  // The cell's pieces; none outside the grid.
  const std::vector<RoadPart>& Parts(int x, int z) const;
  // Drops every link (the pieces may move in memory): Connect again.
  void Add(int x, int z, RoadPart part);
  // Every piece, in the file's order.
  template <typename Visit>
  void ForEachPart(Visit&& visit) {
    for (auto& [key, parts] : cells_) {
      for (RoadPart& part : parts) visit(key / landRange_, key % landRange_, part);
    }
  }
  bool Empty() const { return cells_.empty(); }

  // Joins the pieces whose ends meet, over the 3 x 3 cells around each
  // piece: ends closer than 1 m; with allPasses also open ends within
  // 10 m and 1 m of height (the two points move to their middle, or a
  // piece without open ends gets a new end), and every one-sided join
  // made mutual. Links made before are dropped first.
  void Connect(bool allPasses, const RoadTerrain& terrain);
  // The first piece in the 3 x 3 cells around the point (land cells of
  // landGrid metres) that holds it; null for none.
  const RoadPart* IsOnRoad(const Vector3& point, float horizontal, float vertical, float landGrid,
                           const RoadTerrain& terrain) const;

  // Reads (a loading stream) or writes the road block of a world file of
  // the version: every land cell, x outer and z inner. A count beyond the
  // data, more than four ends to a piece, a cut name or a name longer than
  // maxName bytes fails the read with what failed in error.
  bool Serialize(SerializeBinStream& stream, int32_t version, int maxName, std::string& error);
  // The last read failed on a piece of more than four ends: the block is
  // whole but not usable, and the network is built from the road objects.
  bool RefusedEnds() const { return refusedEnds_; }

 private:
  bool Read(SerializeBinStream& stream, int32_t version, int maxName, std::string& error);
  void Write(SerializeBinStream& stream, int32_t version) const;
  int Key(int x, int z) const { return x * landRange_ + z; }
  void PrepareLinks();
  void JoinExact();
  void JoinNear(const RoadTerrain& terrain);
  void JoinMutual(const RoadTerrain& terrain);
  template <typename Visit>
  void ForEachAround(int x, int z, Visit&& visit);
  // The cell of every piece, for the searches around it.
  template <typename Visit>
  void ForEachCellPart(Visit&& visit) {
    for (auto& [key, parts] : cells_) {
      for (RoadPart& part : parts) visit(key / landRange_, key % landRange_, part);
    }
  }

  int landRange_ = 0;
  bool refusedEnds_ = false;
  // Only the cells with pieces, by x * range + z: the file's order.
  std::map<int, std::vector<RoadPart>> cells_;
  // The cell of each key, for the searches around a point: the map's
  // nodes stay where they are while cells are added.
  std::vector<std::vector<RoadPart>*> lookup_;
  std::vector<RoadPart>& Cell(int key);
  std::vector<RoadPart>* Find(int x, int z) const {
    if (x < 0 || z < 0 || x >= landRange_ || z >= landRange_) return nullptr;
    const size_t key = static_cast<size_t>(Key(x, z));
    return key < lookup_.size() ? lookup_[key] : nullptr;
  }
};
