/*
 * Keeps road pieces in a sorted map of land cells, beside a flat table of pointers to the same
 * cells that makes neighbour searches cheap. Pieces arrive through Add or the loading side of
 * Serialize, both of which leave them without links; Connect then ties ends together by raw
 * pointers between pieces. Those pointers hold only while no cell's vector grows, so joining
 * belongs after the last Add. The point queries need no links: they pick nearby cells, reject by
 * bounding circle, then test the faces of the model's roadway level in model space.
 */
#include "landscape/road_net.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "landscape/world_file/world_file_names.h"
#include "models/face_data.h"
#include "models/shape.h"

// Returns a reference in every case, so an empty cell or one off the grid yields one shared empty
// vector that callers can loop over. A reference to a real cell shows later additions to it.
const std::vector<RoadPart>& RoadNet::Parts(int x, int z) const {
  static const std::vector<RoadPart> kNone;
  if (x < 0 || z < 0 || x >= landRange_ || z >= landRange_) return kNone;
  const std::vector<RoadPart>* const found = Find(x, z);
  return found == nullptr ? kNone : *found;
}

// Expects a key already checked against the grid, as the table is indexed without a test. The
// table is sized on first use, so a network without pieces costs nothing: a range of 256 makes
// 65536 pointers. Storing the address is sound because std::map never moves its nodes.
std::vector<RoadPart>& RoadNet::Cell(int key) {
  std::vector<RoadPart>& cell = cells_[key];
  if (lookup_.empty()) lookup_.assign(static_cast<size_t>(landRange_) * static_cast<size_t>(landRange_), nullptr);
  lookup_[static_cast<size_t>(key)] = &cell;
  return cell;
}

void RoadNet::Add(int x, int z, RoadPart part) {
  if (x < 0 || z < 0 || x >= landRange_ || z >= landRange_) return;
  // Growing one cell's vector can relocate its pieces, and pieces in neighbouring cells may point
  // at them, so links are dropped across the whole network and not just in this cell. This walks
  // every piece on each call.
  ForEachPart([](int, int, RoadPart& held) { held.links.clear(); });
  part.links.clear();
  Cell(Key(x, z)).push_back(std::move(part));
}

namespace road_net {
namespace {

// Ends closer than this (squared) are the same point.
constexpr float kExactJoin2 = 1.0f;
// Open ends join within this (squared) distance and this height.
constexpr float kNearJoin2 = 100.0f;
constexpr float kNearJoinHeight = 1.0f;
// Stands for "no usable face": it starts the searches for a minimum and is returned for faces with
// too few corners or bad indices, which then fall outside the caller's limit.
constexpr float kFarAway2 = 1e10f;
// A point at most this far above a roadway face is on it.
constexpr float kAboveFace = 0.5f;
constexpr uint32_t kOnSurfaceRoadway = 0x100;

float Squared(const Vector3& a, const Vector3& b) { return (a - b).SquaredSize(); }

// The squared distance seen from above from the point to the face: 0
// inside its outline, else to its nearest corner.
float FaceDistance2(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions, const Vector3& p) {
  const int n = faces.VertexCountAt(offset);
  if (n < 3) return kFarAway2;
  bool inside = false;
  float nearest = kFarAway2;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const uint16_t vi = faces.VertexAt(offset, i);
    const uint16_t vj = faces.VertexAt(offset, j);
    if (vi >= positions.Size() || vj >= positions.Size()) return kFarAway2;
    const Vector3& a = positions[vi];
    const Vector3& b = positions[vj];
    // Even-odd test: each edge crossed by a ray towards greater x flips the answer. The first
    // condition also guarantees that a.z and b.z differ, so the division cannot be by zero. For a
    // square from 0 to 2 and the point (1, 1), only the edge at x = 2 flips it, giving inside.
    if ((a.z > p.z) != (b.z > p.z) && p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x) inside = !inside;
    const float dx = a.x - p.x;
    const float dz = a.z - p.z;
    nearest = std::min(nearest, dx * dx + dz * dz);
  }
  return inside ? 0.0f : nearest;
}

}  // namespace
}  // namespace road_net

namespace road_net {
namespace {

// Memory points that stay at their height above the terrain, and those
// that lie on it.
constexpr uint32_t kKeepHeightPoint = 0x800;
constexpr uint32_t kOnSurfacePoint = 0x100;

struct RoadEndPair {
  const char* left;
  const char* right;
  uint8_t kind;
};
// Row order decides the order of the points in a piece. Since an incomplete pair is skipped, an
// end's index need not equal its kind; the byte stored beside the point carries the kind.
constexpr RoadEndPair kRoadEndPairs[] = {
    {"LB", "PB", kRoadEndBegin},
    {"LE", "PE", kRoadEndEnd},
    {"LD", "LH", kRoadEndJunctionLeft},
    {"PD", "PH", kRoadEndJunctionRight},
};

// The level with its vertices, locked while the holder lives.
class LoadedRoadLevel {
 public:
  explicit LoadedRoadLevel(Shape* level) : level_(level) {
    if (level_ == nullptr) return;
    // The lock is taken before the level is loaded, and its result is kept so that the destructor
    // releases only a lock that was obtained. Copying is deleted because a copy would unlock a
    // second time.
    locked_ = level_->LockGeometry();
    loaded_ = level_->IsGeometryLoaded() || level_->LoadGeometry(nullptr);
  }
  ~LoadedRoadLevel() {
    if (locked_) level_->UnlockGeometry();
  }
  LoadedRoadLevel(const LoadedRoadLevel&) = delete;
  LoadedRoadLevel& operator=(const LoadedRoadLevel&) = delete;
  // A null level leaves loaded_ false, so the short circuit keeps the pointer from being followed.
  const Shape* Get() const { return loaded_ && level_->HasData() ? level_ : nullptr; }

 private:
  Shape* level_;
  bool locked_ = false;
  bool loaded_ = false;
};

Vector3 MemoryPointToWorld(const LODShape& model, const Shape& memory, int32_t vertex, const Matrix4& frame,
                           const RoadTerrain& terrain) {
  const VertexTableData& data = *memory.Data();
  const Vector3& local = data.positions[vertex];
  Vector3 world = frame.TransformPoint(local);
  // The flag array may be shorter than the positions; a vertex beyond it counts as having no flags
  // and keeps the height the frame gives it.
  const uint32_t flags = vertex < data.clipFlags.Size() ? data.clipFlags[vertex] : 0u;
  if ((flags & kKeepHeightPoint) != 0) {
    // The frame's own height is discarded and only its x and z are used. With terrain at 20, a
    // local y of 0.3 and a bounding centre y of 0.2 the point lands at 20.5. This flag wins when
    // both are set.
    world.y = terrain.Height(world.x, world.z) + local.y + model.boundingCenter.y;
  } else if ((flags & kOnSurfacePoint) != 0) {
    world.y = terrain.Height(world.x, world.z);
  }
  return world;
}

}  // namespace
}  // namespace road_net

bool RoadEndsOfModel(const LODShape& model, const Matrix4& frame, const RoadTerrain& terrain, RoadPart& part) {
  using namespace road_net;
  part.points.clear();
  part.pointBytes.clear();
  part.links.clear();
  if (model.roadwayLevel < 0) return true;
  if (model.memoryLevel >= 0) {
    const LoadedRoadLevel loaded(model.LevelShape(model.memoryLevel));
    const Shape* const memory = loaded.Get();
    // A memory level that cannot be loaded still gives a piece, only without ends, whereas a
    // geometry level that fails further down makes the whole call false.
    if (memory == nullptr) return true;
    const int32_t vertices = memory->Data()->positions.Size();
    for (const RoadEndPair& pair : kRoadEndPairs) {
      // The selection is looked up first, so the point index is asked for only under a name the
      // level has. Both indices are then checked against the vertex count, which
      // MemoryPointToWorld relies on.
      const int32_t left = memory->FindNamedSel(pair.left) >= 0 ? memory->PointIndex(pair.left) : -1;
      const int32_t right = memory->FindNamedSel(pair.right) >= 0 ? memory->PointIndex(pair.right) : -1;
      if (left < 0 || right < 0 || left >= vertices || right >= vertices) continue;
      const Vector3 a = MemoryPointToWorld(model, *memory, left, frame, terrain);
      const Vector3 b = MemoryPointToWorld(model, *memory, right, frame, terrain);
      part.points.push_back((a + b) * 0.5f);
      part.pointBytes.push_back(pair.kind);
    }
    return true;
  }
  if (model.geometryLevel < 0) return false;
  const LoadedRoadLevel loaded(model.LevelShape(model.geometryLevel));
  const Shape* const geometry = loaded.Get();
  if (geometry == nullptr) return false;
  // The box is in model space, so the middle of each end is formed there and then transformed; a
  // turned piece gets correctly turned ends.
  const Vector3& low = geometry->BoxMinimum();
  const Vector3& high = geometry->BoxMaximum();
  const float middleX = (low.x + high.x) * 0.5f;
  part.points.push_back(frame.TransformPoint(Vector3{middleX, high.y, low.z}));
  part.pointBytes.push_back(kRoadEndBegin);
  part.points.push_back(frame.TransformPoint(Vector3{middleX, high.y, high.z}));
  part.pointBytes.push_back(kRoadEndEnd);
  return true;
}

Vector3 RoadPart::Center() const {
  Vector3 center = transform.position;
  if (points.empty()) return center;
  float low = points[0].y;
  float high = points[0].y;
  for (const Vector3& point : points) {
    low = std::min(low, point.y);
    high = std::max(high, point.y);
  }
  // Halfway between the extremes, not the average of the ends: heights 10, 10 and 14 give 12, so
  // two ends at one level do not pull the centre down.
  center.y = (low + high) * 0.5f;
  return center;
}

size_t RoadPart::OpenEnds() const {
  size_t open = 0;
  // An end beyond the links array counts as open, so after Add has cleared the links every end is
  // reported open.
  for (size_t i = 0; i < points.size(); ++i) open += i >= links.size() || links[i] == nullptr ? 1 : 0;
  return open;
}

// Links run both ways and form cycles; the falling depth is what ends the recursion. The joining
// passes use a depth of 1, which looks at direct links only.
bool RoadPart::IsConnectedTo(const RoadPart& other, int depth) const {
  if (depth <= 0) return false;
  for (const RoadPart* const link : links) {
    if (link == nullptr) continue;
    if (link == &other || (depth > 1 && link->IsConnectedTo(other, depth - 1))) return true;
  }
  return false;
}

bool RoadPart::AddConnection(const Vector3& point, const RoadPart& other) {
  const size_t n = points.size();
  if (n >= kMaxEnds) return false;
  // Points, links and kinds are parallel arrays, so the shorter ones are padded before the new end
  // is appended to all three. The reverse link on the other piece is left to the caller.
  links.resize(n, nullptr);
  pointBytes.resize(n, kRoadEndJoined);
  points.push_back(point);
  links.push_back(&other);
  pointBytes.push_back(kRoadEndJoined);
  size_t at = n;
  const auto moveEnd = [this](size_t from, size_t to) {
    points[to] = points[from];
    links[to] = links[from];
    pointBytes[to] = pointBytes[from];
  };
  if (n == 0) {
    pointBytes[0] = kRoadEndBegin;
  } else if (n == 1) {
    // A lone end that is not a begin moves to index 1 with its kind unchanged, and the new end
    // becomes the begin at index 0.
    if (pointBytes[0] != kRoadEndBegin) {
      moveEnd(0, 1);
      at = 0;
      pointBytes[0] = kRoadEndBegin;
    } else {
      pointBytes[1] = kRoadEndEnd;
    }
  } else if (pointBytes[0] == kRoadEndBegin && pointBytes[1] == kRoadEndEnd) {
    if (n == 2) {
      const Vector3 along = points[1] - points[0];
      const Vector3 across = other.transform.position - transform.position;
      // The sign of the cross product seen from above picks the side. With the road running along
      // (0, 0, 10) and the other piece at an offset of (5, 0, 0), it is 10 * 5 - 0 = 50, so right;
      // a piece exactly in line gives 0 and goes left.
      pointBytes[2] = along.z * across.x - along.x * across.z > 0 ? kRoadEndJunctionRight : kRoadEndJunctionLeft;
    } else if (pointBytes[2] == kRoadEndJunctionLeft) {
      pointBytes[3] = kRoadEndJunctionRight;
    } else {
      // The third end is not a left side, so it is shifted to index 3 to free index 2 for the new
      // left one.
      moveEnd(2, 3);
      at = 2;
      pointBytes[2] = kRoadEndJunctionLeft;
    }
  }
  // Read after the arrays have grown, so the point must not be a reference into this piece's own
  // points. When the existing ends are not a begin and end pair, the new one stays last with the
  // joined kind.
  points[at] = point;
  links[at] = &other;
  return true;
}

bool IsInsideRoad(const RoadPart& part, const Vector3& point, float horizontal, float vertical,
                  const RoadTerrain& terrain) {
  using namespace road_net;
  if (part.points.empty()) return false;
  const LODShape* const model = part.model.Get();
  if (model == nullptr || model->roadwayLevel < 0) {
    LstF("No roadway in road %s", model != nullptr ? model->name.CStr() : part.modelName.c_str());
    return false;
  }
  const Vector3& at = part.transform.position;
  // Widening the bounding sphere by the horizontal tolerance keeps points just beyond the edge in
  // play while most pieces are rejected without touching their faces.
  const float reach = horizontal + model->boundingSphere;
  const float dx = point.x - at.x;
  const float dz = point.z - at.z;
  if (dx * dx + dz * dz > reach * reach) return false;
  // Resolved only for a point near the piece: the level may be read on
  // demand.
  const Shape* const level = model->LevelShape(model->roadwayLevel);
  if (level == nullptr || !level->HasData() || level->Faces() == nullptr) return false;
  const bool onSurface = (level->special & kOnSurfaceRoadway) != 0;
  // A roadway lying on the terrain is checked against the ground height once, here, and its faces
  // then serve only as an outline.
  if (onSurface && point.y > terrain.Height(point.x, point.z) + vertical) return false;
  // Moving the single point into model space avoids transforming the vertices of every face.
  Matrix4 inverse;
  inverse.SetInvertScaled(part.transform);
  const Vector3 local = inverse.TransformPoint(point);
  const FaceData& faces = *level->Faces();
  const AutoArray<Vector3>& positions = level->Data()->positions;
  const float limit = horizontal * horizontal;
  float best = kFarAway2;
  for (int32_t offset = 0; faces.HasFaceAt(offset); offset = faces.NextFace(offset)) {
    const float distance = FaceDistance2(faces, offset, positions, local);
    if (distance > limit) continue;
    if (!onSurface) {
      const FacePlane plane = CalculateFacePlane(faces, offset, positions);
      // The plane's normal is not assumed to have unit length, hence the division below. The
      // negated comparison skips degenerate faces with a zero normal and also a NaN length.
      const float length = std::sqrt(plane.normal.SquaredSize());
      if (!(length > 0)) continue;
      // The plane's normal points into the face's inner side, down for a
      // face one walks on.
      const float above = -(plane.normal.Dot(local) + plane.d) / length;
      // With a vertical of 0.2, a point 0.3 above the face passes and one 0.3 below it does not.
      if (above < -vertical || above > kAboveFace) continue;
    }
    best = std::min(best, distance);
  }
  // The comparison is strict, so the horizontal tolerance must be above zero for even a point
  // directly over a face to count.
  return best < limit;
}

// The centre cell is included, so visitors meet the piece they search for and must skip it. A
// visitor cannot stop the walk, and it must not add pieces.
template <typename Visit>
void RoadNet::ForEachAround(int x, int z, Visit&& visit) {
  for (int cx = x - 1; cx <= x + 1; ++cx) {
    for (int cz = z - 1; cz <= z + 1; ++cz) {
      if (cx < 0 || cz < 0 || cx >= landRange_ || cz >= landRange_) continue;
      std::vector<RoadPart>* const found = Find(cx, cz);
      if (found == nullptr) continue;
      for (RoadPart& part : *found) visit(part);
    }
  }
}

void RoadNet::PrepareLinks() {
  ForEachPart([](int, int, RoadPart& part) {
    // The later passes index links by end without a check, which relies on this equal length.
    part.links.assign(part.points.size(), nullptr);
    part.pointBytes.resize(part.points.size(), kRoadEndJoined);
  });
}

void RoadNet::JoinExact() {
  using namespace road_net;
  ForEachCellPart([&](int x, int z, RoadPart& piece) {
    for (size_t end = 0; end < piece.points.size(); ++end) {
      if (piece.links[end] != nullptr) continue;
      bool joined = false;
      ForEachAround(x, z, [&](RoadPart& other) {
        if (joined || &other == &piece) return;
        for (size_t j = 0; j < other.points.size(); ++j) {
          // Ends that are already joined are not excluded. When a third piece meets two joined
          // ones, it can take over a link, leaving one piece with a one-sided join for JoinMutual
          // to complete.
          if (Squared(piece.points[end], other.points[j]) >= kExactJoin2) continue;
          piece.links[end] = &other;
          other.links[j] = &piece;
          joined = true;
          return;
        }
      });
    }
  });
}

void RoadNet::JoinNear(const RoadTerrain& terrain) {
  using namespace road_net;
  ForEachCellPart([&](int x, int z, RoadPart& piece) {
    for (size_t end = 0; end < piece.points.size(); ++end) {
      if (piece.links[end] != nullptr) continue;
      // A copy, because the piece's end is overwritten with the middle point further down.
      const Vector3 point = piece.points[end];
      float bound = kNearJoin2;
      RoadPart* winner = nullptr;
      int winnerEnd = -1;
      ForEachAround(x, z, [&](RoadPart& other) {
        if (&other == &piece || piece.IsConnectedTo(other, 1)) return;
        // A piece with any open end is considered only by those ends. Only a fully joined one is
        // measured by its centre, and it must have room for one more end.
        if (other.OpenEnds() > 0) {
          for (size_t j = 0; j < other.points.size(); ++j) {
            if (other.links[j] != nullptr || std::fabs(other.points[j].y - point.y) > kNearJoinHeight) continue;
            const float distance = Squared(point, other.points[j]);
            // The bound shrinks with each candidate, so the nearest wins and the earlier one keeps
            // a tie. Ends 6 m apart give 36 and join; exactly 10 m gives 100, which is not below
            // the bound.
            if (distance < bound) {
              bound = distance;
              winner = &other;
              winnerEnd = static_cast<int>(j);
            }
          }
          return;
        }
        if (other.points.size() > RoadPart::kMaxEnds - 1) return;
        const Vector3 center = other.Center();
        if (std::fabs(center.y - point.y) > kNearJoinHeight) return;
        const float distance = Squared(point, center);
        if (distance < bound) {
          bound = distance;
          winner = &other;
          winnerEnd = -1;
        }
      });
      if (winner == nullptr) continue;
      piece.links[end] = winner;
      if (winnerEnd >= 0) {
        const size_t j = static_cast<size_t>(winnerEnd);
        winner->links[j] = &piece;
        const Vector3 middle = (point + winner->points[j]) * 0.5f;
        piece.points[end] = middle;
        winner->points[j] = middle;
      } else if (!winner->AddConnection(point, piece)) {
        LstF("No more slot to add connection at %s (%.1f,%.1f)", terrain.GridReference(point).c_str(),
             static_cast<double>(point.x), static_cast<double>(point.z));
      }
    }
  });
}

void RoadNet::JoinMutual(const RoadTerrain& terrain) {
  ForEachCellPart([&](int, int, RoadPart& piece) {
    for (size_t end = 0; end < piece.points.size(); ++end) {
      const RoadPart* const target = piece.links[end];
      // Only a target that does not link back gets a new end. If it already has four, the join
      // stays one-sided and is logged.
      if (target == nullptr || target->IsConnectedTo(piece, 1)) continue;
      // The links are the network's own: the piece is not const.
      auto* const other = const_cast<RoadPart*>(target);
      const Vector3 point = piece.points[end];
      if (!other->AddConnection(point, piece)) {
        LstF("No more slot to add connection at %s (%.1f,%.1f)", terrain.GridReference(point).c_str(),
             static_cast<double>(point.x), static_cast<double>(point.z));
      }
    }
  });
}

void RoadNet::Connect(bool allPasses, const RoadTerrain& terrain) {
  // Exact joins come first so that ends which meet are not offered to the looser search, and the
  // mutual pass comes last because it uses up free ends. Resetting the links does not undo points
  // moved or ends added by an earlier call.
  PrepareLinks();
  JoinExact();
  if (!allPasses) return;
  JoinNear(terrain);
  JoinMutual(terrain);
}

const RoadPart* RoadNet::IsOnRoad(const Vector3& point, float horizontal, float vertical, float landGrid,
                                  const RoadTerrain& terrain) const {
  if (!(landGrid > 0) || !std::isfinite(point.x) || !std::isfinite(point.z)) return nullptr;
  const auto cellOf = [&](float metres) {
    // Rounding after subtracting a half finds the cell: 120 m on a 50 m grid gives 1.9, so cell 2.
    // Exact borders go to the even cell, which the search of neighbouring cells absorbs.
    const float cell = std::nearbyint(metres / landGrid - 0.5f);
    // Clamping comes before the conversion because a huge float does not fit an int. The limits
    // lie two cells outside the grid, so far points give empty loops instead of matching border
    // cells.
    return static_cast<int>(std::clamp(cell, -2.0f, static_cast<float>(landRange_) + 1.0f));
  };
  const int x = cellOf(point.x);
  const int z = cellOf(point.z);
  const int xBegin = std::max(x - 1, 0);
  const int xEnd = std::min(x + 1, landRange_ - 1);
  const int zBegin = std::max(z - 1, 0);
  const int zEnd = std::min(z + 1, landRange_ - 1);
  if (lookup_.empty()) return nullptr;
  for (int cx = xBegin; cx <= xEnd; ++cx) {
    for (int cz = zBegin; cz <= zEnd; ++cz) {
      const std::vector<RoadPart>* const found = lookup_[static_cast<size_t>(Key(cx, cz))];
      if (found == nullptr) continue;
      for (const RoadPart& part : *found) {
        // The piece's circle first, where the answer is a quiet no.
        const LODShape* const model = part.model.Get();
        // Pieces without a model or roadway are passed on, so that IsInsideRoad can log them.
        if (model != nullptr && model->roadwayLevel >= 0) {
          const float reach = horizontal + model->boundingSphere;
          const float dx = point.x - part.transform.position.x;
          const float dz = point.z - part.transform.position.z;
          if (dx * dx + dz * dz > reach * reach) continue;
        }
        if (IsInsideRoad(part, point, horizontal, vertical, terrain)) return &part;
      }
    }
  }
  return nullptr;
}

bool RoadNet::Serialize(SerializeBinStream& stream, int32_t version, int maxName, std::string& error) {
  if (stream.IsLoading()) return Read(stream, version, maxName, error);
  Write(stream, version);
  return true;
}

bool RoadNet::Read(SerializeBinStream& stream, int32_t version, int maxName, std::string& error) {
  // Both containers are emptied together, since the table points into the map. A failed read
  // leaves the pieces read so far in place.
  cells_.clear();
  lookup_.clear();
  refusedEnds_ = false;
  // The smallest piece: the point count and the object id.
  constexpr int32_t kSmallestPart = 2 + 8;
  for (int x = 0; x < landRange_; ++x) {
    for (int z = 0; z < landRange_; ++z) {
      int32_t count = 0;
      if (!stream.CountFits(1, 4)) {
        error = "the data ends inside the road block";
        return false;
      }
      stream.Transfer(count);
      if (count == 0) continue;
      // Checked before the resize, so a corrupt count cannot trigger a huge allocation: 1000
      // pieces need at least 10000 bytes.
      if (!stream.CountFits(count, kSmallestPart)) {
        error = "road part count " + std::to_string(count) + " of cell " + std::to_string(x) + "," +
                std::to_string(z) + " exceeds the data";
        return false;
      }
      std::vector<RoadPart>& parts = Cell(Key(x, z));
      parts.resize(static_cast<size_t>(count));
      for (RoadPart& part : parts) {
        int16_t points = 0;
        stream.Transfer(points);
        // Three floats of 4 bytes, plus one kind byte from version 24 on.
        const int32_t pointSize = version >= 24 ? 13 : 12;
        if (points > static_cast<int16_t>(RoadPart::kMaxEnds)) {
          error = "road connection point count " + std::to_string(points) + " of cell " + std::to_string(x) + "," +
                  std::to_string(z) + " is above 4";
          refusedEnds_ = true;
          return false;
        }
        if (!stream.CountFits(points, pointSize)) {
          error = "road connection point count " + std::to_string(points) + " exceeds the data";
          return false;
        }
        part.points.resize(static_cast<size_t>(points));
        for (Vector3& point : part.points) {
          stream.Transfer(point.x);
          stream.Transfer(point.y);
          stream.Transfer(point.z);
        }
        part.pointBytes.assign(static_cast<size_t>(std::max<int16_t>(points, 0)), kRoadEndJoined);
        if (version >= 24) stream.TransferBinary(part.pointBytes.data(), points);
        stream.Transfer(part.objectId);
        if (version >= 16) {
          if (!ReadWorldFileName(stream, false, maxName, part.modelName) || !stream.CountFits(12, 4)) {
            error = "a road model name is cut or too long";
            return false;
          }
          stream.TransferMatrix4(part.transform);
        }
      }
    }
  }
  // Catches transfers that had no size check of their own, such as the object id.
  if (stream.GetError() != LSOK) {
    error = "the data ends inside the road block";
    return false;
  }
  return true;
}

void RoadNet::Write(SerializeBinStream& stream, int32_t version) const {
  for (int x = 0; x < landRange_; ++x) {
    for (int z = 0; z < landRange_; ++z) {
      const std::vector<RoadPart>& parts = Parts(x, z);
      // Transfer works in both directions on a variable, so this const method hands it local
      // copies. Empty cells are written as a zero count because Read walks the whole grid.
      int32_t count = static_cast<int32_t>(parts.size());
      stream.Transfer(count);
      for (const RoadPart& part : parts) {
        int16_t points = static_cast<int16_t>(part.points.size());
        stream.Transfer(points);
        Vector3 mean;
        for (Vector3 point : part.points) {
          stream.Transfer(point.x);
          stream.Transfer(point.y);
          stream.Transfer(point.z);
          mean = mean + point;
        }
        if (version >= 24) {
          std::vector<uint8_t> bytes = part.pointBytes;
          // Forces one byte per point, so the block keeps the size Read expects even if the arrays
          // differ in length.
          bytes.resize(part.points.size(), 0);
          stream.TransferBinary(bytes.data(), points);
        }
        int64_t id = part.objectId;
        stream.Transfer(id);
        if (version < 16) continue;
        std::string model = part.modelName;
        if (model.empty()) {
          model = kUnknownModel;
          // A piece without ends has nothing to average, and the test avoids dividing by zero. The
          // placeholder name is written to the file and comes back as the model name.
          if (points > 0) mean = mean * (1.0f / static_cast<float>(points));
          LstF("%s position=(%.2f,%.2f)", model.c_str(), static_cast<double>(mean.x), static_cast<double>(mean.z));
        }
        WriteWorldFileName(stream, model);
        Matrix4 transform = part.transform;
        stream.TransferMatrix4(transform);
      }
    }
  }
}
