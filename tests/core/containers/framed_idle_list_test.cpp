/*
 * Exercises a list of idle objects kept from oldest to newest, with running byte and count totals
 * by age in frames. Total k covers objects that entered at most k frames ago, and total 2 takes in
 * older ones too. The objects carry their own link, size and stamp; Enter and Use set them and
 * Leave resets them, so an object can tell whether it is listed.
 */
#include "core/containers/framed_idle_list.h"

#include <gtest/gtest.h>

namespace {

struct Idle : LinkBidirWithFrameStoreT<FrameStoreTraits> {
  int id = 0;
};

using List = FramedIdleList<Idle>;

TEST(FramedIdleListTest, LeavingSubtractsItsSizeOnlyFromTheTotalsCoveringItsAge) {
  for (const int framesAgo : {0, 1, 2, 5}) {
    List list(7);
    Idle leaving;
    Idle staying;
    list.Enter(leaving, 100);
    for (int i = 0; i < framesAgo; ++i) list.NextFrame();
    list.Enter(staying, 1);
    // One frame after entering, the totals read 1, 101 and 101; Leave must take 100 from the last
    // two and nothing from the first.
    const uint64_t before[3] = {list.Bytes(0), list.Bytes(1), list.Bytes(2)};
    const int32_t counted[3] = {list.Count(0), list.Count(1), list.Count(2)};
    EXPECT_EQ(list.Leave(leaving), 100u);
    // Ages past 2 share the last total, so 5 frames count as 2.
    const int age = framesAgo < 2 ? framesAgo : 2;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(before[k] - list.Bytes(k), k >= age ? 100u : 0u) << framesAgo << " frames, total " << k;
      EXPECT_EQ(counted[k] - list.Count(k), k >= age ? 1 : 0) << framesAgo << " frames, count " << k;
    }
    EXPECT_EQ(list.Bytes(2), 1u);
    EXPECT_FALSE(List::Contains(leaving));
    EXPECT_EQ(leaving.StoredSize(), 0u);
    EXPECT_EQ(leaving.StoredStamp(), FrameStoreTraits::kUnlistedStamp);
    // Leaving twice changes nothing.
    EXPECT_EQ(list.Leave(leaving), 0u);
    EXPECT_EQ(list.Bytes(2), 1u);
  }
}

TEST(FramedIdleListTest, AgingMovesTheTotalsAndTheOldestComesFirst) {
  List list(0);
  Idle a, b, c;
  a.id = 1;
  b.id = 2;
  c.id = 3;
  EXPECT_EQ(list.Oldest(), nullptr);
  list.Enter(a, 5);
  list.NextFrame();
  list.Enter(b, 7);
  list.NextFrame();
  list.Enter(c, 11);
  EXPECT_EQ(list.Frame(), 2u);
  // Totals are cumulative: c alone gives 11 bytes, b from one frame before makes 18, and a makes
  // 23.
  EXPECT_EQ(list.Count(0), 1);
  EXPECT_EQ(list.Bytes(0), 11u);
  EXPECT_EQ(list.Count(1), 2);
  EXPECT_EQ(list.Bytes(1), 18u);
  EXPECT_EQ(list.Count(2), 3);
  EXPECT_EQ(list.Bytes(2), 23u);
  ASSERT_NE(list.Oldest(), nullptr);
  EXPECT_EQ(list.Oldest()->id, 1);
  EXPECT_EQ(list.After(*list.Oldest())->id, 2);
  // Entering again moves an object to the newest end.
  list.Enter(a, 5);
  // The old entry of a no longer counts once it enters again: the full count stays 3 while the
  // newest total grows from 11 to 16.
  EXPECT_EQ(list.Oldest()->id, 2);
  EXPECT_EQ(list.Count(2), 3);
  EXPECT_EQ(list.Bytes(0), 16u);
  list.Forget();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Bytes(2), 0u);
  EXPECT_FALSE(List::Contains(b));
}

TEST(FramedIdleListTest, UseKeepsTheSizeWithinAFrameAndRecountsAnOlderObject) {
  List list(0);
  Idle a, b;
  a.id = 1;
  b.id = 2;
  int asked = 0;
  // Counts its calls, to show that Use asks for a size just when it has to recount.
  const auto size40 = [&asked] {
    ++asked;
    return 40;
  };
  list.Enter(a, 10);
  list.Enter(b, 20);
  // Used in the frame it entered: newest end, its size and the totals stay.
  list.Use(a, size40);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(list.Oldest()->id, 2);
  EXPECT_EQ(list.Newest()->id, 1);
  EXPECT_EQ(list.Before(*list.Newest())->id, 2);
  EXPECT_EQ(list.Before(*list.Oldest()), nullptr);
  EXPECT_EQ(a.StoredSize(), 10u);
  EXPECT_EQ(list.Bytes(0), 30u);
  // Two frames later both are old; using one brings it back to the current
  // frame with the size it has now.
  list.NextFrame();
  list.NextFrame();
  EXPECT_EQ(list.Bytes(0), 0u);
  EXPECT_EQ(list.Bytes(1), 0u);
  list.Use(b, size40);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(b.StoredSize(), 40u);
  EXPECT_EQ(b.StoredStamp(), 2u);
  EXPECT_EQ(list.Count(0), 1);
  EXPECT_EQ(list.Bytes(0), 40u);
  EXPECT_EQ(list.Bytes(1), 40u);
  // The 20 bytes b entered with are gone: 10 for a plus 40 for b.
  EXPECT_EQ(list.Bytes(2), 50u);
  EXPECT_EQ(list.Oldest()->id, 1);
  // An object in no list enters.
  Idle c;
  list.Use(c, size40);
  EXPECT_TRUE(List::Contains(c));
  EXPECT_EQ(list.Bytes(2), 90u);
}

}  // namespace
