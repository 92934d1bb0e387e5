#pragma once
// Two utilities the mesh instances use when a view draws them: a skin
// record for the view, taken from the view's frame memory, and the points
// of a bone list carried into model space. The frame memory is the
// renderer's; a server has none, and the record is then not made.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/system/engine_math.h"

namespace zrn {

class MeshObject;

// Memory valid until the view's frame ends; the view owns it.
class FrameRecordAllocator {
 public:
  virtual ~FrameRecordAllocator() = default;
  // Null when the frame has no room left.
  virtual void* AllocFrameRecord(size_t bytes) = 0;
};

// The header of a view's skin record; count entries of 48 bytes (three
// rows of four floats) follow it in the same block.
struct ViewSkinRecord {
  static constexpr size_t kEntryBytes = 48;
  using Entry = std::array<float, 12>;

  const MeshObject* object = nullptr;
  uint32_t frame = 0;
  uint32_t count = 0;
  // The entries after the header; null when count is 0.
  Entry* data = nullptr;
};

// A record for count entries from the view's frame memory, stored in the
// view table's slot. Null, the table untouched, when there is no frame
// memory (no renderer), it has no room, or the slot is outside the table.
ViewSkinRecord* AllocViewSkinRecord(FrameRecordAllocator* frameMemory, std::span<ViewSkinRecord*> viewTable,
                                    uint32_t slot, const MeshObject& object, uint32_t frame, uint32_t count);

// A bone of a point list: the 3x3 matrix and the flag are the drawing's,
// cleared here; the position is in the parent's space.
struct BonePointBone {
  std::array<float, 9> matrix{};
  uint32_t flag = 0;
  Vector3 position;
  // An index into the model-space matrices; -1 for a root.
  int32_t parent = -1;
};

// For each listed bone: clears its matrix and flag and writes its position
// (w = 1) carried through its parent's model-space matrix into points.
// False, nothing changed, when points is shorter than the list or a parent
// lies outside the matrices.
bool ComputeBonePoints(std::span<BonePointBone> bones, std::span<const Matrix4> parentMatrices,
                       std::span<std::array<float, 4>> points);

}  // namespace zrn
