#include "src/base_world/entity.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/base_world/entity_hierarchy.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

using test::At;
using test::PlacedEntity;

std::unique_ptr<PlacedEntity> NewPlaced() {
  return std::make_unique<PlacedEntity>();
}

// --- flags and dirty marks -------------------------------------------------------

TEST(EntityFlagsTest, ANewEntityIsDirtyAndUpdatesOnce) {
  auto entity = NewPlaced();
  // This value is kDirty alone, as the next check confirms: Update returns the bits it dealt with
  // and leaves none.
  EXPECT_EQ(entity->Flags(), 0x40000000u);
  EXPECT_EQ(entity->Update(), EntityFlags::kDirty) << "the first update runs with nothing changed";
  EXPECT_EQ(entity->Flags(), 0u);
  EXPECT_EQ(entity->Update(), 0u) << "a clean entity does nothing";
}

TEST(EntityFlagsTest, FlagChangesKeepTheListsAndTellTheVisualObject) {
  test::TestWorld world;
  auto entity = NewPlaced();
  world.AddEntity(*entity, "");
  test::PivotResource resource;
  entity->SetVisualObject(&resource, "");
  // Clears what adding the entity and its visual object marked, so that the checks below see only
  // their own changes.
  entity->Update();

  EXPECT_EQ(entity->SetFlags(EntityFlags::kActive, false), EntityFlags::kActive);
  // Setting a flag that is already set must not put the entity into the active list a second time.
  entity->SetFlags(EntityFlags::kActive, false);
  EXPECT_EQ(world.ActiveList(), std::vector<Entity*>{entity.get()}) << "listed once";
  EXPECT_EQ(entity->Flags() & EntityFlags::kDirty, 0u) << "ACTIVE is no registration bit";

  // Unlike kActive, this flag affects how the entity is registered, so it asks for an update and a
  // new registration.
  entity->SetFlags(EntityFlags::kSolid, false);
  EXPECT_EQ(entity->Flags() & (EntityFlags::kDirty | EntityFlags::kRegistrationDirty),
            EntityFlags::kDirty | EntityFlags::kRegistrationDirty);
  entity->SetFlags(EntityFlags::kVisible, false);
  entity->ClearFlags(EntityFlags::kVisible, false);
  // A single entry: the call that cleared the flag was not passed on.
  EXPECT_EQ(resource.made->visibility, std::vector<bool>{true}) << "only setting VISIBLE is told";

  // kUser1 was never set, so it is missing from the result.
  EXPECT_EQ(entity->ClearFlags(EntityFlags::kActive | EntityFlags::kUser1, false),
            EntityFlags::kActive)
      << "the bits that were set";
  EXPECT_TRUE(world.ActiveList().empty());
  world.RemoveEntity(*entity);
}

TEST(EntityFlagsTest, RecursiveFlagsReachEveryDescendant) {
  auto root = NewPlaced();
  auto child = NewPlaced();
  auto grandchild = NewPlaced();
  ASSERT_TRUE(Entity::AddChild(*root, *child, 0));
  ASSERT_TRUE(Entity::AddChild(*child, *grandchild, 0));
  root->SetFlags(EntityFlags::kUser2, true);
  EXPECT_NE(grandchild->Flags() & EntityFlags::kUser2, 0u);
  root->ClearFlags(EntityFlags::kUser2, false);
  EXPECT_NE(child->Flags() & EntityFlags::kUser2, 0u) << "not recursive: the children keep it";
  EXPECT_EQ(root->Flags() & EntityFlags::kUser2, 0u);
}

TEST(EntityFlagsTest, MarkDirtyStopsAtTheFirstDirtyAncestor) {
  auto root = NewPlaced();
  auto middle = NewPlaced();
  auto leaf = NewPlaced();
  ASSERT_TRUE(Entity::AddChild(*root, *middle, 0));
  ASSERT_TRUE(Entity::AddChild(*middle, *leaf, 0));
  // Updates the whole tree, so that no dirty bit is left over from linking.
  root->Update();
  ASSERT_EQ(root->Flags() & EntityFlags::kDirty, 0u);

  // A dirty middle that its clean root does not know of: the walk from the
  // leaf stops there.
  middle->ForceFlags(EntityFlags::kDirty);
  // The walk can stop at a dirty ancestor because the one that marked it should already have
  // marked all those above. ForceFlags breaks that rule on purpose by setting the bit without
  // walking up, which makes the stopping point visible.
  leaf->MarkDirty(EntityFlags::kVisualDirty);
  EXPECT_EQ(leaf->Flags(), EntityFlags::kDirty | EntityFlags::kVisualDirty);
  EXPECT_EQ(root->Flags() & EntityFlags::kDirty, 0u);
}

// --- events ------------------------------------------------------------------------

class RecordingEntity final : public PlacedEntity {
 public:
  // Each handler notes its name and one number. Floats are cut to whole numbers, so the cases use
  // values such as 2 and 3.
  void EOnTouch(Entity*, int32_t extra) override { Record("touch", extra); }
  void EOnFrame(Entity*, float slice) override { Record("frame", static_cast<int64_t>(slice)); }
  void EOnContact(Entity*, const void* contact) override {
    // Only whether there was a contact is noted, not its address.
    Record("contact", contact != nullptr ? 1 : 0);
  }
  void EOnSimulate(Entity*, float slice) override {
    Record("simulate", static_cast<int64_t>(slice));
  }
  void EOnEvent(Entity*, uint32_t event, int64_t argument) override {
    // Puts event and argument into one number: event 0x80 with argument 4 gives 128004. Arguments
    // below 1000 stay readable.
    Record("event", static_cast<int64_t>(event) * 1000 + argument);
  }
  void Record(const char* handler, int64_t value) {
    handlers.emplace_back(handler);
    values.push_back(value);
  }
  // The two lists grow together, so the same index describes the same call.
  std::vector<std::string> handlers;
  std::vector<int64_t> values;
};

// Events carry a float as its bit pattern in the integer argument. Copying the bytes keeps the
// pattern, where a cast would convert the value: 2.0f would become 2.
int64_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(EntityEventsTest, EachEventReachesItsHandlerWithItsArgument) {
  const struct {
    uint32_t event;
    int64_t argument;
    const char* handler;
    int64_t value;
  } cases[] = {
      {EntityEvents::kTouch, 7, "touch", 7},
      {EntityEvents::kFrame, FloatBits(2.0f), "frame", 2},
      {EntityEvents::kSimulate, FloatBits(3.0f), "simulate", 3},
      {EntityEvents::kContact, 0, "contact", 0},
      {0x80, 4, "event", 0x80 * 1000 + 4},
      {EntityEvents::kUser, 5, "event", 0x10000 * 1000 + 5},
  };
  for (const auto& row : cases) {
    // A new entity for each row, so the count of one handler below is about this event only.
    RecordingEntity entity;
    SCOPED_TRACE(row.event);
    EXPECT_EQ(entity.SendEvent(nullptr, row.event, row.argument), 0) << "no world, no listener";
    ASSERT_EQ(entity.handlers.size(), 1u);
    EXPECT_EQ(entity.handlers[0], row.handler);
    EXPECT_EQ(entity.values[0], row.value);
  }
}

// Answers 40 plus the argument, so a result such as 42 shows both that the listener was asked and
// which argument it saw. A result of 0 then means it was not asked.
class AnsweringListener final : public EntityEventListener {
 public:
  int32_t OnEntityEvent(const EntityEvent& event) override {
    seen.push_back(event.event);
    return 40 + static_cast<int32_t>(event.argument);
  }
  std::vector<uint32_t> seen;
};

TEST(EntityEventsTest, ADeletedEntityOrSenderStopsAnEventOnlyWhenThereIsASender) {
  test::TestWorld world;
  AnsweringListener listener;
  world.SetEventListener(&listener);
  RecordingEntity target;
  RecordingEntity sender;
  world.AddEntity(target, "");
  EXPECT_EQ(target.SendEvent(&sender, EntityEvents::kTouch, 2), 42) << "the listener's result";

  target.MarkDeleted();
  EXPECT_EQ(target.SendEvent(&sender, EntityEvents::kTouch, 1), 0);
  // Still the one touch from before the deletion.
  EXPECT_EQ(target.handlers.size(), 1u) << "nothing was sent";
  // The deleted target is checked only when a sender is given, so this event goes through.
  EXPECT_EQ(target.SendEvent(nullptr, EntityEvents::kTouch, 1), 41) << "no sender: still sent";
  EXPECT_EQ(target.handlers.size(), 2u);

  // A target that is not deleted, so the refusal below can only be due to the sender.
  RecordingEntity other;
  world.AddEntity(other, "");
  sender.MarkDeleted();
  EXPECT_EQ(other.SendEvent(&sender, EntityEvents::kTouch, 1), 0) << "a deleted sender";
  EXPECT_TRUE(other.handlers.empty());
  world.RemoveEntity(target);
  world.RemoveEntity(other);
}

TEST(EntityEventsTest, TheMaskKeepsTheNotVisibleListAndTellsThePhysics) {
  test::TestWorld world;
  auto entity = NewPlaced();
  world.AddEntity(*entity, "");
  auto body = std::make_unique<test::RecordingBody>();
  // Taken before the move, since body is empty afterwards. It stays valid as long as the entity
  // keeps the controller.
  test::RecordingBody& recorded = *body;
  entity->SetPhysicsController(std::move(body));

  EXPECT_EQ(entity->SetEventMask(EntityEvents::kNotVisible | EntityEvents::kTouch),
            EntityEvents::kNotVisible | EntityEvents::kTouch);
  EXPECT_EQ(world.NotVisibleList(), std::vector<Entity*>{entity.get()});
  // None of these bits was set, so the mask does not change and the body hears nothing: the list
  // below has two entries, not three.
  EXPECT_EQ(entity->ClearEventMask(EntityEvents::kInit), 0u) << "bits that were not set";
  // Returns only the bits that were really removed.
  EXPECT_EQ(entity->ClearEventMask(EntityEvents::kNotVisible | EntityEvents::kInit),
            EntityEvents::kNotVisible);
  EXPECT_TRUE(world.NotVisibleList().empty());
  EXPECT_EQ(recorded.masks, (std::vector<uint32_t>{EntityEvents::kNotVisible | EntityEvents::kTouch,
                                                   EntityEvents::kTouch}));

  // A component asking for NOTVISIBLE keeps the entity listed.
  struct Watcher final : EntityComponent {
    // The entity's own mask stays as it is; this one is merged in when the effective mask is
    // worked out.
    uint32_t EventMask() const override { return EntityEvents::kNotVisible; }
  } watcher;
  // The entity gets the address of a local object, which has to be removed again before it goes
  // out of scope.
  entity->AddComponent(&watcher);
  EXPECT_EQ(entity->EffectiveEventMask(), EntityEvents::kNotVisible | EntityEvents::kTouch);
  EXPECT_EQ(entity->EventMask(), EntityEvents::kTouch);
  EXPECT_EQ(world.NotVisibleList().size(), 1u);
  // The type asked for is the common base, so every component matches and the answer is the first
  // one in order.
  EXPECT_EQ(entity->FindComponent(&EntityComponent::kTypeInfo), &recorded)
      << "the physics controller comes before the further components";
  entity->RemoveComponent(&watcher);
  EXPECT_TRUE(world.NotVisibleList().empty());
  world.RemoveEntity(*entity);
}

// --- hierarchy and transforms ----------------------------------------------------

TEST(EntityHierarchyTest, AChildKeepsItsPlacementRelativeToTheParent) {
  const struct {
    const char* what;
    Vector3 child;
    Vector3 parent;
  } cases[] = {
      {"both away from the origin", {1, 2, 3}, {10, 0, 0}},
      {"a child at the origin", {0, 0, 0}, {0, 5, 0}},
      {"a parent at the origin", {4, 0, 0}, {0, 0, 0}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    PlacedEntity parent;
    PlacedEntity child;
    parent.SetTransform(Matrix4{kIdentityMatrix3, row.parent});
    child.SetTransform(Matrix4{kIdentityMatrix3, row.child});
    ASSERT_TRUE(Entity::AddChild(parent, child, 0));
    // Linking does not keep the child's place in the world. Its old transform becomes the local
    // one: a child at (1, 2, 3) below a parent at (10, 0, 0) moves to (11, 2, 3).
    EXPECT_EQ(child.GetTransform().position, row.parent + row.child);
    EXPECT_EQ(child.LocalTransform().position, row.child);
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(parent.FirstChild(), &child);

    ASSERT_TRUE(Entity::RemoveChild(parent, child, false));
    // Unlinking turns the local transform into the world transform again, which undoes the shift.
    EXPECT_EQ(child.GetTransform().position, row.child) << "back where it was";
    EXPECT_EQ(child.Hierarchy(), nullptr);
    EXPECT_EQ(parent.Hierarchy(), nullptr) << "records without links are dropped";
  }
}

TEST(EntityHierarchyTest, RefusedLinksLeaveTheHierarchyAsItWas) {
  PlacedEntity root;
  PlacedEntity child;
  PlacedEntity grandchild;
  ASSERT_TRUE(Entity::AddChild(root, child, 0));
  ASSERT_TRUE(Entity::AddChild(child, grandchild, 0));
  // The last two rows would close a loop, over one level and over two. All rows use the same tree,
  // so a link wrongly accepted would also disturb the rows after it.
  const struct {
    const char* what;
    Entity* parent;
    Entity* child;
  } cases[] = {
      {"an entity as its own child", &root, &root},
      {"a child added twice", &root, &child},
      {"the parent's parent", &child, &root},
      {"the root below its grandchild", &grandchild, &root},
  };
  for (const auto& row : cases) {
    EXPECT_FALSE(Entity::AddChild(*row.parent, *row.child, 0)) << row.what;
    EXPECT_EQ(root.Parent(), nullptr) << row.what;
    EXPECT_EQ(child.Parent(), &root) << row.what;
    EXPECT_EQ(grandchild.Parent(), &child) << row.what;
    // Linked twice, the child could end up in its own list of siblings.
    EXPECT_EQ(child.NextSibling(), nullptr) << row.what;
  }
  EXPECT_FALSE(Entity::RemoveChild(root, grandchild, false)) << "not a direct child";
}

TEST(EntityHierarchyTest, ChildrenAreAppendedAndMoveToANewParent) {
  PlacedEntity first;
  PlacedEntity second;
  PlacedEntity a;
  PlacedEntity b;
  PlacedEntity c;
  for (Entity* child : {&a, &b, &c}) ASSERT_TRUE(Entity::AddChild(first, *child, 0));
  EXPECT_EQ(first.FirstChild(), &a);
  EXPECT_EQ(a.NextSibling(), &b);
  EXPECT_EQ(b.NextSibling(), &c);
  // No RemoveChild beforehand: AddChild itself takes the child out of its old parent's list and
  // closes the gap.
  ASSERT_TRUE(Entity::AddChild(second, b, 0));
  EXPECT_EQ(a.NextSibling(), &c) << "taken out of the first list";
  EXPECT_EQ(b.Parent(), &second);
  EXPECT_EQ(b.NextSibling(), nullptr);
}

TEST(EntityTransformTest, SettersAnswerWhetherAnythingChanged) {
  PlacedEntity entity;
  // Clears the kDirty of a new entity; without this the check that nothing was marked would fail.
  entity.Update();
  EXPECT_FALSE(entity.SetTransform(kIdentityMatrix4)) << "the current matrix";
  EXPECT_EQ(entity.Flags() & EntityFlags::kDirty, 0u) << "and the dirty bits stay";
  EXPECT_FALSE(entity.SetOrigin({0, 0, 0}));
  EXPECT_FALSE(entity.SetAngles({0, 0, 0}));
  EXPECT_TRUE(entity.SetOrigin({1, 2, 3}));
  EXPECT_NE(entity.Flags() & EntityFlags::kDirty, 0u);
  EXPECT_EQ(entity.GetTransform().position, (Vector3{1, 2, 3}));

  // Sets the flag by hand, as nothing here has scaled the entity.
  entity.ForceFlags(EntityFlags::kScaledTransform);
  EXPECT_TRUE(entity.SetAngles({0.5f, 0, 0}));
  EXPECT_EQ(entity.Flags() & EntityFlags::kScaledTransform, 0u) << "a root's rotation is pure";
  EXPECT_EQ(entity.GetTransform().position, (Vector3{1, 2, 3})) << "the position is kept";
}

TEST(EntityTransformTest, SetOriginOnARotatedChildDropsItsLocalRotation) {
  PlacedEntity parent;
  PlacedEntity child;
  ASSERT_TRUE(Entity::AddChild(parent, child, 0));
  // The parent stands at the identity, so the child's local and world transforms have the same
  // values here.
  ASSERT_TRUE(child.SetAngles({0.7f, 0, 0}));
  ASSERT_NE(child.LocalTransform().orientation, kIdentityMatrix3);
  ASSERT_TRUE(child.SetOrigin({0, 0, 2}));
  // Setting the origin of a child replaces its local transform with a pure shift.
  EXPECT_EQ(child.LocalTransform().orientation, kIdentityMatrix3);
  EXPECT_EQ(child.GetTransform().position, (Vector3{0, 0, 2}));
}

TEST(EntityTransformTest, TheBodyFollowsEveryMove) {
  PlacedEntity entity;
  auto body = std::make_unique<test::RecordingBody>();
  test::RecordingBody& recorded = *body;
  entity.SetPhysicsController(std::move(body));
  entity.SetOrigin({3, 0, 0});
  // The body is told by SetOrigin itself, without waiting for an Update.
  ASSERT_EQ(recorded.placed.size(), 1u);
  EXPECT_EQ(recorded.placed[0].position, (Vector3{3, 0, 0}));
}

// --- update --------------------------------------------------------------------------

TEST(EntityUpdateTest, UpdatingALeafUpdatesTheTreeFromItsRootThroughThePivots) {
  test::TestWorld world;
  PlacedEntity root;
  PlacedEntity onPivot;
  PlacedEntity leaf;
  test::PivotResource resource;
  root.SetVisualObject(&resource, "");
  ASSERT_NE(resource.made, nullptr);
  // Setting the visual object already animates it, so its pivots have positions before the first
  // update.
  EXPECT_EQ(resource.made->animations, 1) << "animated once at time 0";
  EXPECT_EQ(resource.made->owner, &root);
  for (Entity* entity : {static_cast<Entity*>(&root), static_cast<Entity*>(&onPivot),
                         static_cast<Entity*>(&leaf)}) {
    world.AddEntity(*entity, "");
  }
  ASSERT_TRUE(Entity::AddChild(root, onPivot, 3));
  ASSERT_TRUE(Entity::AddChild(onPivot, leaf, 0));
  // Settles the new links first, so that the update checked below has only the next three changes
  // to deal with.
  root.Update();
  root.SetOrigin({10, 0, 0});
  // Marks the leaf for registration and makes it the one entity with bounds.
  leaf.SetFlags(EntityFlags::kSolid, false);
  root.MarkDirty(EntityFlags::kVisualDirty);

  // Drops the reports of the first update.
  world.changes.clear();
  // Called on the leaf, but the result holds the bits of the root, where the update starts; the
  // leaf's kRegistrationDirty is not among them.
  EXPECT_EQ(leaf.Update(), EntityFlags::kDirty | EntityFlags::kVisualDirty);
  // The root stands at x = 10 and the test resource puts pivot 3 another 3 along x, so the child
  // is at 13.
  EXPECT_EQ(onPivot.GetTransform().position, (Vector3{13, 0, 0})) << "pivot 3 of the root";
  EXPECT_EQ(leaf.GetTransform().position, (Vector3{13, 0, 0}))
      << "the middle has no visual object: its own transform";
  EXPECT_EQ(resource.made->refreshes, 1);
  for (const Entity* entity : {static_cast<Entity*>(&root), static_cast<Entity*>(&onPivot),
                               static_cast<Entity*>(&leaf)}) {
    EXPECT_EQ(entity->Flags() & EntityFlags::kUpdateBits, 0u);
  }
  ASSERT_EQ(world.changes.size(), 3u);
  EXPECT_EQ(world.changes[0].first, &root) << "parents before children";
  EXPECT_EQ(world.bounded, std::vector<Entity*>{&leaf}) << "only the SOLID one has bounds";
  EXPECT_EQ(root.Update(), 0u);
  // Goes through a copy, because removing entities may change the world's own list during the
  // loop.
  for (Entity* entity : std::vector<Entity*>(world.kept)) world.RemoveEntity(*entity);
}

TEST(EntityUpdateTest, ACarriedBodySleepsAndStops) {
  PlacedEntity parent;
  PlacedEntity child;
  auto body = std::make_unique<test::RecordingBody>();
  test::RecordingBody& recorded = *body;
  child.SetPhysicsController(std::move(body));
  ASSERT_TRUE(Entity::AddChild(parent, child, 0));
  parent.Update();
  // One call with 0: while the parent carries the child, its body must not move it as well.
  EXPECT_EQ(recorded.activations, std::vector<int32_t>{0});
  EXPECT_EQ(recorded.velocityResets, 2) << "linear and angular";
}

TEST(EntityUpdateTest, ADeepHierarchyUpdatesWithoutRecursion) {
  // Built from the leaf up, each new entity the parent of the last root.
  std::vector<std::unique_ptr<PlacedEntity>> chain;
  chain.push_back(NewPlaced());
  // Each new entity has no ancestors at the moment it becomes the parent, and the previous root
  // becomes its child. After 200000 links the chain holds 200001 entities, far too deep for one
  // call per level on the stack.
  for (int n = 0; n < 200000; ++n) {
    chain.push_back(NewPlaced());
    ASSERT_TRUE(Entity::AddChild(*chain.back(), *chain[chain.size() - 2], 0));
  }
  Entity& root = *chain.back();
  Entity& leaf = *chain.front();
  root.SetOrigin({1, 0, 0});
  leaf.Update();
  // The origin has to pass through every level to arrive at the leaf.
  EXPECT_EQ(leaf.GetTransform().position, (Vector3{1, 0, 0}));
  // Passing flags down must work without recursion too.
  root.SetFlags(EntityFlags::kUser3, true);
  EXPECT_NE(leaf.Flags() & EntityFlags::kUser3, 0u);
  EXPECT_FALSE(Entity::AddChild(leaf, root, 0)) << "the root is an ancestor of the leaf";
}

// --- deletion ---------------------------------------------------------------------------

TEST(EntityDeleteTest, ADeletedEntityLeavesEveryListAtOnceAndTheFlushFreesIt) {
  test::TestWorld world;
  // Allocated with new because the world frees it in the flush; an entity on the stack must not be
  // handed to Delete.
  auto* const entity = new PlacedEntity();
  entity->SetId(77);
  entity->SetFlags(EntityFlags::kActive, false);
  entity->SetEventMask(EntityEvents::kNotVisible);
  world.AddEntity(*entity, "crate");
  PlacedEntity parent;
  PlacedEntity child;
  ASSERT_TRUE(Entity::AddChild(parent, *entity, 0));
  // Sits between a parent and a child, so that deletion has to undo links in both directions.
  ASSERT_TRUE(Entity::AddChild(*entity, child, 0));
  entity->SetPhysicsController(std::make_unique<test::RecordingBody>());

  entity->Delete();
  // All other flags are gone, kActive and the dirty bits included.
  EXPECT_EQ(entity->Flags(), EntityFlags::kDeleted);
  EXPECT_EQ(entity->EffectiveEventMask(), 0u);
  EXPECT_EQ(entity->GetPhysicsController(), nullptr);
  EXPECT_TRUE(world.ActiveList().empty());
  EXPECT_TRUE(world.NotVisibleList().empty());
  EXPECT_EQ(world.FindEntityById(77), nullptr);
  EXPECT_EQ(world.FindEntityByName("crate"), nullptr);
  EXPECT_EQ(parent.FirstChild(), nullptr);
  EXPECT_EQ(child.Parent(), nullptr);
  EXPECT_EQ(world.PendingRemovals(), std::vector<Entity*>{entity});
  // The entity is out of every lookup but still counts, because its memory is kept until the
  // flush. That is why it can still be read above.
  EXPECT_EQ(world.EntityCount(), 1);

  // From here on the entity no longer exists and the pointer must not be used.
  world.FlushPendingRemovals();
  EXPECT_TRUE(world.PendingRemovals().empty());
  EXPECT_EQ(world.EntityCount(), 0);
}

TEST(EntityDeleteTest, OutsideAWorldTheEntityGoesAtOnce) {
  auto* const entity = new PlacedEntity();
  PlacedEntity parent;
  ASSERT_TRUE(Entity::AddChild(parent, *entity, 0));
  // Without a world there is no flush to wait for, so the pointer is dead after this call and only
  // the parent can be checked.
  entity->Delete();
  EXPECT_EQ(parent.Hierarchy(), nullptr);
}

}  // namespace
}  // namespace zrn
