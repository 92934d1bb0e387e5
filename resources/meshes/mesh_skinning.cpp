// CPU skinning of a part: the palette of its bone list from an instance's
// bone matrices, and its positions carried through one blended transform
// per skin record.

#include <cstring>
#include <vector>

#include "core/profiler/profiler.h"
#include "resources/meshes/mesh_object.h"

namespace zrn {
namespace mesh_skinning {

// A skin record: four bone numbers into the part's bone list, then three
// weights.
struct SkinRecordView {
  uint8_t bones[4];
  float weights[3];
};
// GetSkinnedMesh steps through the records by a literal 16, which this size must match.
static_assert(sizeof(SkinRecordView) == 16);

SkinRecordView ReadRecord(const uint8_t* bytes) {
  SkinRecordView record;
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

void Accumulate(SkinPaletteEntry& into, const SkinPaletteEntry& entry, float weight) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) into.m[r][c] += weight * entry.m[r][c];
}

SkinnedPosition Transform(const SkinPaletteEntry& m, const MeshPosition& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3], 0};
}

}  // namespace mesh_skinning

// Exact comparison with no tolerance. A NaN is neither below nor above anything, so an element
// holding one counts as equal.
bool Matrix33Differs(const Matrix3& a, const Matrix3& b) {
  for (int i = 0; i < 9; ++i)
    if (a.m[i] < b.m[i] || a.m[i] > b.m[i]) return true;
  return false;
}

// Entry k belongs to the k-th bone of the part's list, not to bone k of the mesh; skin records
// number bones the same way. Entries past the list are not written, so the caller must fill them
// beforehand if they may be read.
void MeshObject::BuildSkinPalette(uint32_t level, uint32_t part, const Matrix4* matrices, uint32_t count,
                                  SkinPaletteEntry* palette) const {
  const MeshPart* const found = Part(level, part);
  if (found == nullptr) return;
  for (size_t k = 0; k < found->boneList.size() && k < kMaxSkinPalette; ++k) {
    const uint32_t bone = found->boneList[k];
    // Without a matrix for the bone the identity stands in, which leaves the inverse bind matrix
    // itself as the entry.
    const Matrix4& m = matrices != nullptr && bone < count ? matrices[bone] : kIdentityMatrix4;
    const RowMatrix34& inverse = InverseBindMatrix(bone);
    SkinPaletteEntry& out = palette[k];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (int j = 0; j < 3; ++j) sum += m.orientation(r, j) * inverse.m[j][c];
        out.m[r][c] = sum;
      }
      // The inverse's implied last row is 0 0 0 1, so the bone's position adds to the translation
      // column alone.
      out.m[r][3] += m.position[r];
    }
  }
}

// out needs room for the part's vertexCount, and palette an entry for each bone number the records
// use. The result is 1 on every path, so it does not tell whether out was filled.
int32_t MeshObject::GetSkinnedMesh(uint32_t level, uint32_t part, const SkinPaletteEntry* palette,
                                   SkinnedPosition* out) {
  const ProfilerScope scope("zrn::MeshObject::GetSkinnedMesh", "MESHOBJECT_GETSKINNEDMESH");
  const MeshPart* const found = Part(level, part);
  if (found == nullptr) return 1;
  const MeshPosition* const positions = GetPositions(level, part, 0, true);
  const uint8_t* const records = GetSkinRecords(level, part, 0, true);
  const uint32_t c = found->bonesPerVertex;
  if (positions != nullptr && records != nullptr && c >= 1 && c <= 4) {
    const uint32_t vertices = found->vertexCount;
    if (c == 1) {
      for (uint32_t v = 0; v < vertices; ++v) {
        const auto record = mesh_skinning::ReadRecord(records + 16ull * positions[v].skinRecord);
        out[v] = mesh_skinning::Transform(palette[record.bones[0]], positions[v]);
      }
    } else {
      // Vertices name a skin record and may share one, so the transforms are blended once per
      // record and then looked up. The sums must start from zero.
      std::vector<SkinPaletteEntry> blended(found->skinRecordCount);
      for (uint32_t i = 0; i < found->skinRecordCount; ++i) {
        const auto record = mesh_skinning::ReadRecord(records + 16ull * i);
        const float* const w = record.weights;
        mesh_skinning::Accumulate(blended[i], palette[record.bones[0]], w[0]);
        mesh_skinning::Accumulate(blended[i], palette[record.bones[1]], w[1]);
        if (c >= 3) mesh_skinning::Accumulate(blended[i], palette[record.bones[2]], w[2]);
        // The fourth weight is not stored but is what the others leave: 0.5, 0.25 and 0.125 give
        // 0.125. With two or three bones the stored weights are used as they are.
        if (c == 4) mesh_skinning::Accumulate(blended[i], palette[record.bones[3]], 1 - w[0] - w[1] - w[2]);
      }
      for (uint32_t v = 0; v < vertices; ++v) out[v] = mesh_skinning::Transform(blended[positions[v].skinRecord], positions[v]);
    }
  }
  // One end for each array obtained, also when the skinning itself was skipped.
  if (positions != nullptr) EndArrayAccess(level);
  if (records != nullptr) EndArrayAccess(level);
  return 1;
}

}  // namespace zrn
