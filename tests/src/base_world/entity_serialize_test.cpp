/*
 * Writes entity records into a memory buffer and loads them into fresh entities, to check what
 * survives and what is refused. RecordTable holds both sets of three; a record comes either from
 * an entity's own Serialize or, for damaged and contradictory input, from WriteRecord. ReadInto
 * then turns the buffer into an input stream, ties the table's entries to the fresh entities and
 * loads the records one by one. Records carry no index of their own, so the order passed to
 * ReadInto must be the order of writing.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_hierarchy.h"
#include "src/system/byte_buffer.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

using test::PlacedEntity;

constexpr size_t kTable = 3;

// Records written for a table of three entities, read back into three
// fresh ones; the references of both name entries 0 to 2.
class RecordTable {
 public:
  RecordTable() : stream_(&buffer_), out_(stream_, nullptr) {
    // Registers the entities before any record is written, so that entries 0 to 2 are theirs
    // whatever reference comes first.
    for (PlacedEntity& entity : written_) out_.ObjectId(Entity::kReferenceTag, &entity);
  }

  // One record as an entity writes it, with references into the table
  // (-1 for none, 9 for an object the table does not know).
  void WriteRecord(uint32_t flags, bool linked, int parent, int32_t pivot, int next, int first,
                   const Vector3& position, uint32_t mask) {
    out_.WriteInt(static_cast<int32_t>(flags));
    out_.WriteBool(linked);
    if (linked) {
      WriteReference(parent);
      out_.WriteInt(pivot);
      WriteReference(next);
      WriteReference(first);
    }
    SerializeMatrix matrix = {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, position};
    out_.WriteMatrix(matrix);
    out_.WriteInt(static_cast<int32_t>(mask));
  }
  void WriteReference(int index) {
    // Static, so that its address stays valid for the adapter and is the same in each call. It is
    // no entity.
    static int stranger = 0;
    if (index < 0) {
      out_.WriteReference(Entity::kReferenceTag, nullptr);
    } else if (index >= static_cast<int>(kTable)) {
      // Any index from 3 up lands here and carries a tag other than the entities' own.
      out_.WriteReference(FourCC("ITEM"), &stranger);
    } else {
      out_.WriteReference(Entity::kReferenceTag, &written_[static_cast<size_t>(index)]);
    }
  }

  // Reads the records back into the read entities in the order given; each
  // record's result.
  std::vector<bool> ReadInto(const std::vector<int>& order) {
    // The input stream reads from this copy, which stays in place as a member while the records
    // are loaded.
    bytes_.assign(reinterpret_cast<const char*>(buffer_.Data()), buffer_.Length());
    std::vector<SerializeTocEntry> toc = out_.Toc();
    for (SerializeTocEntry& entry : toc) entry.stored = true;
    CBufferInputStream stream(bytes_.data(), bytes_.size());
    SerializeInputAdapter in(stream);
    in.SetToc(toc);
    // All three are known before the first record is read, so a reference to an entity whose own
    // record comes later can be resolved too.
    for (size_t n = 0; n < kTable; ++n)
      in.SetCreatedObject(static_cast<uint32_t>(n), static_cast<Instance*>(&read_[n]));
    std::vector<bool> results;
    for (const int index : order) results.push_back(read_[static_cast<size_t>(index)].Deserialize(in));
    return results;
  }

  // The first character goes into the lowest byte: "ITEM" is 0x49, 0x54, 0x45, 0x4D and gives
  // 0x4D455449. The array of five accepts exactly four characters and the closing zero.
  static uint32_t FourCC(const char (&text)[5]) {
    return static_cast<uint32_t>(text[0]) | static_cast<uint32_t>(text[1]) << 8 |
           static_cast<uint32_t>(text[2]) << 16 | static_cast<uint32_t>(text[3]) << 24;
  }

  // The read entities go first: they may hang below one another.
  std::array<PlacedEntity, kTable> written_;
  std::array<PlacedEntity, kTable> read_;
  ByteBuffer buffer_;
  // Members are built in the order of declaration: the stream takes the buffer's address and the
  // adapter takes the stream, so these three must stay in this order.
  CMemoryOutputStream stream_;
  SerializeOutputAdapter out_;
  std::string bytes_;
};

TEST(EntityRecordsTest, FlagsHierarchyTransformAndMaskRoundTrip) {
  RecordTable table;
  auto& written_ = table.written_;
  auto& read_ = table.read_;
  auto& out_ = table.out_;
  PlacedEntity& parent = written_[0];
  PlacedEntity& first = written_[1];
  PlacedEntity& second = written_[2];
  Matrix4 placed;
  placed.orientation.SetRotationZ(0.3f);
  placed.position = {5, 6, 7};
  parent.SetTransform(placed);
  first.SetOrigin({1, 0, 0});
  second.SetOrigin({0, 2, 0});
  ASSERT_TRUE(Entity::AddChild(parent, first, 0));
  // A pivot other than 0, so that a lost value would show.
  ASSERT_TRUE(Entity::AddChild(parent, second, 4));
  parent.SetFlags(EntityFlags::kUser1 | EntityFlags::kSolid, false);
  parent.SetEventMask(EntityEvents::kFrame | EntityEvents::kTouch);
  // Brings the children's placements up to date and clears the dirty bits, so that the bits
  // expected after loading can only come from loading.
  parent.Update();
  for (PlacedEntity& entity : written_) entity.Serialize(out_);

  EXPECT_EQ(table.ReadInto({0, 1, 2}), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(read_[0].Flags(), parent.Flags() | EntityFlags::kDirty | EntityFlags::kVisualDirty |
                                  EntityFlags::kRegistrationDirty)
      << "a loaded entity is refreshed and registered again";
  EXPECT_EQ(read_[0].EventMask(), parent.EventMask());
  EXPECT_EQ(read_[0].GetTransform(), parent.GetTransform());
  EXPECT_EQ(read_[0].FirstChild(), &read_[1]);
  EXPECT_EQ(read_[1].NextSibling(), &read_[2]);
  EXPECT_EQ(read_[1].Parent(), &read_[0]);
  EXPECT_EQ(read_[2].Hierarchy()->pivot, 4u);

  read_[0].Update();
  // The refresh works out the children from their parent again, and that has to give the positions
  // they were saved with.
  EXPECT_EQ(read_[1].GetTransform().position, first.GetTransform().position)
      << "the children keep their world placement through the update";
  EXPECT_EQ(read_[2].GetTransform().position, second.GetTransform().position);
  // Moving the parent changes where the children are in the world, but what they keep relative to
  // it must stay.
  read_[0].SetOrigin({0, 0, 0});
  read_[0].Update();
  EXPECT_EQ(read_[1].LocalTransform().position, first.LocalTransform().position)
      << "and their local transforms";
}

TEST(EntityRecordsTest, ChildrenReadBeforeTheirParentKeepTheirOrder) {
  RecordTable table;
  ASSERT_TRUE(Entity::AddChild(table.written_[0], table.written_[1], 0));
  ASSERT_TRUE(Entity::AddChild(table.written_[0], table.written_[2], 0));
  for (const int index : {2, 1, 0}) table.written_[static_cast<size_t>(index)].Serialize(table.out_);
  EXPECT_EQ(table.ReadInto({2, 1, 0}), (std::vector<bool>{true, true, true}));
  // Entity 2 was loaded first, yet entity 1 has to come first in the list, as it did when written.
  EXPECT_EQ(table.read_[0].FirstChild(), &table.read_[1]);
  EXPECT_EQ(table.read_[1].NextSibling(), &table.read_[2]);
  EXPECT_EQ(table.read_[2].NextSibling(), nullptr);
}

TEST(EntityRecordsTest, ARecordThatWouldCloseALoopLeavesTheEntityUnlinked) {
  // In the first case entity 1 names itself as its parent, and entity 2 hangs below entity 0 as
  // usual. In the second, entity 1 goes below entity 2, and then entity 2 names entity 1, which
  // would close the loop.
  const struct {
    const char* what;
    int parentOfFirst;
    int parentOfSecond;
  } cases[] = {
      {"its own parent", 1, 0},
      {"a parent that hangs below it", 2, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    RecordTable table;
    // Entity 1 is read first, then entity 2.
    table.WriteRecord(0, true, row.parentOfFirst, 0, -1, -1, {1, 0, 0}, 0);
    table.WriteRecord(0, true, row.parentOfSecond, 0, -1, -1, {2, 0, 0}, 0);
    // Only the link is dropped: the records themselves still load.
    EXPECT_EQ(table.ReadInto({1, 2}), (std::vector<bool>{true, true}));
    if (row.parentOfFirst == 1) {
      EXPECT_EQ(table.read_[1].Parent(), nullptr);
      EXPECT_EQ(table.read_[2].Parent(), &table.read_[0]);
    } else {
      EXPECT_EQ(table.read_[1].Parent(), &table.read_[2]);
      EXPECT_EQ(table.read_[2].Parent(), nullptr) << "entity 1 hangs below entity 2 already";
    }
    // With a loop in the hierarchy the walk to the root would not come to an end, so returning at
    // all is part of the check.
    EXPECT_NE(table.read_[1].Update(), 0u) << "the walks up and down end";
  }
}

TEST(EntityRecordsTest, UnknownReferencesDeletedMarksAndShortRecordsAreRefused) {
  RecordTable table;
  // Parent, next and first are all 9, so no link can be resolved; the pivot of 3 alone must not
  // leave a hierarchy record behind.
  table.WriteRecord(EntityFlags::kDeleted | EntityFlags::kUser4, true, 9, 3, 9, 9, {1, 1, 1},
                    EntityEvents::kInit);
  table.out_.WriteInt(0);  // a record cut after its flags
  // The second record ends where its linked mark should be, so it fails.
  EXPECT_EQ(table.ReadInto({0, 1}), (std::vector<bool>{true, false}));
  const PlacedEntity& loaded = table.read_[0];
  EXPECT_EQ(loaded.Parent(), nullptr) << "a reference of another type is none";
  EXPECT_EQ(loaded.Hierarchy(), nullptr);
  EXPECT_FALSE(loaded.IsDeleted()) << "a record never makes an entity deleted";
  EXPECT_NE(loaded.Flags() & EntityFlags::kUser4, 0u);
  EXPECT_EQ(loaded.EventMask(), EntityEvents::kInit);
  // kDirty is all that a new entity has, so not even the flags that could still be read were
  // applied.
  EXPECT_EQ(table.read_[1].Flags(), EntityFlags::kDirty) << "a short record changes nothing";
}

}  // namespace
}  // namespace zrn
