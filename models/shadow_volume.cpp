// Shape::PrepareShadowVolume: a shadow-volume level is extruded away from a
// light, so every edge two triangles share needs a zero-area quad that can
// stretch when they move apart. Each triangle edge is paired with the
// opposite edge of the neighbour whose normal is closest to its own, the
// quad's two triangles follow the faces they join, and the selections name
// the new faces.

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"

namespace shadow_volume {

// Faces with any of these flags are not part of the volume: shadows off,
// hidden, proxy.
constexpr uint32_t kShadowOff = 0x20u;
constexpr uint32_t kProxyFace = 0x10000000u;
constexpr uint32_t kExcluded = kShadowOff | 0x400000u | kProxyFace;

// A repeated message is written this many times per level at most; a
// broken level of thousands of faces would otherwise write one line per
// face for every edge searched.
constexpr int32_t kMaxRepeatedLines = 64;

// One source face: where its record starts, its vertex count and its flags. They are read once, so
// that the later steps reach a face by its number instead of walking the records again.
struct FaceRecord {
  int32_t offset = 0;
  int16_t vertexCount = 0;
  uint32_t special = 0;
};

// The new triangles that follow one source face in the rebuilt data, one slot for each of its
// edges. They are numbered as if all added faces came after the source faces.
struct Attached {
  int32_t faces[3] = {};
  int32_t count = 0;
};

// Closes one level in passes that share the members below: faces are recorded and their edges
// filed, edges are paired and the quads gathered in added_, the face data is rebuilt with each new
// triangle behind its owner, and messages held back are summed up. The level's faces stay
// untouched until Reorder, because the offsets in records_ point into them. An instance is meant
// for one Run.
class Preparation {
 public:
  Preparation(Shape& level, const char* modelName) : level_(level), name_(modelName != nullptr ? modelName : "") {}

  void Run() {
    CollectFaces();
    PairEdges();
    Reorder();
    ReportLeftOut();
  }

 private:
  // Several vertices may stand on one point, so edges are matched by point and not by vertex.
  // Where vertexToPoint has no entry, the vertex number serves as its own point.
  int32_t PointOf(int32_t vertex) const {
    return level_.vertexToPoint.Empty() || vertex >= level_.vertexToPoint.Size() ? vertex
                                                                                  : level_.vertexToPoint[vertex];
  }
  bool SamePoint(int32_t a, int32_t b) const { return a == b || PointOf(a) == PointOf(b); }
  uint16_t Vertex(int32_t face, int32_t k) const { return faces_.VertexAt(records_[face].offset, k); }
  // Edge 0 runs from the last vertex to the first, edge 1 from the first to
  // the second, edge 2 from the second to the third.
  int32_t EdgeStart(int32_t face, int32_t edge) const { return Vertex(face, (edge + 2) % 3); }
  int32_t EdgeEnd(int32_t face, int32_t edge) const { return Vertex(face, edge); }
  // Packs a directed edge, with its start in the upper 32 bits and its end in the lower. Going
  // through uint32_t keeps a sign from spreading into the upper half. The edges 5 to 7 and 7 to 5
  // get different keys, which is what lets PairEdges ask for the opposite direction.
  static uint64_t Key(int32_t from, int32_t to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
  }
  // Proxy faces are left out of the volume without a message, and so are faces excluded by the
  // hidden flag alone.
  bool IsShadowOffWarning(int32_t face) const {
    return (records_[face].special & kShadowOff) != 0 && (records_[face].special & kProxyFace) == 0;
  }

  // Writes one message or, past the limit for its kind, only counts it for ReportLeftOut. Of 100
  // errors, 64 are written and 36 counted.
  void Repeat(bool warning) {
    int32_t& written = warning ? warningsWritten_ : errorsWritten_;
    if (written >= kMaxRepeatedLines) {
      (warning ? warningsLeftOut_ : errorsLeftOut_)++;
      return;
    }
    ++written;
    if (warning) {
      LstF("Warning: %s: Some non proxy polygons doesn't have the 'Enable shadow' checked. The geometry might not "
           "be closed therefore.",
           name_);
    } else {
      LstF("Error: %s: Shadow polygon doesn't have 3 vertices - it has not been considered.", name_);
    }
  }

  void CollectFaces() {
    const int32_t properties = level_.faceProperties.Size();
    for (int32_t offset = 0; static_cast<int32_t>(records_.size()) < faces_.faceCount && faces_.HasFaceAt(offset);
         offset = faces_.NextFace(offset)) {
      FaceRecord record;
      record.offset = offset;
      record.vertexCount = faces_.VertexCountAt(offset);
      const int32_t face = static_cast<int32_t>(records_.size());
      // The properties may be fewer than the faces; a face beyond their end counts as having no
      // flags.
      record.special = face < properties ? level_.faceProperties[face].special : 0;
      records_.push_back(record);
    }
    attached_.assign(records_.size(), Attached{});
    // One flag per triangle edge at face * 3 + edge, so edge 2 of face 4 has slot 14. The same
    // number stands for the edge in edgesFrom_, where dividing by 3 gives back the face and the
    // remainder the edge.
    done_.assign(records_.size() * 3, false);
    const VertexTableData* const data = level_.Data();
    const int32_t vertexCount = data != nullptr ? data->positions.Size() : 0;
    for (size_t face = 0; face < records_.size(); ++face) {
      const int32_t i = static_cast<int32_t>(face);
      if ((records_[face].special & kExcluded) != 0) {
        if (IsShadowOffWarning(i)) {
          repeatedFaces_.push_back(i);
          ++repeatedWarnings_;
        }
        continue;
      }
      if (records_[face].vertexCount != 3) {
        repeatedFaces_.push_back(i);
        continue;
      }
      bool inTable = true;
      for (int32_t k = 0; k < 3; ++k) inTable = inTable && Vertex(i, k) < vertexCount;
      // A triangle that names a vertex outside the table takes no part, because PairEdges reads
      // positions by these numbers without another check.
      if (!inTable) continue;
      triangles_.push_back(i);
      for (int32_t edge = 0; edge < 3; ++edge) {
        edgesFrom_[Key(PointOf(EdgeStart(i, edge)), PointOf(EdgeEnd(i, edge)))].push_back(i * 3 + edge);
      }
    }
  }

  // What a search over every face says of the faces it cannot use.
  void ReportSearch() {
    // Once both kinds are at their limit, adding the totals gives the same counts as walking the
    // list, and spares that walk for each further edge search.
    if (warningsWritten_ >= kMaxRepeatedLines && errorsWritten_ >= kMaxRepeatedLines) {
      warningsLeftOut_ += repeatedWarnings_;
      errorsLeftOut_ += static_cast<int32_t>(repeatedFaces_.size()) - repeatedWarnings_;
      return;
    }
    for (const int32_t face : repeatedFaces_) Repeat(IsShadowOffWarning(face));
  }

  // The normal of the first vertex stands for the whole face.
  Vector3 NormalOf(int32_t face) const { return UnpackNormal101010(level_.Data()->normals[Vertex(face, 0)]); }

  // Returns the number of the new triangle counted on from the source faces: with 10 of them the
  // first is 10 and the next 11. Reorder subtracts the 10 again to find the record in added_.
  int32_t AppendTriangle(int32_t a, int32_t b, int32_t c) {
    const uint16_t vertices[3] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)};
    added_.AddFace(vertices, 3);
    return static_cast<int32_t>(records_.size()) + added_.faceCount - 1;
  }

  // Joins each open edge from a to b with an unused edge from b to a, since neighbours wound the
  // same way run through their common edge in opposite directions. Both edges are marked together,
  // so the neighbour does not pair again when its own turn comes.
  void PairEdges() {
    const AutoArray<Vector3>& positions = level_.Data()->positions;
    size_t next = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(records_.size()); ++i) {
      if ((records_[static_cast<size_t>(i)].special & kExcluded) != 0) {
        if (IsShadowOffWarning(i)) Repeat(true);
        continue;
      }
      if (records_[static_cast<size_t>(i)].vertexCount != 3) {
        Repeat(false);
        continue;
      }
      // The list is in face order, so one cursor is enough. A face that gets here without being
      // next in it had a vertex outside the table.
      if (next >= triangles_.size() || triangles_[next] != i) continue;
      ++next;
      const Vector3 normal = NormalOf(i);
      const int32_t v0 = Vertex(i, 0);
      const int32_t v1 = Vertex(i, 1);
      const int32_t v2 = Vertex(i, 2);
      // This compares places and not point numbers, and it only warns: the triangle still takes
      // part in the pairing.
      if (positions[v0] == positions[v1] || positions[v1] == positions[v2] || positions[v2] == positions[v0]) {
        LstF("Warning: %s: Degenerated triangle found on source triangles (%d,%d,%d)", name_, PointOf(v0),
             PointOf(v1), PointOf(v2));
      }
      for (int32_t edge = 0; edge < 3; ++edge) {
        if (done_[static_cast<size_t>(i * 3 + edge)]) continue;
        const int32_t a = EdgeStart(i, edge);
        const int32_t b = EdgeEnd(i, edge);
        ReportSearch();
        int32_t best = -1;
        float bestDot = 0.0f;
        const auto found = edgesFrom_.find(Key(PointOf(b), PointOf(a)));
        if (found != edgesFrom_.end()) {
          for (const int32_t candidate : found->second) {
            if (done_[static_cast<size_t>(candidate)]) continue;
            const float dot = normal.Dot(NormalOf(candidate / 3));
            // More than two faces can meet at an edge; with dots of 0.2 and 0.9 the second
            // candidate wins. On a tie the earlier one stays. The test of best is needed because
            // even the greatest dot may be negative.
            if (best < 0 || dot > bestDot) {
              best = candidate;
              bestDot = dot;
            }
          }
        }
        if (best < 0) {
          // Vertices exist whenever a triangle does, so the point form.
          LstF("Error: %s: Opposite edge to P(%d, %d) was not found - shadow geometry is not closed.", name_,
               PointOf(a), PointOf(b));
          continue;
        }
        // Room is checked for both triangles before either edge is marked, so a quad is never
        // added by half.
        if (static_cast<int32_t>(records_.size()) + added_.faceCount + 2 > Shape::kMaxVertexCount) {
          if (!fullReported_) {
            LstF("Error: %s: Shadow volume has too many faces - further edges are left open.", name_);
            fullReported_ = true;
          }
          continue;
        }
        const int32_t j = best / 3;
        // The found edge runs the other way, so c lies on the point of b and d on the point of a,
        // though the vertices may differ.
        const int32_t c = EdgeStart(j, best % 3);
        const int32_t d = EdgeEnd(j, best % 3);
        done_[static_cast<size_t>(i * 3 + edge)] = true;
        done_[static_cast<size_t>(best)] = true;
        // Say a, b is 1, 2 and c, d is 7, 6: the triangles are (1, 6, 2) and (7, 2, 6). Each runs
        // against the edge it joins, 2 to 1 and 6 to 7, which keeps the winding consistent.
        Attach(i, AppendTriangle(a, d, b));
        Attach(j, AppendTriangle(c, b, d));
      }
    }
  }

  void Attach(int32_t face, int32_t added) {
    Attached& list = attached_[static_cast<size_t>(face)];
    if (list.count < 3) list.faces[list.count++] = added;
  }

  // Puts each source face and its new triangles side by side, with the properties in the same
  // order. firstOf and countOf keep where each source face went: if face 0 gained two triangles
  // and face 1 three, face 1 now starts at 3 and covers 4 faces. With nothing added the level is
  // left as it is.
  void Reorder() {
    if (added_.faceCount == 0) return;
    Ref<FaceData> reordered = new FaceData;
    AutoArray<PolyProperties> properties;
    std::vector<int32_t> firstOf(records_.size());
    std::vector<int32_t> countOf(records_.size());
    std::vector<int32_t> addedOffsets;
    for (int32_t offset = 0; static_cast<int32_t>(addedOffsets.size()) < added_.faceCount;
         offset = added_.NextFace(offset)) {
      addedOffsets.push_back(offset);
    }
    const auto append = [&](const FaceData& from, int32_t offset) {
      reordered->Append(from.bytes.Data() + offset, FaceData::FaceBytes(from.VertexCountAt(offset)), 1);
    };
    for (size_t face = 0; face < records_.size(); ++face) {
      firstOf[face] = reordered->faceCount;
      append(faces_, records_[face].offset);
      properties.Add(face < static_cast<size_t>(level_.faceProperties.Size())
                         ? PolyProperties(level_.faceProperties[static_cast<int32_t>(face)])
                         : PolyProperties{});
      const Attached& list = attached_[face];
      for (int32_t k = 0; k < list.count; ++k) {
        append(added_, addedOffsets[static_cast<size_t>(list.faces[k] - static_cast<int32_t>(records_.size()))]);
        properties.Add(PolyProperties{});
      }
      countOf[face] = reordered->faceCount - firstOf[face];
    }
    // All reading through faces_ must be done by now, as the offsets in records_ do not describe
    // the new data.
    level_.Faces()->MoveFrom(*reordered);
    level_.faceProperties = std::move(properties);
    level_.InvalidateFaceOffsets();
    // The sections are built again from the face records; until then one
    // section covers the store.
    PolygonStore::Sections& sections = level_.Sections();
    sections.Resize(0);
    ShapeSection all;
    all.begin = 0;
    all.end = level_.Faces()->ByteLength();
    sections.Add(all);
    RenumberSelections(firstOf, countOf);
  }

  // Replaces each selected face by its whole new range, so the added triangles are selected along
  // with their source. With a first of 3 and a count of 4, an entry for face 1 becomes 3, 4, 5 and
  // 6. Entries outside the source faces are dropped, and each new entry gets the weight 255
  // whatever the old one had.
  void RenumberSelections(const std::vector<int32_t>& firstOf, const std::vector<int32_t>& countOf) {
    std::vector<WeightedIndex> entries;
    for (NamedSelection& selection : level_.namedSelections) {
      const Selection& faces = selection.Faces();
      if (faces.Size() == 0) continue;
      entries.clear();
      for (int32_t i = 0; i < faces.Size(); ++i) {
        const int32_t face = faces.Indices()[i];
        if (face < 0 || face >= static_cast<int32_t>(firstOf.size())) continue;
        for (int32_t k = 0; k < countOf[static_cast<size_t>(face)]; ++k) {
          entries.push_back({static_cast<int16_t>(firstOf[static_cast<size_t>(face)] + k), 255});
        }
      }
      selection.Faces().Assign(Selection(entries.data(), static_cast<int32_t>(entries.size())));
    }
  }

  void ReportLeftOut() const {
    if (warningsLeftOut_ > 0) {
      LstF("Warning: %s: the 'Enable shadow' warning was repeated %d more times", name_, warningsLeftOut_);
    }
    if (errorsLeftOut_ > 0) {
      LstF("Error: %s: the '3 vertices' error was repeated %d more times", name_, errorsLeftOut_);
    }
  }

  Shape& level_;
  const char* const name_;
  // Must stay declared after level_, which its initializer reads.
  const FaceData& faces_ = *level_.Faces();
  std::vector<FaceRecord> records_;
  std::vector<Attached> attached_;
  std::vector<bool> done_;
  // Faces that every edge search reports, in face order.
  std::vector<int32_t> repeatedFaces_;
  int32_t repeatedWarnings_ = 0;
  // Triangles that take part, in face order.
  std::vector<int32_t> triangles_;
  // Triangle edges by their (from, to) points, in face and edge order, so
  // a search meets the candidates in the order a walk over the faces would.
  std::unordered_map<uint64_t, std::vector<int32_t>> edgesFrom_;
  FaceData added_;
  int32_t warningsWritten_ = 0;
  int32_t errorsWritten_ = 0;
  int32_t warningsLeftOut_ = 0;
  int32_t errorsLeftOut_ = 0;
  bool fullReported_ = false;
};

}  // namespace shadow_volume

void Shape::PrepareShadowVolume(const LODShape* model, bool split, const char* modelName) {
  const char* const name = modelName != nullptr ? modelName : "";
  for (const NamedSelection& selection : namedSelections) {
    if (!selection.NeedsSections()) continue;
    LstF("Warning: %s:%s, Selection %s needs a section. The shadow volume may not work well.", name,
         model != nullptr ? model->GetLevelName(this) : "", selection.GetName().CStr());
  }
  VertexTableData* const data = Data();
  if (VertexCount() > 0 && data != nullptr && data->uv1.Size() == VertexCount()) {
    LstF("Warning: %s: Shadow volume LOD contains 2nd UV set.", name);
    data->uv1 = UVSet();
  }
  if (FaceCount() == 0 || data == nullptr) return;
  // Splitting has to come before the pairing, which records vertex numbers. The two sides of a
  // quad can only move apart when they use different vertices; if the split fails, that is
  // reported and the pairing still runs.
  if (split && !SplitSharedVertices()) {
    LstF("Error: %s: Shadow volume has too many vertices to split - some faces share them.", name);
  }
  shadow_volume::Preparation(*this, name).Run();
}
