/*
 * Exercises intrusive list items that also record a size and a stamp while listed. The links live
 * in the items, so an item's death must repair its neighbours, and a copy must not take over its
 * source's place or record.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/links/link_bidir_frame_store.h"

namespace {

using FrameStoreLink = LinkBidirWithFrameStoreT<FrameStoreTraits>;

struct IdleItem : FrameStoreLink {
  int value = 0;
};

TEST(LinkBidirWithFrameStoreTest, AListedItemThatDiesLeavesItsListIntact) {
  TListBidirHead list;
  IdleItem first;
  auto middle = std::make_unique<IdleItem>();
  IdleItem last;
  list.Append(first);
  list.Append(*middle);
  list.Append(last);
  middle->RecordListing(4096, 7);
  EXPECT_TRUE(middle->IsListed());

  // Destroying the item while it is linked must join first and last directly; otherwise both would
  // keep pointers into freed memory.
  middle.reset();

  EXPECT_EQ(list.First(), &first);
  EXPECT_EQ(list.After(&first), &last);
  EXPECT_EQ(list.After(&last), nullptr);
  EXPECT_EQ(last.PrevLink(), &first);
}

TEST(LinkBidirWithFrameStoreTest, ACopyIsUnlistedWhateverItsSourceRecorded) {
  TListBidirHead list;
  IdleItem source;
  list.Append(source);
  source.RecordListing(1 << 20, 3);
  source.value = 5;

  IdleItem copy(source);
  EXPECT_FALSE(copy.IsLinked());
  EXPECT_FALSE(copy.IsListed());
  EXPECT_EQ(copy.StoredSize(), 0u);
  EXPECT_EQ(copy.StoredStamp(), 0x80000000u);
  EXPECT_EQ(copy.value, 5);

  IdleItem assigned;
  assigned = source;
  EXPECT_FALSE(assigned.IsListed());
  EXPECT_TRUE(source.IsLinked());
  // Being copied and assigned from leaves the source's own record of 1048576 bytes in place.
  EXPECT_EQ(source.StoredSize(), uint64_t{1} << 20);

  source.ForgetListing();
  EXPECT_FALSE(source.IsListed());
  EXPECT_EQ(source.StoredSize(), 0u);
}

}  // namespace
