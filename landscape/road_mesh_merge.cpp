/*
 * Appends one level of a road piece to a target shape, moved and turned by a frame. Vertices go
 * first: each one is matched to a target vertex or added, and the index it ends up with is kept in
 * a map. Faces are then rewritten through that map, and sections are appended over the byte ranges
 * where the faces landed. A weld index passed again for the same target lets later pieces share
 * the vertices of earlier ones.
 */
#include "landscape/road_mesh_merge.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"

namespace road_mesh_merge {
namespace {

constexpr uint16_t kNoSourcePoint = 0xFFFF;
// The vertex table's own merge tolerances, used without welding.
constexpr float kTableMergePosition = 0.01f;
constexpr float kTableMergeNormal = 0.0001f;

// The selection's place in the copy: the number after a leading ">", 0
// for every other name.
long SelectionNumber(const NamedSelection& selection) {
  // ">12" gives 12, while "road" and ">abc" both give 0.
  const char* const name = selection.GetName().CStr();
  if (name == nullptr || name[0] != '>') return 0;
  return std::strtol(name + 1, nullptr, 10);
}

// Tangents are directions, so they take the frame's orientation but not its translation.
VertexTangentPair TurnedPair(const VertexTangentPair& pair, const Matrix3& orientation) {
  return VertexTangentPair{PackNormal101010(orientation * UnpackNormal101010(pair.tangentU)),
                           PackNormal101010(orientation * UnpackNormal101010(pair.tangentV))};
}

bool PairsClose(const VertexTangentPair& a, const VertexTangentPair& b) {
  return (UnpackNormal101010(a.tangentU) - UnpackNormal101010(b.tangentU)).SquaredSize() <= kWeldNormalDistance2 &&
         (UnpackNormal101010(a.tangentV) - UnpackNormal101010(b.tangentV)).SquaredSize() <= kWeldNormalDistance2;
}

// One source vertex as it enters the target.
struct MergedVertex {
  Vector3 position;
  Vector3 normal;
  uint32_t flags;
  float u;
  float v;
  // Only 0 or 255: any non-zero source byte, or a source without a full byte table, becomes 255.
  uint8_t byte;
  VertexTangentPair pair;
};

// State of a single merge. Target, source and frame are held by reference and the index by
// pointer, so all of them must outlive Run.
class LevelMerge {
 public:
  LevelMerge(Shape& target, const Shape& source, const Matrix4& frame, VertexWeldIndex* index, bool weld)
      : target_(target), source_(source), frame_(frame), index_(index), weld_(weld) {}

  void Run(bool compact) {
    const VertexTableData* const from = source_.Data();
    // The smaller of the declared count and the stored positions bounds every read. An empty
    // source leaves the target untouched, including its sections and textures.
    const int32_t sourceCount = from != nullptr ? std::min(source_.VertexCount(), from->positions.Size()) : 0;
    if (sourceCount <= 0) return;
    target_.EnsureData();
    VertexTableData& into = *target_.Data();
    const int32_t targetCount = target_.VertexCount();
    // Must come before any vertex is placed, because it sets the scale that every added vertex is
    // stored with.
    PrepareRange(*from, targetCount);
    // Tables condensed to one shared value need an entry per vertex before differing vertices can
    // be appended.
    into.clipFlags.Expand();
    into.normals.Expand();
    into.uv0.Values().Expand();
    target_.Reserve(targetCount + sourceCount);
    const bool sourcePairs = from->tangentPairs.Size() >= sourceCount;
    const bool sourceBytes = from->vertexBytes.Size() >= sourceCount;
    // An existing table counts only if the target has vertices; otherwise 0 >= 0 would switch
    // pairs on for a first piece that has none.
    writePairs_ = weld_ && (sourcePairs || (targetCount > 0 && into.tangentPairs.Size() >= targetCount));
    writeBytes_ = weld_ && (sourceBytes || (targetCount > 0 && into.vertexBytes.Size() >= targetCount));
    // Earlier vertices get empty pairs, so that a pair's index stays equal to its vertex's index.
    if (writePairs_ && into.tangentPairs.Size() < targetCount) {
      const int32_t had = into.tangentPairs.Size();
      into.tangentPairs.Resize(targetCount);
      for (int32_t i = had; i < targetCount; ++i) into.tangentPairs[i] = VertexTangentPair{};
    }
    if (writeBytes_ && into.vertexBytes.Size() < targetCount) {
      const int32_t had = into.vertexBytes.Size();
      into.vertexBytes.Resize(targetCount);
      for (int32_t i = had; i < targetCount; ++i) into.vertexBytes[i] = 1;
    }
    // Most pieces fit the local buffer.
    if (static_cast<size_t>(sourceCount) > localMap_.size()) spilledMap_.resize(static_cast<size_t>(sourceCount));
    // 512 vertices still use the local buffer; 513 go to the vector.
    map_ = static_cast<size_t>(sourceCount) > localMap_.size() ? spilledMap_.data() : localMap_.data();
    mapSize_ = static_cast<size_t>(sourceCount);
    for (int32_t i = 0; i < sourceCount; ++i) {
      MergedVertex vertex{frame_.TransformPoint(from->positions[i]),
                          frame_.orientation * UnpackNormal101010(from->normals[i]),
                          from->clipFlags[i],
                          from->uv0.GetU(i),
                          from->uv0.GetV(i),
                          static_cast<uint8_t>(sourceBytes && from->vertexBytes[i] == 0 ? 0 : 255),
                          sourcePairs ? TurnedPair(from->tangentPairs[i], frame_.orientation) : VertexTangentPair{}};
      // The map holds 16-bit indices, as faces do, so the target's vertex indices must stay within
      // 65535.
      map_[static_cast<size_t>(i)] = static_cast<uint16_t>(Place(vertex));
    }
    // Vertices gained in this merge have no point of their own; entries that already exist are
    // kept.
    if (target_.vertexToPoint.Size() < target_.VertexCount()) {
      const int32_t had = target_.vertexToPoint.Size();
      target_.vertexToPoint.Resize(target_.VertexCount());
      for (int32_t k = had; k < target_.VertexCount(); ++k) target_.vertexToPoint[k] = kNoSourcePoint;
    }
    // Needs the finished map, since a face may refer to any source vertex.
    CopyFaces();
    if (compact) {
      into.clipFlags.CondenseIfUniform();
      into.normals.CondenseIfUniform();
      into.uv0.Values().CondenseIfUniform();
    }
    // The set of tables in use may have changed, for instance when this source brought the first
    // tangent pairs.
    target_.vertexDeclarationChosen = false;
    for (const Ref<Texture>& texture : source_.textures) {
      if (std::find(target_.textures.begin(), target_.textures.end(), texture) == target_.textures.end()) {
        target_.textures.Add(texture);
      }
    }
    target_.special |= source_.special;
  }

 private:
  void PrepareRange(const VertexTableData& from, int32_t targetCount) {
    UVSet& uv = target_.Data()->uv0;
    // A filled target keeps its scale and has its range widened to cover both: u of 0 to 1 joined
    // with 2 to 3 gives 0 to 3. An empty target takes the source's range.
    if (targetCount > 0) {
      scale_ = uv.Scale();
      const UVPair low{std::min(uv.Minimum().u, from.uv0.Minimum().u), std::min(uv.Minimum().v, from.uv0.Minimum().v)};
      const UVPair high{std::max(uv.Maximum().u, from.uv0.Maximum().u),
                        std::max(uv.Maximum().v, from.uv0.Maximum().v)};
      uv.SetRange(scale_, low, high);
    } else {
      scale_ = uv.InitRange(from.uv0.Minimum(), from.uv0.Maximum());
    }
  }

  // The box covers x and z only, so vertices at other heights can turn up as candidates; the
  // distance test in Place rejects them.
  VertexWeldIndex::Box BoxAt(const Vector3& p) const {
    return {p.x - kWeldBoxHalf, p.x + kWeldBoxHalf, p.z - kWeldBoxHalf, p.z + kWeldBoxHalf};
  }

  // Compares everything except position, which the caller has already checked. Bytes and pairs
  // count only when this merge writes them.
  bool Same(int32_t candidate, const MergedVertex& vertex) const {
    const VertexTableData& into = *target_.Data();
    if ((UnpackNormal101010(into.normals[candidate]) - vertex.normal).SquaredSize() > kWeldNormalDistance2) {
      return false;
    }
    if (into.clipFlags[candidate] != vertex.flags) return false;
    if (std::abs(into.uv0.GetU(candidate) - vertex.u) > kWeldUVDifference ||
        std::abs(into.uv0.GetV(candidate) - vertex.v) > kWeldUVDifference) {
      return false;
    }
    if (writeBytes_ && candidate < into.vertexBytes.Size() && into.vertexBytes[candidate] != vertex.byte) return false;
    return !writePairs_ || candidate >= into.tangentPairs.Size() || PairsClose(into.tangentPairs[candidate], vertex.pair);
  }

  // Returns the target index that stands for the vertex. With welding but no index, every vertex
  // is appended. The parameter is a copy because its position may be changed below.
  int32_t Place(MergedVertex vertex) {
    if (!weld_) {
      return target_.AddVertexMerged(vertex.position, vertex.normal, vertex.flags, scale_, vertex.u, vertex.v, nullptr,
                                     -1, kTableMergePosition, kTableMergeNormal, nullptr, UVPair());
    }
    VertexTableData& into = *target_.Data();
    if (index_ != nullptr) {
      std::vector<int32_t>& candidates = index_->Candidates();
      candidates.clear();
      index_->Query(BoxAt(vertex.position), candidates);
      int32_t near = -1;
      float nearest = kWeldNearDistance2;
      for (const int32_t candidate : candidates) {
        if (candidate < 0 || candidate >= into.positions.Size()) continue;
        const float distance = (into.positions[candidate] - vertex.position).SquaredSize();
        if (distance > kWeldNearDistance2) continue;
        // The first full match wins, even if another candidate lies nearer.
        if (Same(candidate, vertex)) return candidate;
        // The test for no neighbour yet also admits one exactly at the limit, which the strict
        // comparison alone would miss.
        if (near < 0 || distance < nearest) {
          near = candidate;
          nearest = distance;
        }
      }
      // A close neighbour that differs in normal, flags or texture coordinates cannot be shared,
      // but taking its exact position keeps the surface free of a gap.
      if (near >= 0) vertex.position = into.positions[near];
    }
    const int32_t added = target_.AppendVertex(vertex.position, vertex.normal, vertex.flags, scale_, vertex.u, vertex.v);
    if (writeBytes_) {
      into.vertexBytes.Resize(added + 1);
      into.vertexBytes[added] = vertex.byte;
    }
    if (writePairs_) {
      into.tangentPairs.Resize(added + 1);
      into.tangentPairs[added] = vertex.pair;
    }
    // Indexed at the adjusted position, so later vertices, even of the same piece, can weld to
    // this one.
    if (index_ != nullptr) index_->Insert(BoxAt(vertex.position), added);
    return added;
  }

  void CopyFace(const FaceData& from, int32_t offset, FaceData& into) {
    const int16_t n = from.VertexCountAt(offset);
    if (n <= 0) return;
    if (static_cast<size_t>(n) > localFace_.size()) spilledFace_.resize(static_cast<size_t>(n));
    uint16_t* const face = static_cast<size_t>(n) > localFace_.size() ? spilledFace_.data() : localFace_.data();
    for (int16_t k = 0; k < n; ++k) {
      const uint16_t vertex = from.VertexAt(offset, k);
      face[k] = vertex < mapSize_ ? map_[vertex] : vertex;
    }
    into.AddFace(face, n);
  }

  void CopyFaces() {
    const FaceData* const from = source_.Faces();
    if (from == nullptr) return;
    FaceData& into = target_.polygons.EnsureFaces();
    // Makes room for all source faces at once instead of growing with each face.
    into.bytes.Realloc(into.bytes.Size() + from->ByteLength());
    const PolygonStore::Sections& sections = source_.Sections();
    // Without named selections, the source's sections are carried over one by one in their order.
    if (source_.namedSelections.Empty()) {
      for (const ShapeSection& section : sections) {
        const int32_t begin = into.ByteLength();
        for (int32_t at = std::max(section.begin, 0); at < section.end && from->HasFaceAt(at); at = from->NextFace(at)) {
          CopyFace(*from, at, into);
        }
        AddSection(section, begin, into.ByteLength());
      }
      return;
    }
    std::vector<const NamedSelection*> ordered;
    for (const NamedSelection& selection : source_.namedSelections) ordered.push_back(&selection);
    // Unnumbered names count as 0 and the sort is stable: ">2", "b", ">1", "a" become "b", "a",
    // ">1", ">2".
    std::stable_sort(ordered.begin(), ordered.end(), [](const NamedSelection* a, const NamedSelection* b) {
      return SelectionNumber(*a) < SelectionNumber(*b);
    });
    // Each selection becomes one run of faces, so a face in two selections is copied twice and a
    // face in none is left out.
    for (const NamedSelection* const selection : ordered) {
      const int32_t begin = into.ByteLength();
      const ShapeSection* holder = nullptr;
      for (const int32_t offset : selection->GetFaceOffsets(source_)) {
        if (offset < 0 || !from->HasFaceAt(offset)) continue;
        CopyFace(*from, offset, into);
        // The section holding the selection's first such face lends its properties to the whole
        // run, so the search ends once it is found.
        if (holder != nullptr) continue;
        for (const ShapeSection& section : sections) {
          if (offset >= section.begin && offset < section.end) {
            holder = &section;
            break;
          }
        }
      }
      // A selection without a usable face adds no section.
      if (holder != nullptr) AddSection(*holder, begin, into.ByteLength());
    }
  }

  void AddSection(const ShapeSection& section, int32_t begin, int32_t end) {
    // Everything but the range is inherited, since the source's byte offsets mean nothing in the
    // target.
    ShapeSection appended = section;
    appended.begin = begin;
    appended.end = end;
    target_.polygons.AddSection(appended);
  }

  Shape& target_;
  const Shape& source_;
  const Matrix4& frame_;
  VertexWeldIndex* index_;
  bool weld_;
  bool writePairs_ = false;
  bool writeBytes_ = false;
  UVPair scale_{};
  std::array<uint16_t, 512> localMap_;
  std::vector<uint16_t> spilledMap_;
  // May point into this object's own buffer, so a copy made after Run would still refer to the
  // original.
  uint16_t* map_ = nullptr;
  size_t mapSize_ = 0;
  std::array<uint16_t, 32> localFace_;
  std::vector<uint16_t> spilledFace_;
};

}  // namespace
}  // namespace road_mesh_merge

// The index is neither queried nor filled unless weld is set; the vertex table's own merging is
// used then.
void MergeRoadLevel(Shape& target, const Shape& source, const LODShape*, const Matrix4& frame,
                    VertexWeldIndex* weldIndex, bool weld, bool compact) {
  road_mesh_merge::LevelMerge(target, source, frame, weldIndex, weld).Run(compact);
}
