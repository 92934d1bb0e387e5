// Shape::SortVertices: the vertices of a freshly read source level grouped
// by their clip flags' user bits and by source point.

#include <algorithm>
#include <numeric>
#include <vector>

#include "models/shape.h"
#include "models/source/source_level_context.h"

namespace level_sort {

// order[i] names the old place of the value that moves to place i: the order 2, 0, 1 turns a, b, c
// into c, a, b.
template <class Array>
void Permute(Array& values, const std::vector<int32_t>& order) {
  Array sorted;
  sorted.Resize(static_cast<int>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) sorted[static_cast<int>(i)] = values[order[i]];
  values = std::move(sorted);
}

void PermuteCondensed(CondensedArray<uint32_t>& values, const std::vector<int32_t>& order) {
  // An array without one entry for each vertex, such as an empty second coordinate set, is left as
  // it is.
  if (values.Size() != static_cast<int>(order.size())) return;
  // A condensed array has to be spread out to one entry for each vertex before it can be permuted.
  values.Expand();
  Permute(values.PlainArray(), order);
  values.CondenseIfUniform();
}

// A selection's points renumbered, kept ascending with their weights.
void RenumberSelection(Selection& points, const std::vector<int32_t>& newIndex) {
  const int32_t n = points.Size();
  if (n == 0) return;
  std::vector<WeightedIndex> entries;
  entries.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t old = points.Indices()[i];
    const int32_t renumbered = old >= 0 && old < static_cast<int32_t>(newIndex.size()) ? newIndex[old] : old;
    entries.push_back({static_cast<int16_t>(renumbered), points.WeightAt(i)});
  }
  // Renumbering breaks the ascending order, so index and weight are sorted together as pairs.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WeightedIndex& a, const WeightedIndex& b) { return a.index < b.index; });
  const bool weighted = !points.Weights().Empty();
  for (int32_t i = 0; i < n; ++i) {
    points.Indices().Indices()[i] = entries[static_cast<size_t>(i)].index;
    if (weighted) points.Weights()[i] = entries[static_cast<size_t>(i)].weight;
  }
}

}  // namespace level_sort

void Shape::SortVertices() {
  const int32_t n = VertexCount();
  VertexTableData* const data = Data();
  // The sort needs a source point and a position for each vertex; otherwise the level stays
  // unsorted.
  if (data == nullptr || n <= 1 || vertexToPoint.Size() != n || data->positions.Size() != n) return;
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  const CondensedArray<uint32_t>& clip = data->clipFlags;
  // Bits 16 to 27 of the clip flags come first, then the point: flags 0 with point 7 go before
  // flags 0x10000 with point 2. Ties keep their old order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const uint32_t flagsA = clip[a] & 0x0FFF0000u;
    const uint32_t flagsB = clip[b] & 0x0FFF0000u;
    if (flagsA != flagsB) return flagsA < flagsB;
    return vertexToPoint[a] < vertexToPoint[b];
  });
  // The inverse of order, from old index to new, for everything that refers to vertices: the order
  // 2, 0, 1 gives 1, 2, 0.
  std::vector<int32_t> newIndex(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) newIndex[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;

  level_sort::Permute(data->positions, order);
  level_sort::PermuteCondensed(data->normals, order);
  level_sort::PermuteCondensed(data->clipFlags, order);
  level_sort::PermuteCondensed(data->uv0.Values(), order);
  level_sort::PermuteCondensed(data->uv1.Values(), order);
  level_sort::Permute(vertexToPoint, order);
  for (AnimationPhase& phase : phases) {
    if (phase.points.Size() == n) level_sort::Permute(phase.points, order);
  }

  for (uint16_t& vertex : pointToVertex) {
    // Entries that name no vertex, such as 0xFFFF, stay unchanged.
    if (vertex < n) vertex = static_cast<uint16_t>(newIndex[vertex]);
  }
  if (FaceData* const faces = Faces()) {
    for (int32_t offset = 0; faces->HasFaceAt(offset); offset = faces->NextFace(offset)) {
      const int16_t count = faces->VertexCountAt(offset);
      for (int16_t k = 0; k < count; ++k) {
        const uint16_t vertex = faces->VertexAt(offset, k);
        // The faces keep their own order; only the vertex numbers at their corners change.
        if (vertex < n) source_level::SetFaceVertex(*this, offset, k, static_cast<uint16_t>(newIndex[vertex]));
      }
    }
  }
  for (NamedSelection& selection : namedSelections) level_sort::RenumberSelection(selection.Points(), newIndex);
}
