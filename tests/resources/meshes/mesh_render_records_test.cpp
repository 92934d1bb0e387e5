// The mesh instances' view records: a skin record in a view's frame memory
// (none on a server), and bone points carried through their parents.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/meshes/mesh_object.h"
#include "resources/meshes/mesh_render_records.h"

namespace zrn {
namespace {

// A frame's memory: one block, handed out in order until it is full.
class FrameArena final : public FrameRecordAllocator {
 public:
  // Rounds down to whole units and then adds one, so the block holds at least the bytes asked for
  // and is never empty.
  explicit FrameArena(size_t bytes) : block_(bytes / sizeof(std::max_align_t) + 1) {}
  void* AllocFrameRecord(size_t bytes) override {
    // Counted before the capacity check, so refused requests show up too and a count of zero means
    // that nobody asked.
    ++asks;
    // Rounding up to whole units keeps each returned pointer aligned to max_align_t. A refused
    // request leaves used_ and lastBytes as they were.
    const size_t rounded = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    if (used_ + rounded > block_.size()) return nullptr;
    void* const at = &block_[used_];
    used_ += rounded;
    lastBytes = bytes;
    return at;
  }
  int asks = 0;
  size_t lastBytes = 0;

 private:
  std::vector<std::max_align_t> block_;
  size_t used_ = 0;
};

class ViewSkinRecordTest : public ::testing::Test {
 protected:
  CountedRef<MeshObject> mesh_ = CountedRef<MeshObject>::Adopt(new MeshObject());
  std::array<ViewSkinRecord*, 4> table_{};
};

TEST_F(ViewSkinRecordTest, WithoutFrameMemoryNoRecordIsMade) {
  // Slot 1 exists in the table of four, so the null result comes from the missing allocator and
  // not from the slot.
  EXPECT_EQ(AllocViewSkinRecord(nullptr, table_, 1, *mesh_, 7, 3), nullptr);
  EXPECT_EQ(table_[1], nullptr);
}

TEST_F(ViewSkinRecordTest, ARecordHoldsItsEntriesAfterItsHeaderInTheSlot) {
  FrameArena frame(4096);
  ViewSkinRecord* const record = AllocViewSkinRecord(&frame, table_, 2, *mesh_, 7, 3);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(table_[2], record);
  EXPECT_EQ(frame.lastBytes, sizeof(ViewSkinRecord) + 3 * 48);
  EXPECT_EQ(record->object, mesh_.Get());
  EXPECT_EQ(record->frame, 7u);
  EXPECT_EQ(record->count, 3u);
  ASSERT_NE(record->data, nullptr);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(record->data),
            reinterpret_cast<unsigned char*>(record) + sizeof(ViewSkinRecord));
  // An entry is twelve floats, 48 bytes: float 11 of entry 2 covers bytes 140 to 143 of the 144
  // that follow the header.
  record->data[2][11] = 1.0f;  // the last entry lies inside the block
  EXPECT_EQ(record->data[0][0], 0.0f);

  ViewSkinRecord* const empty = AllocViewSkinRecord(&frame, table_, 0, *mesh_, 7, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->data, nullptr) << "no entries, no data";
}

TEST_F(ViewSkinRecordTest, ASlotOutsideTheTableOrAFullFrameMakesNothing) {
  FrameArena frame(sizeof(ViewSkinRecord) + 48);
  // Slot 4 is one past the end of a table of four. The arena has room for this one-entry record,
  // so the slot alone decides the result.
  EXPECT_EQ(AllocViewSkinRecord(&frame, table_, 4, *mesh_, 1, 1), nullptr);
  EXPECT_EQ(frame.asks, 0) << "nothing taken for a slot the table lacks";
  // The slot is valid this time, but 400 entries need 19200 bytes beyond the header, so the arena
  // refuses and the slot has to stay null.
  EXPECT_EQ(AllocViewSkinRecord(&frame, table_, 3, *mesh_, 1, 400), nullptr);
  EXPECT_EQ(table_[3], nullptr);
}

// ---- bone points ------------------------------------------------------------------------------

TEST(BonePointsTest, EachPointIsItsPositionThroughItsParentsMatrix) {
  Matrix4 raised = kIdentityMatrix4;
  raised.position = Vector3(0, 2, 0);
  Matrix4 turned = kIdentityMatrix4;  // a quarter turn about y: x goes to -z
  turned.orientation.SetColumn(0, Vector3(0, 0, -1));
  turned.orientation.SetColumn(1, Vector3(0, 1, 0));
  turned.orientation.SetColumn(2, Vector3(1, 0, 0));
  turned.position = Vector3(5, 0, 0);
  // Two matrices are enough for three bones, because only parents are looked up, here 0 and 1.
  const std::vector<Matrix4> matrices = {raised, turned};
  std::vector<BonePointBone> bones(3);
  bones[0].position = Vector3(1, 1, 1);
  bones[1].position = Vector3(0, 0.5f, 0);
  bones[1].parent = 0;
  bones[2].position = Vector3(1, 0, 0);
  bones[2].parent = 1;
  for (BonePointBone& bone : bones) {
    // Nonzero filler, so that the zeros checked after the call show that it cleared both fields.
    bone.matrix.fill(3.0f);
    bone.flag = 9;
  }
  std::vector<std::array<float, 4>> points(3);
  ASSERT_TRUE(ComputeBonePoints(bones, matrices, points));
  // Bone 0 keeps its default parent and its own position. Bone 1 is (0, 0.5, 0) raised by 2. Bone
  // 2 is (1, 0, 0), turned to (0, 0, −1) and then moved by 5 in x.
  const std::array<float, 4> expected[] = {{1, 1, 1, 1}, {0, 2.5f, 0, 1}, {5, 0, -1, 1}};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(points[i][c], expected[i][c], 1e-6f) << i << "," << c;
    EXPECT_EQ(bones[i].flag, 0u);
    EXPECT_EQ(bones[i].matrix, (std::array<float, 9>{})) << i;
  }
}

TEST(BonePointsTest, AParentOutsideTheMatricesOrTooFewPointsChangeNothing) {
  const std::vector<Matrix4> matrices = {kIdentityMatrix4};
  struct Case {
    int32_t parent;
    size_t points;
  };
  // With one matrix, parent 1 lies past the end and −2 before the start. The last case has a valid
  // parent but one point for two bones.
  for (const Case c : {Case{1, 2}, Case{-2, 2}, Case{0, 1}}) {
    std::vector<BonePointBone> bones(2);
    bones[1].parent = c.parent;
    // Bone 0 comes before the bad bone, so its unchanged flag and point show that a refused call
    // has not written the bones it could have handled.
    bones[0].flag = 4;
    std::vector<std::array<float, 4>> points(c.points, std::array<float, 4>{7, 7, 7, 7});
    EXPECT_FALSE(ComputeBonePoints(bones, matrices, points)) << c.parent << " " << c.points;
    EXPECT_EQ(bones[0].flag, 4u);
    EXPECT_EQ(points[0][0], 7.0f);
  }
}

}  // namespace
}  // namespace zrn
