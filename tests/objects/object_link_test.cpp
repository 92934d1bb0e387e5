/*
 * Checks links to game objects, whose targets may die or be unloaded while the link lives on, and
 * the saving and loading of references by id. A link reads its object through a tracker. For a
 * dynamic object the tracker is shared and reads null after the object's death; for a static map
 * object it keeps the id, and locks pin the object's landscape cell. The tests follow this through
 * the landscape's count of cell uses, which must return to zero. Landscape, world and tracker list
 * are installed process-wide, so a test installs its own and takes it out again.
 */
#include "objects/object_link.h"

#include <cstdint>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/class_db.h"
#include "config/param_class.h"
#include "core/object_id.h"
#include "core/diagnostics.h"
#include "objects/object_id_trackers.h"
#include "objects/object_landscape.h"
#include "objects/object_references.h"
#include "objects/object_variants.h"
#include "objects/object_world.h"
#include "tests/objects/cell_object_landscape.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::CellObjectLandscape;

int64_t StaticId(uint32_t x, uint32_t z, uint32_t index) { return vorn::test::MapObjectIdValue(x, z, index); }

// The landscape member exists before the constructor body installs it and is uninstalled before it
// is destroyed. Links local to a test body die earlier still, so their last unlock reaches an
// installed landscape.
class ObjectLinks : public testing::Test {
 protected:
  ObjectLinks() { InstallObjectLandscape(&landscape); }
  ~ObjectLinks() override { InstallObjectLandscape(nullptr); }
  static Ref<Object> Dynamic() { return Ref<Object>(new ObjectPlain(nullptr, CreationRecord{4, 5})); }
  CellObjectLandscape landscape;
};

TEST_F(ObjectLinks, ALinkToADynamicObjectReadsNullAfterItDiesAndThenFreesTheTracker) {
  Ref<Object> object = Dynamic();
  auto link = std::make_unique<ObjectLink>(object.Get());
  EXPECT_EQ(link->Get(), object.Get());
  EXPECT_EQ(link->LockCount(), 1) << "a new link holds one lock";
  EXPECT_EQ(object->NetworkObject::Tracker(), &link->Tracker());
  // Drops the sole reference, so the object dies here while the link still holds the tracker.
  object.Free();
  EXPECT_EQ(link->Get(), nullptr);
  // An extra reference keeps the tracker readable after the link is gone; without it the count
  // could not be checked.
  Ref<TrackSoftLinks> watched(const_cast<TrackSoftLinks*>(&link->Tracker()));
  link.reset();
  EXPECT_EQ(watched->RefCounter(), 1) << "only the watcher still holds the tracker";
}

TEST_F(ObjectLinks, LinksToOneObjectShareItsTrackerAndTheLastOneClearsTheObjectsPointer) {
  const Ref<Object> object = Dynamic();
  {
    const ObjectLink first(object.Get());
    const ObjectLink second(object.Get());
    const ObjectLink copy(first);
    EXPECT_EQ(&first.Tracker(), &second.Tracker());
    EXPECT_EQ(&copy.Tracker(), &first.Tracker());
    // One count for each of the three links. The object's own pointer to the tracker is not
    // counted, which is why it has to be cleared when the last link goes.
    EXPECT_EQ(first.Tracker().RefCounter(), 3);
  }
  EXPECT_EQ(object->NetworkObject::Tracker(), nullptr);
}

TEST_F(ObjectLinks, AStaticLinkWithoutLocksHoldsOnlyTheIdAndRebindsAfterTheCellReloads) {
  const int64_t id = StaticId(5, 7, 3);
  Object* const first = &landscape.Load(id);
  ObjectLink link(first);
  EXPECT_EQ(link.Get(), first) << "the construction lock bound the object";
  EXPECT_EQ(landscape.uses, 1);
  // The lock count falls from 1 to 0, which gives up the cell use and the bound object but keeps
  // the id for a later lookup.
  link.Unlock();
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_EQ(link.Tracker().GetObjectId(), id);
  EXPECT_EQ(first->NetworkObject::Tracker(), nullptr) << "nothing binds the object while unlocked";
  EXPECT_EQ(landscape.uses, 0);

  landscape.Unload(id);
  // Same id, new load: the link has to find this object afresh instead of returning the earlier
  // pointer.
  Object* const second = &landscape.Load(id);
  link.Lock();
  EXPECT_EQ(link.Get(), second);
  EXPECT_EQ(landscape.uses, 1) << "the landscape's lookup is the lock's cell use";
  link.Lock();
  EXPECT_EQ(landscape.uses, 2);
  link.Unlock();
  link.Unlock();
  link.Unlock();  // one too many: nothing
  EXPECT_EQ(landscape.uses, 0);
}

TEST_F(ObjectLinks, AnIdTheLandscapeDoesNotFindLeavesTheLinkNullForGood) {
  const int64_t id = StaticId(1, 2, 3);
  // The construction lock makes the one lookup, misses, and the link falls back to the null
  // tracker. Loading the object afterwards therefore changes nothing, even across a new unlock and
  // lock.
  ObjectLink link(id);
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_TRUE(link.IsNull());
  landscape.Load(id);
  link.Unlock();
  link.Lock();
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_EQ(landscape.lookups, 1) << "the null tracker has no id left to look up";
}

TEST_F(ObjectLinks, EveryNullLinkReadsTheNullTrackerWithoutHoldingACountOfIt) {
  // Taken before any link here exists, so the comparison further down shows that five null links
  // added nothing to the count.
  const int32_t counted = TrackSoftLinks::Null().RefCounter();
  const Ref<Object> dynamic = Dynamic();
  const ObjectLink none;
  ObjectLink unknown(StaticId(7, 7, 7));  // not in the landscape: null for good
  ObjectLink reassigned(dynamic.Get());
  reassigned = none;
  const ObjectLink copied(none);
  const LockableLink lockable;
  const ObjectLinkBase* const links[] = {&none, &unknown, &reassigned, &copied, &lockable};
  for (const ObjectLinkBase* link : links) {
    EXPECT_TRUE(link->IsNull());
    EXPECT_EQ(&link->Tracker(), &TrackSoftLinks::Null());
    EXPECT_EQ(link->Tracker().GetObjectId(), 0);
    EXPECT_EQ(link->LockCount(), 1);
  }
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(reassigned.Get(), nullptr);
  EXPECT_EQ(lockable.Get(), nullptr);
  EXPECT_EQ(TrackSoftLinks::Null().RefCounter(), counted);
  // A null link's locks count without pinning anything.
  unknown.Lock();
  // Starts at 1, rises to 2, and three unlocks bring it to 0, not to -1.
  EXPECT_EQ(unknown.LockCount(), 2);
  unknown.Unlock();
  unknown.Unlock();
  unknown.Unlock();
  EXPECT_EQ(unknown.LockCount(), 0);
  EXPECT_EQ(landscape.uses, 0);
}

TEST_F(ObjectLinks, ACopyOfALockedStaticLinkGetsItsOwnIdTrackerAndLocksIt) {
  const int64_t id = StaticId(9, 9, 9);
  Object* const object = &landscape.Load(id);
  const ObjectLink link(object);
  {
    const ObjectLink copy(link);
    EXPECT_EQ(copy.Get(), object);
    EXPECT_EQ(copy.LockCount(), 1);
    // The copy takes a pin of its own, so its end lowers the uses from 2 to 1 and leaves the
    // original link bound.
    EXPECT_EQ(landscape.uses, 2);
  }
  EXPECT_EQ(landscape.uses, 1);
  EXPECT_EQ(link.Get(), object);
}

TEST_F(ObjectLinks, AssignmentDropsEveryLockAndLocksTheNewTargetOnce) {
  const int64_t id = StaticId(3, 3, 3);
  Object* const target = &landscape.Load(id);
  const Ref<Object> dynamic = Dynamic();
  ObjectLink link(target);
  link.Lock();
  EXPECT_EQ(landscape.uses, 2);
  link = ObjectLink(dynamic.Get());
  // Both locks on the static target are released, not just one. The new target is dynamic and pins
  // no cell, so the uses stay at 0.
  EXPECT_EQ(landscape.uses, 0);
  EXPECT_EQ(link.Get(), dynamic.Get());
  EXPECT_EQ(link.LockCount(), 1);
  // Self-assignment must not release the target before taking it again.
  link = link;
  EXPECT_EQ(link.LockCount(), 1);
  link = ObjectLink();
  EXPECT_TRUE(link.IsNull());
  EXPECT_EQ(dynamic->NetworkObject::Tracker(), nullptr) << "the last link to the object went";
}

TEST_F(ObjectLinks, AMoveHandsOnTheTargetAndItsLocksAndLeavesANullLink) {
  const int64_t firstId = StaticId(4, 4, 4);
  const int64_t secondId = StaticId(5, 5, 5);
  Object* const first = &landscape.Load(firstId);
  Object* const second = &landscape.Load(secondId);
  {
    ObjectLink source(first);
    source.Lock();
    ASSERT_EQ(landscape.uses, 2);
    // Two locks move across and the uses stay at 2; a copy would have raised them to 3.
    ObjectLink moved(std::move(source));
    EXPECT_EQ(moved.Get(), first);
    EXPECT_EQ(moved.LockCount(), 2);
    EXPECT_EQ(landscape.uses, 2) << "no pin taken or dropped";
    EXPECT_TRUE(source.IsNull());  // NOLINT(bugprone-use-after-move): a moved link reads null
    // A moved-from link has no locks, unlike a default-made null link, which counts 1.
    EXPECT_EQ(source.LockCount(), 0);

    // Assigned, a link first drops the pins it held.
    ObjectLink other(second);
    ASSERT_EQ(landscape.uses, 3);
    // Three uses become two: the pin on the second object is dropped, and the two on the first
    // arrive unchanged.
    other = std::move(moved);
    EXPECT_EQ(other.Get(), first);
    EXPECT_EQ(other.LockCount(), 2);
    EXPECT_EQ(landscape.uses, 2);
    ObjectLink& same = other;
    // Source and target are one link here, so dropping the target's pins first would lose the
    // object.
    other = std::move(same);
    EXPECT_EQ(other.Get(), first);
    EXPECT_EQ(other.LockCount(), 2);
  }
  EXPECT_EQ(landscape.uses, 0) << "the moved pins went with the last holder";

  const Ref<Object> dynamic = Dynamic();
  ObjectLink source(dynamic.Get());
  const ObjectLink moved(std::move(source));
  EXPECT_EQ(moved.Get(), dynamic.Get());
  EXPECT_EQ(dynamic->NetworkObject::Tracker(), &moved.Tracker()) << "the tracker itself moved";
}

TEST_F(ObjectLinks, ALockableLinkReadsTheNetworkPart) {
  const Ref<Object> object = Dynamic();
  const LockableLink link(object.Get());
  EXPECT_EQ(link.Get(), static_cast<NetworkObject*>(object.Get()));
  EXPECT_EQ(LockableLink().Get(), nullptr);
}

TEST(ObjectCasts, EachIsNullForNullAndForAnotherClass) {
  const Ref<Object> plain(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_EQ(NetworkObjectToObject(nullptr), nullptr);
  EXPECT_EQ(NetworkObjectToObject(plain.Get()), plain.Get());
  // The three casts share one signature, so a table of function pointers covers both the null and
  // the wrong-class case.
  for (Object* (*cast)(Object*) : {&CastToBuilding, &CastToEntityAI, &CastToCameraHolder}) {
    EXPECT_EQ(cast(nullptr), nullptr);
    EXPECT_EQ(cast(plain.Get()), nullptr);
  }
  EXPECT_EQ(NetworkObjectToPerson(nullptr), nullptr);
  EXPECT_EQ(NetworkObjectToPerson(plain.Get()), nullptr);
}

// A World that knows one object.
class OneObjectWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t id) override { return ObjectLink(id == known->GetObjectIdValue() ? known : nullptr); }
  Object* known = nullptr;
};

// Gives a reference to the class the save wrote into, so a load reads those very entries.
ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

// Builds a new load archive per call, so several loads can start from the same root.
std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(ParamClass& root) {
  return std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
}

TEST(ObjectReferences, TheIdIsSavedAsOidAndAnIdTheWorldCannotFindLoadsAsNull) {
  const Ref<Object> object(new ObjectPlain(nullptr, CreationRecord{0, 42}));
  OneObjectWorld world;
  world.known = object.Get();
  InstallObjectWorld(&world);
  ParamArchiveSave saved(1);
  ASSERT_EQ(SerializeObjectId(*object, saved), LSOK);
  ParamClass& root = SavedRoot(saved);
  ASSERT_TRUE(root.FindEntry("oid"));
  EXPECT_EQ(ParamArchiveLoadEntityRef(*LoadFrom(root)), object.Get());

  const Ref<Object> other(new ObjectPlain(nullptr, CreationRecord{0, 7}));
  ParamArchiveSave unknown(1);
  ASSERT_EQ(SerializeObjectId(*other, unknown), LSOK);
  // The saved id is 7 while the world knows 42, so the reference resolves to null.
  EXPECT_EQ(ParamArchiveLoadEntityRef(*LoadFrom(SavedRoot(unknown))), nullptr);

  const Ref<Object> loaded(new ObjectPlain(nullptr, CreationRecord{}));
  // The same function that saved the id now reads it, because the archive is a loading one: an
  // object made with an empty record ends up with id 42.
  ASSERT_EQ(SerializeObjectId(*loaded, *LoadFrom(root)), LSOK);
  EXPECT_EQ(loaded->GetObjectIdValue(), 42);
  InstallObjectWorld(nullptr);
}

TEST(ObjectReferences, AStaticReferenceIsFoundInTheLandscapeOrIsNull) {
  CellObjectLandscape landscape;
  InstallObjectLandscape(&landscape);
  const int64_t id = StaticId(2, 4, 6);
  Object* const object = &landscape.Load(id);
  ParamArchiveSave saved(1);
  ASSERT_EQ(SerializeObjectId(*object, saved), LSOK);
  ParamClass& root = SavedRoot(saved);
  EXPECT_EQ(ParamArchiveLoadStaticObjectRef(*LoadFrom(root)), object);
  // The loader returns a plain pointer and leaves no pin behind, so the caller does not keep the
  // cell in use.
  EXPECT_EQ(landscape.uses, 0) << "the link's lock is released again";
  landscape.Unload(id);
  EXPECT_EQ(ParamArchiveLoadStaticObjectRef(*LoadFrom(root)), nullptr);
  InstallObjectLandscape(nullptr);
}

}  // namespace

namespace {

TEST(ObjectIdTrackerList, TrackersWithAnIdAreListedWhileTheyLiveAndReportedAtTeardown) {
  vorn::test::RecordingFrameFunctions recorder;
  const bool silenced = LogsSilenced();
  // The teardown report goes through the log, so logging must be on for the recorder to see it.
  // The former setting is put back at the end.
  SetLogsSilenced(false);
  ObjectIdTrackers trackers;
  InstallIdTrackerList(&trackers);
  {
    const Ref<TrackSoftLinks> gone = TrackSoftLinks::ForId(StaticId(1, 2, 3));
    // Creating a tracker for an id lists it, and dropping its last reference takes it off the list
    // again.
    EXPECT_EQ(trackers.Count(), 1u);
  }
  EXPECT_EQ(trackers.Count(), 0u);
  const Ref<Object> dynamic(new ObjectPlain(nullptr, CreationRecord{4, 5}));
  const ObjectLink toDynamic(dynamic.Get());
  EXPECT_EQ(trackers.Count(), 0u) << "a dynamic object's tracker has no id";
  const Ref<TrackSoftLinks> kept = TrackSoftLinks::ForId(StaticId(2, 3, 4));
  EXPECT_EQ(trackers.Count(), 1u);
  // One tracker is still held, so one line is reported and its id is reset to 0. The tracker
  // outlives the call, and the list is uninstalled before either is destroyed.
  trackers.ReleaseAll();
  InstallIdTrackerList(nullptr);
  EXPECT_EQ(trackers.Count(), 0u);
  EXPECT_EQ(kept->GetObjectId(), 0);
  ASSERT_EQ(recorder.Texts(vorn::test::Slot::LstF).size(), 1u);
  EXPECT_NE(recorder.Texts(vorn::test::Slot::LstF)[0].find(" not released"), std::string::npos);
  SetLogsSilenced(silenced);
}

}  // namespace
