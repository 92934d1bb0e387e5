/*
 * Looks up named selections in the model's memory level and turns their vertexes into positions
 * and get-in points. The constructor keeps the level only if it has vertex data, so the other
 * methods need to test memory_ alone, and without it lookups come back empty or false.
 * ResolveGetInPoints has to fill the list before MatchGetInDirections can give out directions.
 */
#include "vehicles/memory_points.h"

#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"

MemoryPoints::MemoryPoints(const LODShape* model) {
  if (model == nullptr || model->memoryLevel < 0 || model->memoryLevel >= model->levelCount) return;
  const Shape* const memory = model->LevelShape(model->memoryLevel);
  if (memory != nullptr && memory->Data() != nullptr) memory_ = memory;
}

int32_t MemoryPoints::SelectionIndex(const char* name) const {
  if (memory_ == nullptr || name == nullptr || *name == '\0') return -1;
  return memory_->FindNamedSel(name);
}

AutoArray<int32_t> MemoryPoints::Vertices(const char* name) const {
  AutoArray<int32_t> vertices;
  const int32_t selection = SelectionIndex(name);
  if (selection < 0) return vertices;
  const Selection& points = memory_->namedSelections[selection].Points();
  const int32_t count = memory_->Data()->positions.Size();
  for (int32_t i = 0; i < points.Size(); ++i) {
    // Read as unsigned 16 bits: a stored -1 becomes 65535, not a negative index, so the one check
    // against the count is enough.
    const int32_t vertex = static_cast<uint16_t>(points.Indices()[i]);
    if (vertex < count) vertices.Add(vertex);
  }
  return vertices;
}

bool MemoryPoints::Position(int32_t vertex, Vector3& out) const {
  if (memory_ == nullptr || vertex < 0 || vertex >= memory_->Data()->positions.Size()) return false;
  out = memory_->Data()->positions[vertex];
  return true;
}

bool MemoryPoints::NamedPosition(const char* name, Vector3& out) const {
  const AutoArray<int32_t> vertices = Vertices(name);
  return vertices.Size() > 0 && Position(vertices[0], out);
}

void MemoryPoints::ResolveGetInPoints(const char* name, AutoArray<GetInPoint>& points) const {
  for (const int32_t vertex : Vertices(name)) points.Add(GetInPoint{vertex, -1});
}

bool MemoryPoints::MatchGetInDirections(const char* name, AutoArray<GetInPoint>& points) const {
  if (SelectionIndex(name) < 0) return true;
  bool matched = true;
  for (const int32_t direction : Vertices(name)) {
    if (points.Size() == 0) {
      matched = false;
      continue;
    }
    Vector3 at;
    // Needs no check of the result, as Vertices has already dropped indices outside the level.
    Position(direction, at);
    int32_t nearest = 0;
    float best = 0.0f;
    for (int32_t i = 0; i < points.Size(); ++i) {
      Vector3 point;
      Position(points[i].point, point);
      const float distance = (point - at).SquaredSize();
      // The strict comparison keeps the first of equals: squared distances 4, 1, 1 choose index 1.
      // The first point has to seed best, because no distance is less than its initial 0.
      if (i == 0 || distance < best) {
        nearest = i;
        best = distance;
      }
    }
    points[nearest].dirPoint = direction;
  }
  return matched;
}
