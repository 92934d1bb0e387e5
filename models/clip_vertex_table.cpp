#include "models/clip_vertex_table.h"

uint32_t PointClipFlags(const Vector3& p, const FrustumDepths& depths) {
  uint32_t flags = 0;
  if (p.z < depths.nearZ) flags |= clip_bits::kNear;
  if (p.z > depths.farZ) flags |= clip_bits::kFar;
  if (p.z < -p.x) flags |= clip_bits::kLeft;
  if (p.z < p.x) flags |= clip_bits::kRight;
  if (p.z < p.y) flags |= clip_bits::kTop;
  if (p.z < -p.y) flags |= clip_bits::kBottom;
  return flags;
}

void ClipVertexTable::Clear() {
  positions_.Clear();
  clipFlags_.Clear();
  us_.Clear();
  vs_.Clear();
}

int32_t ClipVertexTable::AddVertex(const Vector3& position, uint32_t clipFlags, float u, float v) {
  if (Count() >= kMaxVertices) return -1;
  positions_.Add(position);
  clipFlags_.Add(clipFlags);
  us_.Add(u);
  vs_.Add(v);
  return Count() - 1;
}

int32_t ClipVertexTable::AddInterpolated(int32_t a, int32_t b, float t) {
  const float s = 1.0f - t;
  const Vector3 position = positions_[a] * s + positions_[b] * t;
  const uint32_t shared = clipFlags_[a] & clipFlags_[b] & clip_bits::kSharedOnCut;
  return AddVertex(position, shared, us_[a] * s + us_[b] * t, vs_[a] * s + vs_[b] * t);
}

int32_t ClipVertexTable::AddInterpolatedWithFlags(int32_t a, int32_t b, float t,
                                                  const FrustumDepths& depths) {
  const int32_t index = AddInterpolated(a, b, t);
  if (index >= 0) clipFlags_[index] |= PointClipFlags(positions_[index], depths);
  return index;
}
