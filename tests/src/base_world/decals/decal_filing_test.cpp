/*
 * Checks how decals are filed: FileDecal puts a decal into its mesh's group and into the world,
 * and may drop others from the group by nearness or by limit. Dropping unlinks a decal from the
 * group at once but only marks it deleted; a later world step releases it to the manager's pool,
 * so pointers stay valid in between. Child decals differ: they belong to a parent, stay out of the
 * world's lists and pass the deletion mark on to that parent. Permanent decals have a list of
 * their own.
 */
#include "src/base_world/decals/decal_filing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/base_world/base_world.h"
#include "tests/src/base_world/decals/decal_fixtures.h"

namespace zrn {
namespace decal_filing_test {

using test::TestMaterial;

class DecalFilingTest : public test::DecalFixture {
 protected:
  std::vector<Decal*> GroupOf(const DecalGroup& group) {
    std::vector<Decal*> decals;
    for (Decal* decal = group.Oldest(); decal != nullptr; decal = decal->next) decals.push_back(decal);
    return decals;
  }
};

TEST_F(DecalFilingTest, ANewDecalCoversTheSameMaterialDecalsWithinHalfItsSize) {
  DecalGroup group;
  StaticDecal& close1 = NewStatic({0, 0, 0});
  StaticDecal& close2 = NewStatic({0.2f, 0, 0});
  StaticDecal& close3 = NewStatic({0, 0.3f, 0.3f});
  StaticDecal& far = NewStatic({0.6f, 0, 0});
  StaticDecal& otherMaterial = NewStatic({0, 0, 0}, 1);
  StaticDecal& permanent = NewStatic({0, 0, 0});
  permanent.flags |= DecalFlags::kKeep;
  permanent.lifetime = 0;
  StaticDecal& unbuilt = NewStatic({0, 0, 0});
  unbuilt.flags &= ~DecalFlags::kBuilt;
  for (StaticDecal* decal : {&close1, &close2, &close3, &far, &otherMaterial, &permanent, &unbuilt})
    FileDecal(*decal, world_, group, 64);

  StaticDecal& added = NewStatic({0.1f, 0, 0}, 0, 1.0f);
  // Measured from added, the close ones are 0.1, 0.1 and about 0.44 away (the root of 0.01 + 0.09
  // + 0.09), under half its size of 1. far is 0.5 away, right on the bound, and stays.
  FileDecal(added, world_, group, 64);
  for (StaticDecal* gone : {&close1, &close2, &close3}) {
    EXPECT_TRUE(gone->IsDeleted());
    EXPECT_EQ(gone->group, nullptr);
  }
  // Filing appends, so the survivors keep their order and the new decal comes last.
  EXPECT_EQ(GroupOf(group), (std::vector<Decal*>{&far, &otherMaterial, &permanent, &unbuilt, &added}));
  for (StaticDecal* kept : {&far, &otherMaterial, &permanent, &unbuilt}) EXPECT_FALSE(kept->IsDeleted());

  // With only two in the group the rule does not apply.
  DecalGroup small;
  StaticDecal& a = NewStatic({0, 0, 5});
  StaticDecal& b = NewStatic({0, 0, 5});
  FileDecal(a, world_, small, 64);
  FileDecal(b, world_, small, 64);
  // The group holds two when this one is filed, so both stay even though all three share a point.
  FileDecal(NewStatic({0, 0, 5}), world_, small, 64);
  EXPECT_FALSE(a.IsDeleted());
  EXPECT_FALSE(b.IsDeleted());
}

TEST_F(DecalFilingTest, TheLimitDropsTheOldestDecalsThatMayGo) {
  DecalGroup group;
  StaticDecal& permanent = NewStatic({0, 0, 0});
  permanent.flags |= DecalFlags::kKeep;
  permanent.lifetime = -1;
  StaticDecal& parent = NewStatic({5, 0, 0});
  StaticDecal& child = NewStatic({6, 0, 0});
  AddChildDecal(parent, child);
  StaticDecal& oldest = NewStatic({10, 0, 0});
  StaticDecal& younger = NewStatic({20, 0, 0});
  // Filed with a limit of 8 so that all four get in, and at least 4 apart so that nearness plays
  // no part.
  for (StaticDecal* decal : {&permanent, &child, &oldest, &younger}) FileDecal(*decal, world_, group, 8);
  ASSERT_EQ(group.Count(), 4u);

  // Four are in and the limit is 4, so one has to go before this one is appended: permanent and
  // child are skipped, oldest is dropped, and 3 + 1 makes 4 again.
  FileDecal(NewStatic({30, 0, 0}), world_, group, 4);
  EXPECT_FALSE(permanent.IsDeleted()) << "a permanent decal is passed over";
  EXPECT_FALSE(child.IsDeleted()) << "so is a child";
  EXPECT_TRUE(oldest.IsDeleted()) << "the oldest that may go goes";
  EXPECT_FALSE(younger.IsDeleted()) << "only until the group is below its limit";
  EXPECT_EQ(group.Count(), 4u);
  // Counted are oldest, younger and the new one; permanent sits in the other list.
  EXPECT_EQ(world_.Decals().size(), 3u)
      << "the dropped one waits for the sweep; the child is not in the world's lists";
  EXPECT_EQ(world_.PermanentDecals(), std::vector<Decal*>{&permanent});
  // parent was never filed, so the world will not release it; releasing it by hand takes child
  // with it.
  ReleaseDecal(&parent);
}

TEST_F(DecalFilingTest, ADroppedChildMarksItsParent) {
  DecalGroup group;
  StaticDecal& parent = NewStatic({0, 0, 9});
  StaticDecal& child = NewStatic({0, 0, 0});
  AddChildDecal(parent, child);
  FileDecal(parent, world_, group, 64);
  FileDecal(child, world_, group, 64);
  // Brings the group to three, which lets the nearness rule act on the next filing. That one lies
  // right on child but 9 and 1 away from the other two, so child alone is hit and its parent gets
  // the mark.
  FileDecal(NewStatic({1, 0, 0}), world_, group, 64);
  FileDecal(NewStatic({0, 0, 0}, 0, 1.0f), world_, group, 64);
  EXPECT_TRUE(parent.IsDeleted());
  EXPECT_FALSE(child.IsDeleted());
  EXPECT_EQ(child.group, nullptr);
}

TEST_F(DecalFilingTest, TheWorldListsAreSortedByAddressAndSplitByPermanence) {
  std::vector<StaticDecal*> made;
  for (int n = 0; n < 6; ++n) {
    made.push_back(&NewStatic({0, 0, 0}));
    if (n % 2 == 0) {
      made.back()->flags |= DecalFlags::kKeep;
      made.back()->lifetime = 0;
    }
  }
  for (StaticDecal* decal : made) world_.AddWorldDecal(*decal);
  world_.AddWorldDecal(*made[1]);
  EXPECT_EQ(world_.Decals().size(), 3u) << "no duplicates";
  EXPECT_EQ(world_.PermanentDecals().size(), 3u);
  EXPECT_TRUE(std::is_sorted(world_.Decals().begin(), world_.Decals().end()));
  EXPECT_TRUE(std::is_sorted(world_.PermanentDecals().begin(), world_.PermanentDecals().end()));
  EXPECT_TRUE(world_.OwnsDecal(made[4]));

  // A decal whose lifetime changed after filing is still found.
  made[0]->lifetime = 30;
  // The decal no longer counts as permanent but still sits in the permanent list, so removal
  // cannot pick the list from the decal's present state.
  world_.RemoveWorldDecal(*made[0]);
  EXPECT_EQ(world_.PermanentDecals().size(), 2u);
  EXPECT_FALSE(world_.OwnsDecal(made[0]));
  // Taking it off the lists did not release it, so the test has to.
  ReleaseDecal(made[0]);
}

TEST_F(DecalFilingTest, TheStepReleasesDeletedAndExpiredDecalsAndKeepsPermanentOnes) {
  StaticDecal& expiring = NewStatic({0, 0, 0});
  expiring.lifetime = 0.25f;
  StaticDecal& lasting = NewStatic({0, 0, 0});
  StaticDecal& deleted = NewStatic({0, 0, 0});
  StaticDecal& permanent = NewStatic({0, 0, 0});
  permanent.flags |= DecalFlags::kKeep;
  permanent.lifetime = 0;
  for (StaticDecal* decal : {&expiring, &lasting, &deleted, &permanent}) world_.AddWorldDecal(*decal);
  deleted.flags |= DecalFlags::kDeleted;
  const uint32_t pooled = manager_->PoolCount(DecalKind::kStatic);

  world_.Step(0.1, 100);
  EXPECT_EQ(world_.Decals().size(), 2u);
  EXPECT_FALSE(world_.OwnsDecal(&deleted));
  EXPECT_TRUE(world_.OwnsDecal(&expiring));
  world_.Step(0.1, 200);
  // After two steps 0.2 s had passed, still under 0.25; this third one goes past it.
  world_.Step(0.1, 300);
  EXPECT_FALSE(world_.OwnsDecal(&expiring)) << "0.3 s passed of its 0.25";
  EXPECT_TRUE(world_.OwnsDecal(&lasting));
  EXPECT_TRUE(world_.OwnsDecal(&permanent));
  EXPECT_EQ(manager_->PoolCount(DecalKind::kStatic), pooled + 2) << "both records went back";

  permanent.flags |= DecalFlags::kDeleted;
  world_.Step(0.1, 400);
  EXPECT_FALSE(world_.OwnsDecal(&permanent)) << "a permanent decal marked deleted goes too";
}

TEST_F(DecalFilingTest, AMeshThatGoesMarksItsDecalsAndClearingTheWorldReleasesThemAll) {
  DecalGroup group;
  StaticDecal& parent = NewStatic({0, 0, 0});
  StaticDecal& child = NewStatic({3, 0, 0});
  AddChildDecal(parent, child);
  StaticDecal& plain = NewStatic({6, 0, 0});
  for (StaticDecal* decal : {&parent, &child, &plain}) FileDecal(*decal, world_, group, 64);
  MarkMeshDecalsDeleted(group);
  EXPECT_EQ(group.Count(), 0u);
  EXPECT_EQ(group.Oldest(), nullptr);
  EXPECT_TRUE(parent.IsDeleted());
  EXPECT_FALSE(child.IsDeleted()) << "a child marks its parent";
  EXPECT_TRUE(plain.IsDeleted());
  EXPECT_EQ(child.group, nullptr);

  StaticDecal& kept = NewStatic({0, 0, 0});
  kept.flags |= DecalFlags::kKeep;
  kept.lifetime = 0;
  world_.AddWorldDecal(kept);
  // child is in neither a world list nor the group by now; it is released through parent, which
  // the use count of 0 below confirms.
  world_.Clear();
  EXPECT_TRUE(world_.Decals().empty());
  EXPECT_TRUE(world_.PermanentDecals().empty());
  EXPECT_EQ(materials_.UsesOf(0), 0) << "every decal, child included, gave its use back";
}

}  // namespace decal_filing_test
}  // namespace zrn
