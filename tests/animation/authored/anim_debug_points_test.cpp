// The animation debugger's points: the line each kind prints, byte for
// byte, the per-node links a closed list keeps, the message lines and that
// nothing is recorded without a list.

#include "animation/authored/anim_debug_points.h"

#include <gtest/gtest.h>

#include <string>

#include "animation/anim_allocator.h"
#include "animation/anim_core.h"
#include "tests/animation/authored/authored_test_nodes.h"

namespace zrn {
namespace anim_debug_points_test {

// The largest finite float, used with either sign as the mark for a value that is not set. In the
// cases below a remaining time of +kLargest prints as INF and a time of -kLargest as x; a queue
// item at -kLargest prints wait, and one whose length is +kLargest leaves the length out.
constexpr float kLargest = 3.4028235e38f;

using authored_test::TestNode;

class AnimDebugPointsTest : public ::testing::Test {
 protected:
  AnimDebugPointsTest() {
    first_.SetNameText("Walk");
    second_.SetNameText("Run");
  }

  // Print appends to the text and adds to count, so the caller has to start count at a value of
  // its own, here 0.
  std::string Lines(int32_t& count) {
    std::string text;
    for (const AnimNodeDebugger::Point& point : list_.Points()) AnimNodeDebugger::Print(point, text, count);
    return text;
  }

  AnimCore core_{nullptr, 0};
  TestNode first_{IAnimAllocatorGlobal::Instance(), nullptr};
  TestNode second_{IAnimAllocatorGlobal::Instance(), nullptr};
  // Declared before the recorder, which keeps its address and records into it.
  AnimDebugPointList list_;
  AnimDebugRecorder recorder_{&list_};
};

TEST_F(AnimDebugPointsTest, EachPointPrintsItsLine) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // recorder and the node as arguments.
    void (*record)(const AnimDebugRecorder& recorder, const AnimNode& node);
    const char* line;
  };
  // The context number is kept as a signed 16-bit value: 0x1FFFF becomes 0xFFFF, which is -1, and
  // 70000 becomes 70000 - 65536 = 4464.
  const Case cases[] = {
      {"source", [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddSourceInfo(n, 0.5f, 2.0f); },
       "0.500000 of 2.000000\n"},
      {"end with nothing set",
       [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddNodeEnd(n, -kLargest, kLargest, 0.25f, 3); },
       "Out: Rem:INF,LT:0.25,NDT:x [ctx:3]\n"},
      {"end with every output",
       [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddNodeEnd(n, 0.125f, 1.5f, -kLargest, 0x1FFFF); },
       "Out: Rem:1.5,LT:x,NDT:0.125 [ctx:-1]\n"},
      {"start", [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddNodeStart(n, 1.5f, 0.25f, 0.1f, 70000); },
       "In:\tRT:1.5,NT:0.25,DT:0.1 [ctx:4464] \n"},
      {"queue waiting",
       [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddQueueItem(n, 2, -kLargest, kLargest, 7, 1); },
       "2:wait(7,fl1) \n"},
      {"queue timed", [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddQueueItem(n, 2, 0.5f, 1.0f, 7, 1); },
       "2:0.5of 1(7,fl1) \n"},
      {"queue without length",
       [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddQueueItem(n, 0, 0.5f, kLargest, -3, 0); },
       "0:0.5(-3,fl0) \n"},
      {"blend", [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddBlend2Info(n, 0.75f); }, "0.750000\n"},
      {"normalised state", [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddStateInfo(n, 0.5f, true); },
       "NT:0.500000\n"},
      {"real-time state", [](const AnimDebugRecorder& r, const AnimNode& n) { r.AddStateInfo(n, 1.25f, false); },
       "RT:1.250000\n"},
  };
  for (const Case& c : cases) {
    // Without this the lines of the earlier cases would be printed again in front of the new one.
    list_.Clear();
    c.record(recorder_, first_);
    int32_t count = 0;
    EXPECT_EQ(Lines(count), c.line) << c.what;
    EXPECT_EQ(count, 1) << c.what;
  }
}

TEST_F(AnimDebugPointsTest, ClosedListLinksEachNodesPointsNewestFirst) {
  recorder_.AddNodeStart(first_, 0.0f, 0.0f, 0.1f, 0);
  recorder_.AddNodeStart(second_, 0.0f, 0.0f, 0.1f, 0);
  recorder_.AddSourceInfo(second_, 0.5f, 2.0f);
  recorder_.AddNodeEnd(second_, -kLargest, kLargest, -kLargest, 0);
  recorder_.AddBlend2Info(first_, 0.25f);
  // The links are made when the list is closed, so the checks on them come after this call.
  list_.Close();
  const auto& points = list_.Points();
  ASSERT_EQ(points.size(), 5u);
  // The first node owns points 0 and 4, the second 1, 2 and 3. Following next gives 4, 0, then -1
  // for the end, and 3, 2, 1 for the other node.
  EXPECT_EQ(list_.NewestPoint(&first_), 4);
  EXPECT_EQ(AnimNodeDebugger::Base(points[4]).next, 0);
  EXPECT_EQ(AnimNodeDebugger::Base(points[0]).next, -1);
  EXPECT_EQ(AnimNodeDebugger::Base(points[3]).next, 2);
  EXPECT_EQ(AnimNodeDebugger::Base(points[0]).kind, AnimNodeDebugger::kNodeStart);
  EXPECT_EQ(AnimNodeDebugger::Base(points[0]).level, 0);
  // The first node has started and not ended, so its later point lies one level deeper. The second
  // node's start and end cancel out in between.
  EXPECT_EQ(AnimNodeDebugger::Base(points[4]).level, 1);
  int32_t lines = 0;
  // The links run from the newest point back, yet the text comes out in the order of recording,
  // from In to Out.
  EXPECT_EQ(list_.NodeText(&second_, lines),
            "In:\tRT:0,NT:0,DT:0.1 [ctx:0] \n0.500000 of 2.000000\nOut: Rem:INF,LT:x,NDT:x [ctx:0]\n");
  EXPECT_EQ(lines, 3);

  list_.Clear();
  // Clearing drops the per-node links along with the points, so a node recorded before has no
  // newest point left.
  EXPECT_TRUE(list_.Points().empty());
  EXPECT_EQ(list_.NewestPoint(&first_), -1);
}

TEST_F(AnimDebugPointsTest, MessagesNameTheirNodeOrTheExpression) {
  // A null node is allowed and gives the prefix Expression; otherwise the node's name text stands
  // before the colon.
  recorder_.AddMessage(nullptr, "value %d of %s", 3, "Speed");
  recorder_.AddMessage(&first_, "state %s", "idle");
  ASSERT_EQ(list_.MessageCount(), 2u);
  EXPECT_EQ(list_.Message(0), "Expression:value 3 of Speed");
  EXPECT_EQ(list_.Message(1), "Walk:state idle");
  list_.Clear();
  EXPECT_EQ(list_.MessageCount(), 0u);
  // Numbering starts again at 0 after a clear.
  recorder_.AddMessage(nullptr, "again");
  EXPECT_EQ(list_.Message(0), "Expression:again");
}

TEST_F(AnimDebugPointsTest, WithoutAListNothingIsRecorded) {
  // Default-constructed, so it has no list. Each kind of call must then return without recording,
  // including the message call with format arguments.
  const AnimDebugRecorder none;
  none.AddNodeStart(first_, 1.0f, 0.0f, 0.1f, 1);
  none.AddNodeEnd(first_, 0.0f, 0.0f, 0.0f, 1);
  none.AddBlend2Info(first_, 0.5f);
  none.AddSourceInfo(first_, 0.5f, 1.0f);
  none.AddStateInfo(first_, 0.5f, true);
  none.AddQueueItem(first_, 1, 0.5f, 1.0f, 2, 3);
  none.AddMessage(&first_, "%s", "text");
  EXPECT_TRUE(list_.Points().empty());
  EXPECT_EQ(list_.MessageCount(), 0u);
}

}  // namespace anim_debug_points_test
}  // namespace zrn
