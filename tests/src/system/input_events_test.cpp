/*
 * Builds input events and asks them about their class, then drives an event queue through
 * enabling, filling, clearing and reading back. The queue hands out an empty slot first and the
 * caller constructs the event in it afterwards, so counting and filling are separate steps. A new
 * queue gives out no slots until it is enabled.
 */
#include "src/system/input_events.h"

#include <gtest/gtest.h>

namespace zrn {
namespace {

TEST(InputEventKinds, TypeTestsAcceptTheClassAndItsEngineBases) {
  const KeyPressEvent press(42);
  const KeyReleaseEvent release(42);
  const MouseButtonPressEvent button(3);
  const MousePositionEvent moved(-5, 7);
  const CharEvent character(u'x');
  EXPECT_TRUE(press.IsKindOf(&KeyPressEvent::kTypeInfo));
  EXPECT_TRUE(press.IsKindOf(&KeyEvent::kTypeInfo));
  EXPECT_TRUE(press.IsKindOf(&Event::kTypeInfo));
  EXPECT_FALSE(press.IsKindOf(&KeyReleaseEvent::kTypeInfo));
  EXPECT_FALSE(release.IsKindOf(&MouseButtonEvent::kTypeInfo));
  EXPECT_TRUE(button.IsKindOf(&MouseButtonEvent::kTypeInfo));
  EXPECT_FALSE(button.IsKindOf(&MouseButtonReleaseEvent::kTypeInfo));
  EXPECT_TRUE(moved.IsKindOf(&Event::kTypeInfo));
  EXPECT_FALSE(character.IsKindOf(&KeyEvent::kTypeInfo));
  EXPECT_STREQ(press.GetClassName(), "KeyPressEvent");
  EXPECT_STREQ(MouseButtonReleaseEvent(4).GetClassName(), "MouseButtonReleaseEvent");
  EXPECT_STREQ(moved.GetClassName(), "MousePositionEvent");
  EXPECT_STREQ(character.GetClassName(), "CharEvent");
  EXPECT_EQ(press.GetTypeInfo(), &KeyPressEvent::kTypeInfo);
}

TEST(InputEventQueueing, NothingIsQueuedWhileDisabled) {
  InputEventQueue queue;
  EXPECT_EQ(queue.QueueEvent(), nullptr);
  queue.Enable(true);
  // The slot counts from the moment it is handed out, although no event is put in it here, and
  // disabling keeps it: hence the count of 1 below.
  ASSERT_NE(queue.QueueEvent(), nullptr);
  queue.Enable(false);
  EXPECT_EQ(queue.QueueEvent(), nullptr);
  EXPECT_EQ(queue.Count(), 1u);
}

TEST(InputEventQueueing, The512thEventGoesToTheOverflowList) {
  InputEventQueue queue;
  queue.Enable(true);
  for (int32_t i = 0; i < 600; ++i) queue.QueueEvent()->Emplace<MousePositionEvent>(i, -i);
  EXPECT_EQ(queue.Count(), 600u);
  EXPECT_EQ(queue.OverflowCount(), 600u - InputEventQueue::kInlineSlots);
  // Positions 510 and 511 lie on either side of the change from inline slots to the overflow list,
  // so At has to number both stores as one sequence.
  for (uint32_t i : {0u, 510u, 511u, 599u}) {
    const auto* event = static_cast<const MousePositionEvent*>(queue.At(i));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->x, static_cast<int32_t>(i));
    EXPECT_EQ(event->y, -static_cast<int32_t>(i));
  }
  EXPECT_EQ(queue.At(600), nullptr);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.OverflowCount(), 0u);
  // Clear leaves the queue enabled, otherwise this call would return null.
  queue.QueueEvent()->Emplace<KeyPressEvent>(29u);
  EXPECT_TRUE(queue.At(0)->IsKindOf(&KeyEvent::kTypeInfo));
}

TEST(InputEventQueueing, ASlotFilledTwiceHoldsTheLaterEvent) {
  InputEventQueue queue;
  queue.Enable(true);
  InputEventSlot* const slot = queue.QueueEvent();
  EXPECT_EQ(slot->Get(), nullptr);
  slot->Emplace<KeyPressEvent>(16u);
  slot->Emplace<CharEvent>(65u);
  EXPECT_STREQ(queue.At(0)->GetClassName(), "CharEvent");
}

}  // namespace
}  // namespace zrn
