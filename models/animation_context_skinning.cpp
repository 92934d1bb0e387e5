// An entity's animated copy of a level moved by the level's bone matrices.

#include <algorithm>

#include "core/diagnostics.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/vertex_encodings.h"

namespace {

// An index of 255 stands for no entry. It is tested apart from the count because, with 256 or more
// matrices, 255 would pass the range check and pick a real one.
constexpr uint8_t kNoSkinEntry = 255;
// Turns a byte weight into a fraction: 255 becomes 1, while 191 and 64 become about 0.749 and
// 0.251. Nothing rescales the shares, so a vertex's weights must add up to 255 for it to keep its
// full position.
constexpr float kInverse255 = 1.0f / 255.0f;

// Sums the squared differences from the identity over the nine orientation terms and the position,
// one matrix at a time; k % 4 == 0 picks the diagonal (0, 4 and 8). A shift of 0.001 gives 1e-6
// and already fails. The negated comparison makes a sum that is not a number count as a change.
bool NearIdentity(const Matrix4* matrices, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const Matrix4& m = matrices[i];
    float sum = 0.0f;
    for (int k = 0; k < 9; ++k) {
      const float expected = k % 4 == 0 ? 1.0f : 0.0f;
      const float d = m.orientation.m[k] - expected;
      sum += d * d;
    }
    sum += m.position.SquaredSize();
    if (!(sum <= 1e-10f)) return false;
  }
  return true;
}

// A record of count 0 passes and so does an empty list, which the caller therefore rules out
// first.
bool OneBoneEachVertex(const AutoArray<VertexBoneRecord>& records) {
  for (const VertexBoneRecord& record : records) {
    if (record.count > 1) return false;
  }
  return true;
}

// Normals are moved only for the levels drawn with them.
bool LevelTurnsNormals(const LODShape& shape, int32_t level, const VertexTableData& data) {
  for (const int8_t special : shape.extraSpecialLevels) {
    if (special == level) return false;
  }
  return data.normals.Size() == data.positions.Size();
}

}  // namespace

void AnimationContext::SkinLevel(int32_t level, const Matrix4* matrices, int32_t count) {
  if (model_ != nullptr) SkinLevel(*model_, level, matrices, count);
}

void AnimationContext::SkinLevel(const LODShape& shape, int32_t level, const Matrix4* matrices, int32_t count) {
  if (count <= 0 || matrices == nullptr) return;
  const Shape* const source = shape.LevelShape(level);
  const VertexTableData* const data = source != nullptr ? source->Data() : nullptr;
  if (data == nullptr) return;
  const AutoArray<VertexBoneRecord>& records = data->boneRecords;
  const int32_t vertices = data->positions.Size();
  const bool rigid = !records.Empty() && OneBoneEachVertex(records);
  if (rigid && NearIdentity(matrices, count)) return;
  // The weighted loop reads weights[v] unchecked and so needs a record for every vertex; the rigid
  // loop makes do with a shorter list.
  if (!rigid && records.Size() < vertices) {
    ErrF("Error: Accessing undefined vertex bone references");
    return;
  }
  const bool turnNormals = LevelTurnsNormals(shape, level, *data);
  CopyVertices(*source);
  if (positions.Size() != vertices) return;
  if (turnNormals) normals.Expand();
  const bool writeNormals = turnNormals && normals.Size() == vertices && !normals.IsCondensed();
  // Positions are read from the shared level on every call, so each pose is computed afresh and
  // repeated calls do not add up.
  const Vector3* const from = data->positions.Data();
  Vector3* const to = positions.Data();

  if (rigid) {
    for (int32_t v = 0; v < vertices; ++v) {
      const VertexBoneRecord& record = v < records.Size() ? records[v] : VertexBoneRecord{};
      const uint8_t entry = record.boneMapIndex;
      if (record.count == 0 || entry == kNoSkinEntry || entry >= count) {
        // Written even though the vertex does not move, since the copy may still hold it from an
        // earlier pose.
        to[v] = from[v];
        if (writeNormals) normals.Plain(v) = data->normals[v];
        continue;
      }
      const Matrix4& m = matrices[entry];
      to[v] = m.TransformPoint(from[v]);
      // The orientation alone turns the normal; adding the translation would change its direction.
      if (writeNormals) normals.Plain(v) = PackNormal101010(m.orientation * UnpackNormal101010(data->normals[v]));
    }
  } else {
    const VertexBoneRecord* const weights = records.Data();
    for (int32_t v = 0; v < vertices; ++v) {
      const VertexBoneRecord& record = weights[v];
      if (record.count == 0) {
        to[v] = from[v];
        continue;
      }
      const Vector3 p = from[v];
      const int32_t pairs = record.count < 4 ? static_cast<int32_t>(record.count) : 4;
      Vector3 moved;
      if (!writeNormals) {
        for (int32_t i = 0; i < pairs; ++i) {
          const uint8_t entry = record.IndexAt(i);
          const float w = static_cast<float>(record.WeightAt(i)) * kInverse255;
          // A missing bone adds p * w in place of a moved point. With x = 10, weights 191 and 64,
          // a first bone that shifts by 1 and no second one, x becomes 11 * 0.749 + 10 * 0.251,
          // about 10.75.
          moved += (entry == kNoSkinEntry || entry >= count ? p : matrices[entry].TransformPoint(p)) * w;
        }
        to[v] = moved;
        continue;
      }
      const Vector3 n = UnpackNormal101010(data->normals[v]);
      // The first share is taken, the others added: the usual vertex of one
      // or two bones then costs no more than its products.
      const auto share = [&](int32_t i, Vector3& position, Vector3& normal) {
        const uint8_t entry = record.IndexAt(i);
        const float w = static_cast<float>(record.WeightAt(i)) * kInverse255;
        if (entry == kNoSkinEntry || entry >= count) {
          // No bone (255) or none in the set: this share stays in place.
          position = p * w;
          normal = n * w;
        } else {
          const Matrix4& m = matrices[entry];
          position = m.TransformPoint(p) * w;
          normal = (m.orientation * n) * w;
        }
      };
      Vector3 turned;
      const uint8_t a = record.IndexAt(0);
      const uint8_t b = record.IndexAt(1);
      // Both indices are read whatever the count, but they matter only when there are exactly two
      // pairs and each has a matrix. The result is the same sum that share would build.
      if (pairs == 2 && a < count && b < count && a != kNoSkinEntry && b != kNoSkinEntry) {
        // The common vertex between two bones, straight.
        const Matrix4& ma = matrices[a];
        const Matrix4& mb = matrices[b];
        const float wa = static_cast<float>(record.WeightAt(0)) * kInverse255;
        const float wb = static_cast<float>(record.WeightAt(1)) * kInverse255;
        to[v] = ma.TransformPoint(p) * wa + mb.TransformPoint(p) * wb;
        normals.Plain(v) = PackNormal101010((ma.orientation * n) * wa + (mb.orientation * n) * wb);
        continue;
      }
      share(0, moved, turned);
      for (int32_t i = 1; i < pairs; ++i) {
        Vector3 position;
        Vector3 normal;
        share(i, position, normal);
        moved += position;
        turned += normal;
      }
      to[v] = moved;
      normals.Plain(v) = PackNormal101010(turned);
    }
  }
  // Comes last, once the positions hold the new pose; the early returns above skip it because they
  // have moved nothing.
  InvalidatePlanes(*source);
}
