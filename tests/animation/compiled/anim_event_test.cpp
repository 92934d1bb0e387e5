// Events of compiled nodes: the timing modes and the period, probability
// and conditions, random moments per cycle and per instance, function keys
// and their handlers, set-variable events on pinned variables, and the
// refusal of slot numbers outside the definitions.

#include "animation/compiled/anim_event.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/name_hash_crc.h"
#include "tests/animation/compiled/anim_graph_test_context.h"

namespace zrn {
namespace {

using animation_test::TestGraph;

// Each test drives an event by hand and judges it by what it leaves behind: calls counted in this
// handler, a value copied into a variable, or the graph's stamp. A Fixture registers one handler
// and gives its event the same key, so a firing runs from Check through graph.functions to Call.
// Fires reads the counter before and after one Check. The load test takes the other way in,
// writing bytes field by field and reading them back under several versions.
class CountingHandler final : public AnimFunctionHandler {
 public:
  void Call(AnimGraphContext&, std::span<const int32_t> arguments) override {
    ++calls;
    lastArguments.assign(arguments.begin(), arguments.end());
  }
  int calls = 0;
  std::vector<int32_t> lastArguments;
};

// Only the type is set. The other fields keep their defaults, so a test that needs a condition or
// a source value writes it through Values() first.
AnimGraphValueDef Definition(AnimValueType type) {
  AnimGraphValueDef definition;
  definition.type = type;
  return definition;
}

// A function event under key 7, as the tests register it.
struct Fixture {
  // Slot 0 is the bool that serves as the condition and slot 1 a float; the 2 makes both of them
  // variables. The registry keeps the handler's address, as the later Find check shows, so a
  // Fixture has to stay where it was built.
  Fixture() : graph({Definition(AnimValueType::kBool), Definition(AnimValueType::kFloat)}, 2) {
    graph.functions.Register(7, &handler);
    event.key = 7;
  }
  // Returns how often this one Check called the handler, so a double firing would show as 2. The
  // first two times lie within the cycle; the totals run on across cycles and matter to periods
  // and random moments.
  int Fires(float previous, float current, float length, float previousTotal, float currentTotal,
            uint32_t seed = 0) {
    const int before = handler.calls;
    event.Check(previous, current, length, previousTotal, currentTotal, seed, graph);
    return handler.calls - before;
  }
  TestGraph graph;
  CountingHandler handler;
  AnimFuncEvent event;
};

// The window is half open: a moment at its start fires and one at its end does not. Windows that
// follow each other therefore fire a shared boundary once, in the later one.
TEST(AnimEventTest, MomentsByTimingMode) {
  struct Case {
    const char* name;
    int32_t timing;
    float time;
    float previous;
    float current;
    float length;
    int fires;
  };
  // The moments work out as 0.5 * 2.0 = 1.0 s for mode 0, 0.3 s for mode 1 and 2.0 - 0.5 = 1.5 s
  // for mode 2. Mode 9 ignores its time of 0.5, or the window from 0.0 to 0.1 would miss it.
  const Case cases[] = {
      {"half of 2 s, inside the window", 0, 0.5f, 0.9f, 1.1f, 2.0f, 1},
      {"a window starting at the moment", 0, 0.5f, 1.0f, 1.2f, 2.0f, 1},
      {"a window ending at the moment", 0, 0.5f, 0.8f, 1.0f, 2.0f, 0},
      {"seconds from the start", 1, 0.3f, 0.25f, 0.35f, 2.0f, 1},
      {"seconds before the end", 2, 0.5f, 1.45f, 1.55f, 2.0f, 1},
      {"another mode is the moment 0", 9, 0.5f, 0.0f, 0.1f, 2.0f, 1},
  };
  for (const Case& test : cases) {
    Fixture fixture;
    fixture.event.timing = test.timing;
    fixture.event.time = test.time;
    EXPECT_EQ(fixture.Fires(test.previous, test.current, test.length, test.previous, test.current), test.fires)
        << test.name;
  }
}

TEST(AnimEventTest, PeriodsFireOncePerCrossedMultiple) {
  Fixture fixture;
  fixture.event.timing = 3;
  fixture.event.time = 0.25f;
  // The cycle times stay at 0, so the totals alone decide. From 0.2 to 0.3 the total passes 0.25,
  // from 0.3 to 0.4 no multiple, and from 0.45 to 0.55 it passes 0.5.
  EXPECT_EQ(fixture.Fires(0, 0, 9, 0.2f, 0.3f), 1);
  EXPECT_EQ(fixture.Fires(0, 0, 9, 0.3f, 0.4f), 0);
  EXPECT_EQ(fixture.Fires(0, 0, 9, 0.45f, 0.55f), 1);
  fixture.event.time = 0.0f;
  EXPECT_EQ(fixture.Fires(0, 0, 9, 0.0f, 10.0f), 0) << "a period of 0 never fires";
}

TEST(AnimEventTest, ProbabilityAndCondition) {
  Fixture fixture;
  fixture.event.timing = 1;
  // The lowest draw meets the lowest probability here. A draw equal to the probability does pass
  // further down, at 0.5, so 0 against 0 must be refused as a case of its own.
  fixture.event.probability = 0.0f;
  fixture.graph.draw = 0.0f;
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 0) << "a probability of 0 never fires";
  fixture.event.probability = 1.0f;
  fixture.graph.draw = 0.9999f;
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 1);
  fixture.event.probability = 0.5f;
  fixture.graph.draw = 0.6f;
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 0);
  fixture.graph.draw = 0.5f;
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 1);

  fixture.event.probability = 1.0f;
  // The condition is a slot number, and slot 0 is still false from construction. With the
  // probability back at 1, the condition is the only thing left that can stop the event.
  fixture.event.condition = 0;
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 0) << "the condition is false";
  fixture.graph.Values()[0].SetRawBool(true);
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 1);
  fixture.event.TryFire(fixture.graph);
  // The handler's count is never reset, so this is the sum of the test: three firings from Check
  // and one from TryFire.
  EXPECT_EQ(fixture.handler.calls, 4) << "TryFire needs no moment";
}

TEST(AnimEventTest, RandomMomentsHoldForACycleAndDifferByInstance) {
  const std::array<float, 32>& table = AnimEventRandomTable();
  Fixture fixture;
  fixture.event.timing = 1;
  fixture.event.random = true;
  fixture.event.time = 0.0f;
  // With a range from 0 to 1 second the drawn moment equals the table entry itself, which lets the
  // checks compare against the table directly.
  fixture.event.timeMaximum = 1.0f;
  // The moment of seed s in cycle c is table[(s + c) & 31] seconds.
  const auto firesAt = [&](uint32_t seed, int cycle) {
    // The cycle number comes from the total time over the length of 1 s. The extra 0.001 keeps the
    // total clear of the boundary between two cycles.
    const float total = static_cast<float>(cycle) * 1.0f + 0.001f;
    // A hundred windows of 0.01 s sweep the cycle, and the step that fires is the moment in
    // hundredths. An entry of 0.37 would answer about 37, hence the tolerance of one step.
    for (int step = 0; step < 100; ++step) {
      const float from = step * 0.01f;
      if (fixture.Fires(from, from + 0.01f, 1.0f, total, total, seed) == 1) return step;
    }
    return -1;
  };
  EXPECT_NEAR(firesAt(3, 0), table[3] * 100.0f, 1.0f);
  EXPECT_EQ(firesAt(3, 0), firesAt(3, 0)) << "the same cycle keeps its moment";
  EXPECT_NEAR(firesAt(3, 1), table[4] * 100.0f, 1.0f) << "the next cycle draws again";
  EXPECT_NEAR(firesAt(4, 0), table[4] * 100.0f, 1.0f) << "another instance, another moment";
}

TEST(AnimEventTest, FunctionKeysAddTheArgumentTypes) {
  const AnimValueType damage[] = {AnimValueType::kFloat, AnimValueType::kFloat, AnimValueType::kFlag};
  const AnimValueType step[] = {AnimValueType::kFlag, AnimValueType::kFlag};
  // A key is the name's hash plus an amount that depends on the argument types, so one name with
  // other argument types can have its own handler. Without arguments the key is the bare hash.
  EXPECT_EQ(AnimFunctionKey("AddDamageSphere", damage), CalcNameHash("AddDamageSphere") + 58);
  EXPECT_EQ(AnimFunctionKey("Step", step), CalcNameHash("Step") + 15);
  EXPECT_EQ(AnimFunctionKey("OnDeath", {}), CalcNameHash("OnDeath"));

  Fixture fixture;
  fixture.event.key = 99;
  fixture.event.timing = 1;
  EXPECT_EQ(fixture.Fires(0, 1, 2, 0, 1), 0) << "no handler: nothing";
  CountingHandler other;
  EXPECT_FALSE(fixture.graph.functions.Register(7, &other)) << "the first of a key stays";
  EXPECT_EQ(fixture.graph.functions.Find(7), &fixture.handler);
}

// Writes the fields that both event kinds share, in the order Load reads them. Newer versions add
// fields in the middle of the record, before the part of the concrete event, so a wrong version
// check shifts everything after it.
void PutEvent(AnimBlockWriter& writer, uint32_t version, int32_t condition) {
  writer.WriteValue(0.5f);
  writer.WriteValue(int32_t{1});
  if (version >= 23) {
    writer.WriteValue(uint8_t{1});
    writer.WriteValue(0.75f);
  }
  if (version >= 26) writer.WriteValue(0.25f);
  if (version >= 28) writer.WriteValue(condition);
}

TEST(AnimEventTest, EventsLoadByVersionAndRefuseSlotsOutsideTheTable) {
  TestGraph graph({Definition(AnimValueType::kBool), Definition(AnimValueType::kFloat),
                   Definition(AnimValueType::kFlag)},
                  2);
  // Version 22 lies just before the first added field, and the others are those at which fields
  // appear. A field the version lacks has to keep its default: not random, probability 1 and
  // condition -1, meaning none.
  for (const uint32_t version : {22u, 23u, 26u, 28u}) {
    AnimBlockWriter writer;
    PutEvent(writer, version, 0);
    // The function part is a name hash, an argument count and that many slot numbers. Slots 2 and
    // 1 are a flag and a float, so Load must build the key from the types in that order.
    writer.WriteValue(CalcNameHash("Step"));
    writer.WriteValue(uint32_t{2});
    writer.WriteValue(int32_t{2});
    writer.WriteValue(int32_t{1});
    AnimBlockReader reader(writer.Data(), writer.Size());
    AnimFuncEvent event;
    ASSERT_TRUE(event.Load(reader, graph.Load(version))) << version;
    EXPECT_EQ(event.random, version >= 23) << version;
    EXPECT_FLOAT_EQ(event.probability, version >= 26 ? 0.25f : 1.0f) << version;
    EXPECT_EQ(event.condition, version >= 28 ? 0 : -1) << version;
    const AnimValueType types[] = {AnimValueType::kFlag, AnimValueType::kFloat};
    EXPECT_EQ(event.key, AnimFunctionKey("Step", types)) << version;
    EXPECT_EQ(reader.Remaining(), 0u);
  }
  struct Case {
    const char* name;
    int32_t condition;
    int32_t variable;
    int32_t source;
    bool loads;
  };
  // The limits differ by role: a target must be below the variable count of 2, while a source or
  // condition may be any of the three definitions. Slot 2 is thus a good source but no target.
  const Case cases[] = {{"in range", -1, 1, 2, true},
                        {"an expression is no variable", -1, 2, 0, false},
                        {"a source past the table", -1, 0, 3, false},
                        {"a condition past the table", 5, 0, 0, false}};
  for (const Case& test : cases) {
    AnimBlockWriter writer;
    PutEvent(writer, 28, test.condition);
    writer.WriteValue(test.variable);
    writer.WriteValue(test.source);
    AnimBlockReader reader(writer.Data(), writer.Size());
    AnimSetVariableEvent event;
    EXPECT_EQ(event.Load(reader, graph.Load(28)), test.loads) << test.name;
  }
  AnimBlockWriter huge;
  PutEvent(huge, 28, -1);
  huge.WriteValue(uint32_t{1});
  // No slot numbers follow this count, and that many four-byte numbers would take 4 GiB. The load
  // has to end in false instead of going by the count.
  huge.WriteValue(uint32_t{1u << 30});
  AnimBlockReader hugeReader(huge.Data(), huge.Size());
  AnimFuncEvent function;
  EXPECT_FALSE(function.Load(hugeReader, graph.Load(28))) << "an argument count beyond the data";
}

TEST(AnimEventTest, SetVariableCopiesUnlessPinnedAndAlwaysRaisesTheStamp) {
  TestGraph graph({Definition(AnimValueType::kFloat), Definition(AnimValueType::kFloat)}, 2);
  graph.Values()[1].SetRawFloat(4.5f);
  AnimSetVariableEvent event;
  event.variable = 0;
  event.source = 1;
  // Fire is called directly, so neither a moment nor a probability takes part. The stamp rises
  // because cached expressions are kept per stamp and would otherwise go on answering from the old
  // value.
  event.Fire(graph);
  EXPECT_FLOAT_EQ(graph.Values()[0].RawFloat(), 4.5f);
  EXPECT_EQ(graph.Values()[0].age, 2);
  EXPECT_EQ(graph.stamp, 1);
  graph.Values()[0].pinned = true;
  // The source changes first, so that a copy into the pinned variable would show as 9.0.
  graph.Values()[1].SetRawFloat(9.0f);
  event.Fire(graph);
  EXPECT_FLOAT_EQ(graph.Values()[0].RawFloat(), 4.5f) << "a pinned variable stays";
  EXPECT_EQ(graph.stamp, 2) << "the stamp still rises";

  // The counter is compared with its earlier reading, so whatever ran before in the same process
  // does not matter. A kind number without an event gives null.
  const uint64_t before = AnimEventCreatedCount(kAnimFuncEvent);
  EXPECT_NE(AnimEvent::Create(kAnimFuncEvent), nullptr);
  EXPECT_EQ(AnimEvent::Create(2), nullptr);
  EXPECT_EQ(AnimEventCreatedCount(kAnimFuncEvent), before + 1);
}

}  // namespace
}  // namespace zrn
