/*
 * Builds and edits the small meshes of tracks and readies foot-print models for drawing. In a
 * mesh, vertex i owns texture coordinate i, and faces name vertices by index in one packed byte
 * list. SetQuad shapes the first four vertices and face 0, while Append merges another mesh by
 * renumbering its faces. The face list has no table of offsets, so a lookup walks the records from
 * the start.
 */
#include "static_objects/track_mesh.h"

#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace {

constexpr size_t kSmallCapacity = 64;
constexpr size_t kSmallGrowth = 32;

size_t RecordBytes(size_t vertexCount) { return 2 + 2 * vertexCount; }

}  // namespace

void TrackFaceList::Reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  capacity_ = bytes;
  bytes_.reserve(capacity_);
}

void TrackFaceList::AddFace(std::span<const uint16_t> vertices) {
  const size_t needed = bytes_.size() + RecordBytes(vertices.size());
  // A first quad needs 2 + 2 x 4 = 10 bytes and reserves 10 - 1 + 32 = 41; the fifth needs 50 and
  // raises that to 81. At least 32 is added, so the result covers the needed size despite the - 1.
  if (needed > capacity_) Reserve(needed - 1 + (capacity_ < kSmallCapacity ? kSmallGrowth : capacity_ / 2));
  const uint16_t count = static_cast<uint16_t>(vertices.size());
  const size_t at = bytes_.size();
  bytes_.resize(needed);
  std::memcpy(bytes_.data() + at, &count, sizeof count);
  if (!vertices.empty()) std::memcpy(bytes_.data() + at + 2, vertices.data(), vertices.size_bytes());
  ++count_;
}

int32_t TrackFaceList::OffsetOf(int32_t face) const {
  size_t offset = 0;
  for (int32_t i = 0; face >= 0 && i < count_; ++i) {
    if (i == face) return static_cast<int32_t>(offset);
    uint16_t count = 0;
    std::memcpy(&count, bytes_.data() + offset, sizeof count);
    offset += RecordBytes(count);
  }
  ErrF("No entry");
  return -1;
}

int32_t TrackFaceList::VertexCountOf(int32_t face) const {
  const int32_t offset = OffsetOf(face);
  if (offset < 0) return 0;
  uint16_t count = 0;
  std::memcpy(&count, bytes_.data() + offset, sizeof count);
  return count;
}

uint16_t TrackFaceList::VertexOf(int32_t face, int32_t i) const {
  const int32_t offset = OffsetOf(face);
  if (offset < 0) return 0;
  uint16_t count = 0;
  std::memcpy(&count, bytes_.data() + offset, sizeof count);
  // The 0 returned here is also a valid vertex index, so callers bound i by VertexCountOf.
  if (i < 0 || i >= count) return 0;
  uint16_t vertex = 0;
  std::memcpy(&vertex, bytes_.data() + offset + 2 + 2 * i, sizeof vertex);
  return vertex;
}

void TrackFaceList::SetFace(int32_t face, std::span<const uint16_t> vertices) {
  const int32_t offset = OffsetOf(face);
  if (offset < 0) return;
  uint16_t count = 0;
  std::memcpy(&count, bytes_.data() + offset, sizeof count);
  // A record of another length would shift the start of each record behind it, so a differing
  // count leaves the face as it was.
  if (count != vertices.size()) return;
  std::memcpy(bytes_.data() + offset + 2, vertices.data(), vertices.size_bytes());
}

void TrackFaceList::Compact() {
  bytes_.shrink_to_fit();
  capacity_ = bytes_.size();
}

void TrackMesh::SetQuad(const Vector3& lastRight, const Vector3& lastLeft, float vStart, const Vector3& right,
                        const Vector3& left, float vEnd) {
  static constexpr uint16_t kDown[4] = {1, 0, 2, 3};
  static constexpr uint16_t kUp[4] = {0, 1, 3, 2};
  if (faces.Count() == 0) {
    positions.assign(4, Vector3());
    uv.assign(4, {0.0f, 0.0f});
    faces.AddFace(kDown);
    special |= track_flags::kSpecial;
    sectionFlags = track_flags::kSection;
    hints = track_flags::kHints;
  }
  positions[0] = lastRight;
  positions[1] = lastLeft;
  positions[2] = right;
  positions[3] = left;
  uv[0] = {0.0f, vStart};
  uv[1] = {1.0f, vStart};
  uv[2] = {0.0f, vEnd};
  uv[3] = {1.0f, vEnd};
  uMin = 0;
  uMax = 1;
  vMin = std::min(vStart, vEnd);
  vMax = std::max(vStart, vEnd);
  // The face as first made, (1, 0, 2, 3), faces down; turned when its
  // normal points up.
  const Vector3 normal = (lastRight - lastLeft).Cross(right - lastLeft);
  // Three corners decide the turn: lastRight (1,0,0), lastLeft (0,0,0) and right (1,0,1) give a
  // normal of (0,-1,0), which keeps kDown. A quad without area has normal.y 0 and keeps it too.
  faces.SetFace(0, normal.y > 0 ? std::span<const uint16_t>(kUp) : std::span<const uint16_t>(kDown));
}

void TrackMesh::Append(const TrackMesh& other, const Vector3& offset) {
  const size_t base = positions.size();
  // Faces address their vertices in 16 bits.
  if (base + other.positions.size() > 0xFFFF) return;
  for (const Vector3& p : other.positions) positions.push_back(p + offset);
  uv.insert(uv.end(), other.uv.begin(), other.uv.end());
  std::vector<uint16_t> face;
  for (int32_t f = 0; f < other.faces.Count(); ++f) {
    face.clear();
    for (int32_t i = 0; i < other.faces.VertexCountOf(f); ++i) {
      // With 4 vertices already present, a face 1, 0, 2, 3 becomes 5, 4, 6, 7. The size check
      // above keeps the sum within 16 bits.
      face.push_back(static_cast<uint16_t>(other.faces.VertexOf(f, i) + base));
    }
    faces.AddFace(face);
  }
  // An empty mesh takes the other's range whole; merging with its initial zeros would stretch a v
  // range of 3 to 4 into 0 to 4.
  if (base == 0) {
    uMin = other.uMin, uMax = other.uMax, vMin = other.vMin, vMax = other.vMax;
  } else {
    uMin = std::min(uMin, other.uMin), uMax = std::max(uMax, other.uMax);
    vMin = std::min(vMin, other.vMin), vMax = std::max(vMax, other.vMax);
  }
}

void TrackMesh::Shift(const Vector3& offset) {
  for (Vector3& p : positions) p = p + offset;
}

// The bit has to be cleared as well: OR alone would turn 0x280132 into 0x280136 instead of
// 0x280134.
void TrackMesh::MarkFinished() { special = (special & ~track_flags::kFinishedCleared) | track_flags::kFinished; }

void TrackMesh::Compact() {
  positions.shrink_to_fit();
  uv.shrink_to_fit();
  faces.Compact();
}

void PrepareMarkModel(LODShape* model) {
  if (model == nullptr) return;
  model->AddSpecialFlags(track_flags::kSpecial);
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    Shape* const level = model->LevelShape(i);
    if (level == nullptr) continue;
    level->SetHints(track_flags::kHints, track_flags::kHints);
    level->ReleaseVertexBuffer(true);
  }
  // The levels present now share one hint word, so both an AND and an OR over them give that word.
  model->andHints = track_flags::kHints;
  model->orHints = track_flags::kHints;
}
