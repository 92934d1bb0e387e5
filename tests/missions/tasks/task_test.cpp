// Tasks: the state names, the tree with links that outlive their targets,
// state changes over the subtree, the simple task's destination and
// descriptions, and the identity's numbering of them.

#include <gtest/gtest.h>

#include "missions/tasks/identity.h"
#include "missions/tasks/task.h"
#include "tests/missions/tasks/tasks_fixture.h"

namespace task_test {

// Exercises tasks first on their own and then inside an Identity. Tasks built without an owner
// show the state names, the tree and the destination rules; the identity tests show how ids are
// given out on adding and how the said history is searched by listener, topic, sentence and age. A
// test keeps a task in a Ref where it later frees it, because parent and subtask links do not keep
// their targets alive.
TEST(TaskStateNames, NamesReadInAnyCaseAndUnknownOnesAreNotStates) {
  const struct {
    const char* name;
    int32_t state;
  } cases[] = {{"None", TSNone},         {"created", TSCreated},   {"ASSIGNED", TSAssigned},
               {"Succeeded", TSSucceeded}, {"failed", TSFailed},   {"Canceled", TSCanceled},
               {"Cancelled", EnumNameTable::kNotFound}, {"", EnumNameTable::kNotFound}};
  for (const auto& c : cases) EXPECT_EQ(TaskStateFromName(c.name), c.state) << c.name;
  EXPECT_STREQ(TaskStateName(TSSucceeded).CStr(), "Succeeded");
  // The value 6 lies just past the last state and gives an empty name.
  EXPECT_STREQ(TaskStateName(6).CStr(), "");
  // The completed states are exactly 3 to 5, so the values tried include both neighbours, 2 and 6,
  // and the lowest possible integer.
  for (int32_t state : {-1, 0, 1, 2, 6, INT32_MIN}) EXPECT_FALSE(IsTaskCompleted(state)) << state;
  for (int32_t state : {3, 4, 5}) EXPECT_TRUE(IsTaskCompleted(state)) << state;
}

TEST(TaskTree, AChildOutlivesItsParentWithANullParentLink) {
  Ref<Task> parent(new SimpleTask(nullptr, nullptr, RString("parent")));
  // Passing the parent to the constructor is enough to enter the child in its subtask list.
  Ref<Task> child(new SimpleTask(nullptr, parent.Get(), RString("child")));
  ASSERT_EQ(parent->GetSubtasks().size(), 1u);
  EXPECT_EQ(parent->GetSubtasks()[0].Get(), child.Get());
  EXPECT_EQ(child->GetParent(), parent.Get());
  // This drops the last reference, so the child's link must not have been holding the parent.
  parent.Free();
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(child->GetState(), TSCreated);
  // A task has the id -1 until an identity gives it one.
  EXPECT_EQ(child->GetId(), -1);
}

TEST(TaskTree, StateGoesOverTheSubtreeWhileAResultStaysOnTheTask) {
  Ref<Task> root(new SimpleTask(nullptr, nullptr, RString("root")));
  Ref<Task> child(new SimpleTask(nullptr, root.Get(), RString("child")));
  Ref<Task> grandchild(new SimpleTask(nullptr, child.Get(), RString("grandchild")));
  Ref<Task> dead(new SimpleTask(nullptr, child.Get(), RString("dead")));
  // Leaves a link without a target in the child's subtask list, which the recursive walk has to
  // step over.
  dead.Free();
  SetTaskStateRecursive(*root, TSFailed);
  EXPECT_EQ(root->GetState(), TSFailed);
  EXPECT_EQ(child->GetState(), TSFailed);
  EXPECT_EQ(grandchild->GetState(), TSFailed);

  // The result commands set the state and the value on the task alone.
  child->SetState(TSSucceeded);
  child->SetResult(GameValue(2.0f));
  EXPECT_EQ(root->GetState(), TSFailed);
  EXPECT_EQ(grandchild->GetState(), TSFailed);
  EXPECT_EQ(child->GetState(), TSSucceeded);
}

TEST(SimpleTaskDestination, TargetsDestinationsAndDescriptions) {
  Ref<Object> target(new Object(nullptr, CreationRecord{}, true));
  target->SetFramePosition(Vector3(10, 5, 20));
  SimpleTask task(nullptr, nullptr, RString("go"));
  Vector3 at(1, 1, 1);
  RString text("kept");
  EXPECT_FALSE(task.GetDestination(at));
  EXPECT_FALSE(task.GetDescription(text));
  // A missing description returns false and also empties the output, so the earlier "kept" is
  // gone.
  EXPECT_STREQ(text.CStr(), "");

  task.SetTarget(target.Get(), true);
  ASSERT_TRUE(task.GetDestination(at));
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.z, 20);
  // The task does not copy the position when the target is set: x goes from 10 to 30 without
  // another SetTarget.
  target->SetFramePosition(Vector3(30, 0, 40));
  ASSERT_TRUE(task.GetDestination(at));
  EXPECT_EQ(at.x, 30);

  // With false the target itself gives no destination.
  task.SetTarget(target.Get(), false);
  EXPECT_FALSE(task.GetDestination(at));

  // A fixed destination replaces the target, so the two are never both in effect here.
  task.SetDestination(Vector3(7, 0, 8));
  EXPECT_EQ(task.GetTarget(), nullptr);
  ASSERT_TRUE(task.GetDestination(at));
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.z, 8);

  task.SetDescription(RString("long"), RString("short"), RString("hud"));
  RString a, b, c;
  EXPECT_TRUE(task.GetDescription(a));
  EXPECT_TRUE(task.GetDescriptionShort(b));
  EXPECT_TRUE(task.GetDescriptionHUD(c));
  EXPECT_STREQ(a.CStr(), "long");
  EXPECT_STREQ(b.CStr(), "short");
  EXPECT_STREQ(c.CStr(), "hud");
}

TEST(SimpleTaskOwner, OnlyTheNamedPersonIsReplaced) {
  Ref<Object> first(new Object(nullptr, CreationRecord{}, true));
  Ref<Object> second(new Object(nullptr, CreationRecord{}, true));
  Ref<Object> other(new Object(nullptr, CreationRecord{}, true));
  SimpleTask task(first.Get(), nullptr, RString("t"));
  // The first argument is not the task's owner, so the call changes nothing.
  task.OnPersonReplaced(other.Get(), second.Get());
  EXPECT_EQ(task.GetOwner(), first.Get());
  task.OnPersonReplaced(first.Get(), second.Get());
  EXPECT_EQ(task.GetOwner(), second.Get());
}

TEST(IdentityTasks, IdsAreNeverReusedAndARemovedTaskIsNotFound) {
  Identity identity;
  // The test's own Ref keeps the pointer valid for the second RemoveTask, which has to return
  // false.
  Ref<Task> first(new SimpleTask(nullptr, nullptr, RString("a")));
  identity.AddTask(first.Get());
  identity.SetCurrentTask(first.Get());
  Task* const second = new SimpleTask(nullptr, nullptr, RString("b"));
  identity.AddTask(second);
  EXPECT_TRUE(identity.RemoveTask(first.Get()));
  EXPECT_FALSE(identity.RemoveTask(first.Get()));
  first.Free();
  Task* const third = new SimpleTask(nullptr, nullptr, RString("c"));
  identity.AddTask(third);
  EXPECT_EQ(second->GetId(), 1);
  // Id 0 became free with the removal, yet the third task gets 2, because ids come from a counter
  // that only goes up.
  EXPECT_EQ(third->GetId(), 2);
  EXPECT_EQ(identity.FindTask(0), nullptr);
  EXPECT_EQ(identity.FindTask(2), third);
  // The removed task was the current one, and that link reads null once the task is freed.
  EXPECT_EQ(identity.GetCurrentTask(), nullptr);
  EXPECT_EQ(identity.GetNextTaskId(), 3);
}

TEST(IdentitySaid, EmptyTopicAndSentenceMatchAnythingWithinTheAge) {
  tasks_test::TestPersons persons;
  Object* const listener = persons.Add(7, "listener");
  Object* const stranger = persons.Add(8, "stranger");
  Identity speaker;
  // Times are in milliseconds and ages in seconds: said at 10 s and asked at 15 s gives an age of
  // 5 s, inside a limit of 10 but outside one of 4.
  speaker.AddSaid(listener, RString("Greeting"), RString("hello"), Time(10'000));
  const Time now(15'000);
  EXPECT_TRUE(speaker.WasSaid(listener, "", "", 10.0f, now));
  EXPECT_TRUE(speaker.WasSaid(listener, "greeting", "HELLO", 10.0f, now));
  EXPECT_FALSE(speaker.WasSaid(listener, "greeting", "bye", 10.0f, now));
  EXPECT_FALSE(speaker.WasSaid(listener, "", "", 4.0f, now));
  EXPECT_FALSE(speaker.WasSaid(stranger, "", "", 10.0f, now));
  // A null listener matches nobody; it is no wildcard like the empty topic and sentence.
  EXPECT_FALSE(speaker.WasSaid(nullptr, "", "", 10.0f, now));
}

TEST(IdentitySaid, AListenersHistoryKeepsOnlyTheNewestItems) {
  tasks_test::TestPersons persons;
  Object* const listener = persons.Add(7, "listener");
  Identity speaker;
  speaker.AddSaid(listener, RString("Old"), RString("first"), Time(0));
  // One old item plus a full limit of new ones is one too many, so the oldest has to go. The age
  // limit of 1e6 cannot be the reason, as the old item is just 1 s old.
  for (size_t i = 0; i < kMaxSaidPerListener; ++i) speaker.AddSaid(listener, RString("New"), RString("s"), Time(1000));
  EXPECT_FALSE(speaker.WasSaid(listener, "Old", "", 1e6f, Time(1000)));
  EXPECT_TRUE(speaker.WasSaid(listener, "New", "", 1e6f, Time(1000)));
}

}  // namespace task_test
