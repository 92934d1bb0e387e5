/*
 * Checks the fixed-size list of timed server events: adding, counting down with ticks, and taking
 * those that are ready. Long events are ready as soon as they are added, while short ones become
 * ready when their time has run out. A taken event stays in the list until the next take, so a
 * returned pointer is good only up to then.
 */
#include "persistence/hive_events.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HiveEventsTest, AtMostSixtyFourEventsAndLongOnesAreReadyAtOnce) {
  HiveEvents events;
  for (size_t i = 0; i < HiveEvents::kMaxEvents; ++i) {
    ASSERT_NE(events.AddEvent(4, "event " + std::to_string(i), 30.0f), nullptr) << i;
  }
  // A full list answers with null and not with an exception, so callers have to check the pointer.
  EXPECT_EQ(events.AddEvent(4, "one too many", 30.0f), nullptr);
  EXPECT_FALSE(events.HasReadyEvent());

  HiveEvents longOne;
  HiveEvent* event = longOne.AddEvent(4, "restart", 120.0f);
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event->ready);
  EXPECT_TRUE(longOne.HasReadyEvent());
  HiveEvents sixty;
  // Exactly 60 seconds still counts as short; 120 seconds is ready at once.
  EXPECT_FALSE(sixty.AddEvent(4, "a minute", 60.0f)->ready);
}

TEST(HiveEventsTest, AShortEventRunsOutAfterItsTicks) {
  HiveEvents events;
  events.AddEvent(4, "thirty", 30.0f);
  int ticks = 0;
  // The limit of 1000 ends the loop if the event never becomes ready.
  while (!events.HasReadyEvent() && ticks < 1000) {
    events.TickEvents(0.1f, true);
    ++ticks;
  }
  // Float steps of 0.1 end within a tick of 300.
  EXPECT_GE(ticks, 299);
  EXPECT_LE(ticks, 301);
  EXPECT_FLOAT_EQ(events.LastStep(), 0.1f);

  HiveEvents offline;
  offline.AddEvent(4, "short", 0.05f);
  // With false as the second argument no time passes, so the 0.05 seconds remain although the step
  // is longer.
  offline.TickEvents(0.1f, false);
  EXPECT_FALSE(offline.HasReadyEvent());
  EXPECT_FLOAT_EQ(offline.Events()[0].remaining, 0.05f);
}

TEST(HiveEventsTest, TickingStopsAfterTheFirstEventThatAnswers) {
  HiveEvents events;
  events.AddEvent(1, "runs out", 0.05f);
  events.AddEvent(2, "waits", 10.0f);
  events.TickEvents(0.1f, true);
  EXPECT_TRUE(events.Events()[0].ready);
  EXPECT_FLOAT_EQ(events.Events()[1].remaining, 10.0f);

  // A ready event announces itself at the thresholds, which stops the tick there too.
  HiveEvents announced;
  // The first tick reaches 3600.0, a threshold, and ends there, so the event behind keeps its
  // 10.0. The second reaches 3599.5, which is none, and the event behind falls to 9.5.
  announced.AddEvent(1, "hour", 3600.5f);
  announced.AddEvent(2, "behind", 10.0f);
  announced.TickEvents(0.5f, true);
  EXPECT_FLOAT_EQ(announced.Events()[1].remaining, 10.0f);
  announced.TickEvents(0.5f, true);
  EXPECT_FLOAT_EQ(announced.Events()[1].remaining, 9.5f);
}

TEST(HiveEventsTest, ATakenEventIsDeletedAtTheNextTake) {
  HiveEvents events;
  events.AddEvent(1, "first", 120.0f);
  events.AddEvent(2, "second", 5.0f);
  events.AddEvent(3, "third", 200.0f);
  const HiveEvent* taken = events.PopReadyEvent();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->text, "first");
  EXPECT_TRUE(taken->consumed);
  EXPECT_FALSE(taken->ready);
  // Taken but kept until the next take; its ticks change nothing.
  ASSERT_EQ(events.Events().size(), 3u);
  events.TickEvents(0.1f, true);
  EXPECT_FLOAT_EQ(events.Events()[0].remaining, 120.0f);

  taken = events.PopReadyEvent();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->text, "third");
  // The last event took the place of the deleted one.
  ASSERT_EQ(events.Events().size(), 2u);
  EXPECT_EQ(events.Events()[0].text, "third");
  EXPECT_EQ(events.Events()[1].text, "second");
  // A take that finds nothing ready still deletes the event taken before, which leaves only
  // "second".
  EXPECT_EQ(events.PopReadyEvent(), nullptr);
  EXPECT_EQ(events.Events().size(), 1u);
  EXPECT_EQ(events.Events()[0].text, "second");
}

}  // namespace
