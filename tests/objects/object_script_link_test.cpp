/*
 * Checks that a script's link to a world object follows the object without keeping it alive. The
 * tests set links to small dynamic objects, let those objects go or set the link anew, and look at
 * the target, the shared tracker and the lock count. The last test switches the global link
 * factory and puts the default back.
 */
#include "objects/object_script_link.h"

#include <gtest/gtest.h>

#include "objects/object_scripts.h"
#include "objects/object_variants.h"

namespace {

// A script instance that is no world object.
class PlainInstance final : public zrn::Instance {
 public:
  PlainInstance() : Instance(InstanceNoClass) {}
};

Ref<Object> Dynamic(int64_t id) { return Ref<Object>(new ObjectPlain(nullptr, CreationRecord{1, id})); }

TEST(ObjectScriptLinks, ANewLinkIsNullAndLockedOnce) {
  ObjectScriptLink link;
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_EQ(link.Link().LockCount(), 1);
}

TEST(ObjectScriptLinks, GetFollowsTheObjectUntilItIsGone) {
  Ref<Object> object = Dynamic(42);
  ObjectScriptLink link;
  link.Set(object.Get());
  EXPECT_EQ(link.Get(), object.Get());
  EXPECT_EQ(link.Link().LockCount(), 1);
  // Drops the one strong reference. The link has none of its own, so the object goes and the link
  // reads null.
  object.Free();
  EXPECT_EQ(link.Get(), nullptr);
}

TEST(ObjectScriptLinks, LinksToOneObjectShareItsTrackerAndSurviveIt) {
  ObjectScriptLink first;
  ObjectScriptLink second;
  {
    const Ref<Object> object = Dynamic(7);
    first.Set(object.Get());
    second.Set(object.Get());
    // Links to one object meet in one tracker, which is how both learn that it is gone.
    EXPECT_EQ(&first.Link().Tracker(), &second.Link().Tracker());
  }
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Get(), nullptr);
}

TEST(ObjectScriptLinks, ReinitMovesTheLinkAndKeepsOneLock) {
  const Ref<Object> first = Dynamic(1);
  const Ref<Object> second = Dynamic(2);
  ObjectScriptLink link;
  link.Set(first.Get());
  const TrackSoftLinks* const firstTracker = &link.Link().Tracker();
  link.Set(second.Get());
  EXPECT_NE(&link.Link().Tracker(), firstTracker);
  EXPECT_EQ(link.Get(), second.Get());
  EXPECT_EQ(link.Link().LockCount(), 1);
}

TEST(ObjectScriptLinks, AnInstanceThatIsNoObjectLinksNothing) {
  const Ref<Object> object = Dynamic(3);
  ObjectScriptLink link;
  link.Set(object.Get());
  PlainInstance plain;
  // The link held a real object before, so null shows that it was cleared and not just left alone.
  link.Set(&plain);
  EXPECT_EQ(link.Get(), nullptr);
  link.Set(object.Get());
  link.Set(nullptr);
  EXPECT_EQ(link.Get(), nullptr);
}

TEST(ObjectScriptLinks, TheObjectLinksAreTheScriptLinksOnceInstalled) {
  InstallObjectLinks();
  EXPECT_NE(dynamic_cast<ObjectScriptLink*>(zrn::MakeScriptObjectLink().get()), nullptr);
  // Null brings the default factory back, so that later tests don't get these links.
  zrn::InstallScriptObjectLinkFactory(nullptr);
  EXPECT_EQ(dynamic_cast<ObjectScriptLink*>(zrn::MakeScriptObjectLink().get()), nullptr);
}

}  // namespace
