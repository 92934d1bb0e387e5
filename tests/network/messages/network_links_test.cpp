// Tracker, soft and held links: what they read, what a reference transfer
// makes of them, and the cell pins their locks hold.

#include "network/messages/network_links.h"

#include <gtest/gtest.h>

#include "network/messages/network_transfer.h"
#include "tests/network/messages/test_network_object.h"

namespace {

using LinkTarget = vorn::test::TestNetworkObject;

// Stands for the one object the landscape has loaded, or null for none. It does not own the
// object, so a test must reset it before its local target goes away.
LinkTarget* landscapeHolds = nullptr;

NetworkObject* FindOnLandscape(int64_t objectId) {
  return landscapeHolds != nullptr && landscapeHolds->GetObjectId() == objectId ? landscapeHolds
                                                                                : nullptr;
}

// Knows only ids of creator 1; any other creator, such as 7 below, resolves to nothing.
NetworkObject* ResolveOnlyStatic(NetworkComponent*, const NetworkId& id) {
  return id.creator == 1 ? FindOnLandscape(id.id) : nullptr;
}

NetworkMessageContext LinkReceiving() {
  return NetworkMessageContext(nullptr, nullptr, 0, NetworkTransferDirection::RecordToObject);
}

TEST(NetworkLinks, AReceivedNullOrUnknownIdGivesTheSharedEmptyTracker) {
  InstallNetworkObjectResolver(ResolveOnlyStatic);
  // {0, 0} is the null id, and {7, 3} is an id the resolver cannot find.
  for (const NetworkRef id : {NetworkRef{0, 0}, NetworkRef{7, 3}}) {
    NetworkRef item = id;
    LinkTarget target({2, 5}, {NetworkObjectKind::Object});
    // The link starts out on a real target, so being empty afterwards shows that the transfer
    // cleared it.
    NetworkTrackerRef link(&target);
    EXPECT_EQ(TransferRef(LinkReceiving(), item, link, NetworkObjectKind::Object), 0);
    EXPECT_TRUE(link.IsEmpty());
    // Compares addresses: the link must point at the one shared instance, not at another empty
    // tracker.
    EXPECT_EQ(&link.Tracker(), &TrackSoftLinks::Null());
    EXPECT_EQ(link.Get(), nullptr);
  }
  // The resolver is process-wide, so it is taken out again for the tests that follow.
  InstallNetworkObjectResolver(nullptr);
}

TEST(NetworkLinks, AStaticMapObjectIsLinkedByItsIdAndFoundAgainWhileTheLandscapeHoldsIt) {
  InstallStaticMapObjectFinder(FindOnLandscape);
  InstallNetworkObjectResolver(ResolveOnlyStatic);
  LinkTarget rock({1, 77}, {NetworkObjectKind::Object}, true);
  landscapeHolds = &rock;
  NetworkRef item{1, 77};
  NetworkSoftLink link;
  EXPECT_EQ(TransferRef(LinkReceiving(), item, link, NetworkObjectKind::Object), 0);
  // The tracker keeps the id and no pointer. Get therefore asks the finder for the object, and
  // follows when the landscape loses it.
  EXPECT_EQ(link.Tracker().Target(), nullptr);
  EXPECT_EQ(link.Tracker().GetObjectId(), 77);
  EXPECT_EQ(rock.Tracker(), nullptr);  // the object's own tracker is not used
  EXPECT_EQ(link.Get(), &rock);

  landscapeHolds = nullptr;  // its cell was unloaded
  EXPECT_EQ(link.Get(), nullptr);
  InstallNetworkObjectResolver(nullptr);
  InstallStaticMapObjectFinder(nullptr);
}

TEST(NetworkLinks, ALinkReadsNullOnceItsTargetIsGone) {
  NetworkTrackerRef link;
  {
    // This reference is the only owner. The link does not keep the target alive, so it is
    // destroyed at the end of the block.
    const Ref<LinkTarget> target(new LinkTarget({2, 5}));
    link.Set(target.Get());
    EXPECT_EQ(link.Get(), target.Get());
  }
  EXPECT_EQ(link.Get(), nullptr);
  // The id outlives the object, so a dead link can still tell what it referred to.
  EXPECT_EQ(link.Tracker().GetObjectId(), 5);
}

TEST(NetworkLinks, LocksPinTheTargetsCellAndMoveWithAnAssignment) {
  LinkTarget first({2, 1});
  LinkTarget second({2, 2});
  {
    NetworkSoftLink link(&first);
    link.Lock();
    link.Lock();
    // The cell is pinned once however many locks the link holds.
    EXPECT_EQ(first.pins, 1);
    link.Set(&second);
    // Set releases the old target's pin and takes one on the new target, carrying both locks over.
    EXPECT_EQ(first.pins, 0);
    EXPECT_EQ(second.pins, 1);
    const NetworkSoftLink copy(link);  // a copy holds no lock
    EXPECT_EQ(copy.Locks(), 0);
    link.Unlock();
    // One of two locks is left, so the pin stays; the link's destructor gives it up at the end of
    // the block.
    EXPECT_EQ(second.pins, 1);
  }
  EXPECT_EQ(second.pins, 0);

  {
    NetworkHeldLink held;
    held.Set(&first);
    // A held link pins on Set without a call to Lock.
    EXPECT_EQ(first.pins, 1);
  }
  EXPECT_EQ(first.pins, 0);
}

}  // namespace
