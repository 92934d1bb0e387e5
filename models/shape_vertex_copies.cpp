// Copies of a level's vertices: a vertex duplicated with everything that
// names it (its source point, its weight in each selection, its place in
// each keyframe), and the split that gives every face vertices of its own.

#include <cstring>
#include <vector>

#include "models/shape.h"

namespace shape_vertex_copies {

// Appends each copy to every selection that holds its original, with the
// original's weight, and to every keyframe phase.
void ShareCopies(Shape& level, const std::vector<std::pair<int32_t, int32_t>>& copies) {
  if (copies.empty()) return;
  // The count must already include the copies, because weightOf is indexed by them too; the
  // vertices are therefore appended first.
  const int32_t vertexCount = level.VertexCount();
  std::vector<int32_t> weightOf;
  for (NamedSelection& selection : level.namedSelections) {
    Selection& points = selection.Points();
    if (points.Size() == 0) continue;
    // -1 marks a vertex outside the selection, since 0 can be a weight. A vertex listed twice
    // keeps its first weight.
    weightOf.assign(static_cast<size_t>(vertexCount), -1);
    for (int32_t i = 0; i < points.Size(); ++i) {
      const int32_t vertex = points.Indices()[i];
      if (vertex >= 0 && vertex < vertexCount && weightOf[static_cast<size_t>(vertex)] < 0) {
        weightOf[static_cast<size_t>(vertex)] = points.WeightAt(i);
      }
    }
    for (const auto& [original, copy] : copies) {
      const int32_t weight = weightOf[static_cast<size_t>(original)];
      if (weight < 0) continue;
      points.Insert(static_cast<int16_t>(copy), static_cast<uint8_t>(weight));
      // Lets a later pair take this copy as its original.
      weightOf[static_cast<size_t>(copy)] = weight;
    }
  }
  for (AnimationPhase& phase : level.phases) {
    for (const auto& [original, copy] : copies) {
      // A phase grows only at its next free place, so the pairs have to come in the order the
      // copies were made: with 500 points, (3, 500) and then (7, 501) are both taken.
      if (original < phase.points.Size() && copy == phase.points.Size()) {
        // Copied to a temporary first, since Add may move the storage the original lies in.
        phase.points.Add(Vector3(phase.points[original]));
      }
    }
  }
}

}  // namespace shape_vertex_copies

// Returns -1 when there is no data, the vertex is out of range or the table is full. Selections
// and phases are left to the caller, who passes the pair to ShareVertexCopies.
int32_t Shape::CopyVertexData(int32_t vertex) {
  const VertexTableData* const data = Data();
  if (data == nullptr || vertex < 0 || vertex >= data->positions.Size()) return -1;
  if (data->positions.Size() >= kMaxVertexCount) return -1;
  const int32_t copy = AppendVertexCopy(vertex);
  if (vertex < vertexToPoint.Size()) SetVertexPoint(copy, vertexToPoint[vertex]);
  return copy;
}

void Shape::ShareVertexCopies(const std::vector<std::pair<int32_t, int32_t>>& copies) {
  shape_vertex_copies::ShareCopies(*this, copies);
}

int32_t Shape::DuplicateVertex(int32_t vertex) {
  const int32_t copy = CopyVertexData(vertex);
  if (copy >= 0) ShareVertexCopies({{vertex, copy}});
  return copy;
}

void Shape::SetVertexPoint(int32_t vertex, int32_t point) {
  if (vertex < 0) return;
  const int32_t oldSize = vertexToPoint.Size();
  // With 10 entries and vertex 12 the table grows to 13: entries 10 and 11 get 0xFFFF and 12 gets
  // the point.
  if (vertex >= oldSize) {
    vertexToPoint.Resize(vertex + 1);
    for (int32_t i = oldSize; i < vertex; ++i) vertexToPoint[i] = 0xFFFF;
  }
  vertexToPoint[vertex] = static_cast<uint16_t>(point);
}

// The first corner that names a vertex keeps it, and each later one, even in the same face, gets a
// copy. False means that some corner got no copy and still shares its vertex.
bool Shape::SplitSharedVertices() {
  FaceData* const faces = Faces();
  if (faces == nullptr || Data() == nullptr) return true;
  const int32_t vertexCount = Data()->positions.Size();
  std::vector<bool> used(static_cast<size_t>(vertexCount), false);
  std::vector<std::pair<int32_t, int32_t>> copies;
  bool complete = true;
  for (int32_t offset = 0, face = 0; face < faces->faceCount && faces->HasFaceAt(offset);
       offset = faces->NextFace(offset), ++face) {
    const int16_t n = faces->VertexCountAt(offset);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t vertex = faces->VertexAt(offset, k);
      if (vertex >= vertexCount) continue;
      if (!used[static_cast<size_t>(vertex)]) {
        used[static_cast<size_t>(vertex)] = true;
        continue;
      }
      const int32_t copy = CopyVertexData(vertex);
      if (copy < 0) {
        complete = false;
        continue;
      }
      copies.emplace_back(vertex, copy);
      const uint16_t stored = static_cast<uint16_t>(copy);
      std::memcpy(faces->bytes.Data() + offset + 2 + 2 * k, &stored, sizeof stored);
    }
  }
  ShareVertexCopies(copies);
  return complete;
}
