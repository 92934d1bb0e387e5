/*
 * Prepares two things for a view: a zeroed skin record placed in its frame memory, and bone
 * positions carried through their parents' matrices. The two functions share no state, and both
 * check their input before they write anything.
 */
#include "resources/meshes/mesh_render_records.h"

#include <new>

namespace zrn {

ViewSkinRecord* AllocViewSkinRecord(FrameRecordAllocator* frameMemory, std::span<ViewSkinRecord*> viewTable,
                                    uint32_t slot, const MeshObject& object, uint32_t frame, uint32_t count) {
  if (frameMemory == nullptr || slot >= viewTable.size()) return nullptr;
  static_assert(alignof(ViewSkinRecord) <= alignof(std::max_align_t));
  static_assert(sizeof(ViewSkinRecord) % alignof(ViewSkinRecord::Entry) == 0);
  // Header and entries share one block, so a count of 3 asks for the header plus 144 bytes.
  // Nothing frees it here; the pointer in the table is good until the frame ends.
  void* const block = frameMemory->AllocFrameRecord(sizeof(ViewSkinRecord) + size_t{count} * ViewSkinRecord::kEntryBytes);
  if (block == nullptr) return nullptr;
  auto* const record = new (block) ViewSkinRecord();
  record->object = &object;
  record->frame = frame;
  record->count = count;
  if (count != 0) {
    auto* const entries = reinterpret_cast<unsigned char*>(block) + sizeof(ViewSkinRecord);
    record->data = new (entries) ViewSkinRecord::Entry[count]();
  }
  viewTable[slot] = record;
  return record;
}

bool ComputeBonePoints(std::span<BonePointBone> bones, std::span<const Matrix4> parentMatrices,
                       std::span<std::array<float, 4>> points) {
  if (points.size() < bones.size()) return false;
  // Parents are checked in a pass of their own, so a bad one late in the list leaves the earlier
  // bones untouched.
  for (const BonePointBone& bone : bones)
    if (bone.parent < -1 || (bone.parent >= 0 && static_cast<size_t>(bone.parent) >= parentMatrices.size()))
      return false;
  for (size_t i = 0; i < bones.size(); ++i) {
    BonePointBone& bone = bones[i];
    bone.matrix.fill(0.0f);
    bone.flag = 0;
    const Vector3 point = bone.parent < 0 ? bone.position
                                          : parentMatrices[static_cast<size_t>(bone.parent)].TransformPoint(bone.position);
    points[i] = {point.x, point.y, point.z, 1.0f};
  }
  return true;
}

}  // namespace zrn
