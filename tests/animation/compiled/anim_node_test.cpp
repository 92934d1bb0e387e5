// Node templates and instances: node ids by version, events and child
// references read from their binary form, kinds that make nothing, the
// void node's pose and root motion, times and events on update, and both
// state forms including the id-checked child blocks.

#include "animation/compiled/anim_node.h"

#include <gtest/gtest.h>

#include <vector>

#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_void_node.h"
#include "tests/animation/compiled/anim_graph_test_context.h"

namespace zrn {
namespace {

using animation_test::TestGraph;

TestGraph EmptyGraph() { return TestGraph({}, 0); }

// The id is little-endian, and its width follows the version. Version 1 reads four bytes, so 78 56
// 34 12 gives 0x12345678. From version 2 the id takes eight, and the fifth byte, 01, adds
// 0x100000000. Version 3 also reads a four-byte event count after the id.
TEST(AnimNodeTest, TheBaseReadsNodeIdsByVersion) {
  struct Case {
    uint32_t version;
    std::vector<uint8_t> bytes;
    uint64_t id;
  };
  const Case cases[] = {
      {1, {0x78, 0x56, 0x34, 0x12}, 0x12345678u},
      {2, {0x78, 0x56, 0x34, 0x12, 0x01, 0, 0, 0}, 0x112345678ull},
      {3, {0x78, 0x56, 0x34, 0x12, 0x01, 0, 0, 0, 0, 0, 0, 0}, 0x112345678ull},  // and no events
  };
  TestGraph graph = EmptyGraph();
  for (const Case& test : cases) {
    AnimVoidNodeTemplate node;
    AnimBlockReader reader(test.bytes.data(), test.bytes.size());
    ASSERT_TRUE(node.Load(reader, graph.Load(test.version))) << test.version;
    EXPECT_EQ(node.nodeId, test.id) << test.version;
    // The count of zero leaves no trace in the template, so only the empty remainder shows that
    // version 3 read it. A load that stopped after the id would still pass the check above.
    EXPECT_EQ(reader.Remaining(), 0u) << test.version;
  }
  // Five bytes would do for a version 1 id but are three short of the eight that version 2 needs.
  const std::vector<uint8_t> cut = {1, 2, 3, 4, 5};
  AnimVoidNodeTemplate node;
  AnimBlockReader reader(cut.data(), cut.size());
  EXPECT_FALSE(node.Load(reader, graph.Load(2)));
}

TEST(AnimNodeTest, ChildReferencesMakeOnlyTheKindsThatExist) {
  TestGraph graph = EmptyGraph();
  // Only the kind changes between passes. The bytes around it form a complete void child:
  // reference id, key, kind, then the child's own id and an event count of zero.
  for (uint32_t kind = 0; kind <= 8; ++kind) {
    AnimBlockWriter writer;
    writer.WriteValue(uint64_t{77});
    writer.WriteValue(int32_t{12});
    writer.WriteValue(kind);
    writer.WriteValue(uint64_t{78});
    writer.WriteValue(uint32_t{0});
    AnimBlockReader reader(writer.Data(), writer.Size());
    AnimChildRef reference;
    const bool loaded = reference.Load(reader, graph.Load(34));
    EXPECT_EQ(loaded, kind == kAnimNodeVoid) << kind;
    if (loaded) {
      EXPECT_EQ(reference.nodeId, 77u);
      EXPECT_EQ(reference.key, 12);
      EXPECT_EQ(reference.child->nodeId, 78u);
    }
  }
  // This block carries no key between the reference id and the kind, and is read as version 33.
  AnimBlockWriter deep;
  deep.WriteValue(uint64_t{1});
  deep.WriteValue(uint32_t{kAnimNodeVoid});
  deep.WriteValue(uint64_t{2});
  deep.WriteValue(uint32_t{0});
  AnimBlockReader reader(deep.Data(), deep.Size());
  AnimLoadContext tooDeep = graph.Load(33);
  // The depth is set straight to the limit, so a single further reference has to be refused and no
  // chain of nested ones needs to be written.
  tooDeep.depth = kAnimMaxTemplateDepth;
  AnimChildRef reference;
  EXPECT_FALSE(reference.Load(reader, tooDeep)) << "a tree deeper than 64 references";
}

TEST(AnimNodeTest, TemplateEventsLoadAndFireOnUpdate) {
  AnimGraphValueDef variable;
  variable.type = AnimValueType::kInt;
  AnimGraphValueDef source;
  source.type = AnimValueType::kInt;
  TestGraph graph({variable, source}, 1);
  // Value 1 is the event's source and value 0 its target. Six differs from the target's starting
  // 0, so the copy can be seen.
  graph.Values()[1].SetRawInt(6);

  AnimBlockWriter writer;
  writer.WriteValue(uint64_t{5});
  writer.WriteValue(uint32_t{1});                // one event
  writer.WriteValue(uint32_t{kAnimSetVariableEvent});
  writer.WriteValue(0.25f);                      // at 0.25 s
  writer.WriteValue(int32_t{1});                 // seconds from the start
  writer.WriteValue(uint8_t{0});
  writer.WriteValue(0.0f);
  writer.WriteValue(1.0f);
  writer.WriteValue(int32_t{-1});
  writer.WriteValue(int32_t{0});                 // variable
  writer.WriteValue(int32_t{1});                 // source
  AnimBlockReader reader(writer.Data(), writer.Size());
  AnimVoidNodeTemplate node;
  ASSERT_TRUE(node.Load(reader, graph.Load(28)));
  ASSERT_EQ(node.events.size(), 1u);

  AnimChildRef reference;
  const std::unique_ptr<AnimNodeInstance> instance = node.CreateInstance(reference);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->Length(), kAnimUnboundedLength);
  // An event fires in the step whose time window contains it. This step covers 0 to 0.2 s and
  // misses 0.25 s; the next covers 0.2 to 0.3 s and holds it.
  instance->Update(graph, 0.2f);
  EXPECT_EQ(graph.Values()[0].RawInt(), 0);
  instance->Update(graph, 0.1f);
  EXPECT_EQ(graph.Values()[0].RawInt(), 6) << "0.25 s passed in the second step";
  // The previous time is where the last step began, not where it ended, so the pair 0.2 and 0.3 is
  // the window just searched for events.
  EXPECT_FLOAT_EQ(instance->PreviousTime(), 0.2f);
  EXPECT_FLOAT_EQ(instance->TotalTime(), 0.3f);

  AnimBlockWriter many;
  many.WriteValue(uint64_t{5});
  // The data ends right after this count of 268435456, so Load must return false and not go on to
  // read events that are not there.
  many.WriteValue(uint32_t{1u << 28});
  AnimBlockReader manyReader(many.Data(), many.Size());
  EXPECT_FALSE(node.Load(manyReader, graph.Load(28))) << "an event count beyond the data";
  AnimBlockWriter unknown;
  unknown.WriteValue(uint64_t{5});
  unknown.WriteValue(uint32_t{1});
  unknown.WriteValue(uint32_t{9});
  // Eight more bytes follow the kind, so the block does not simply end where the kind does.
  unknown.WriteValue(uint64_t{0});
  AnimBlockReader unknownReader(unknown.Data(), unknown.Size());
  EXPECT_FALSE(node.Load(unknownReader, graph.Load(28))) << "an event kind that makes nothing";
}

TEST(AnimNodeTest, TheVoidNodePassesItsInputWithoutRootMotion) {
  AnimVoidNodeTemplate node;
  const std::unique_ptr<AnimNodeInstance> instance = node.CreateInstance(AnimChildRef());
  TestGraph graph = EmptyGraph();
  instance->Update(graph, 123.0f);
  AnimBlockWriter writer;
  instance->WritePoseCommands(writer);
  ASSERT_EQ(PoseCommandCount(writer.Size()), 1u);
  AnimPoseCommand command;
  // The record is copied out of the byte buffer, which avoids reading it through a pointer of
  // another type.
  std::memcpy(&command, writer.Data(), sizeof command);
  EXPECT_EQ(command.kind, kAnimPoseInput);
  // The nines would show through if GetRootMotion left its outputs alone. No motion means the
  // identity quaternion, stored x, y, z, w with the 1 last, and a zero translation.
  float rotation[4] = {9, 9, 9, 9};
  float translation[3] = {9, 9, 9};
  instance->GetRootMotion(rotation, translation);
  EXPECT_EQ(rotation[3], 1.0f);
  EXPECT_EQ(rotation[0], 0.0f);
  EXPECT_EQ(translation[2], 0.0f);
  EXPECT_EQ(instance->FindInstance(0), nullptr);
  EXPECT_FALSE(instance->IsFinished());
  EXPECT_EQ(instance->Length(), kAnimUnboundedLength) << "the void node never ends";
}

TEST(AnimNodeTest, StatesCarryTheTimesAndCutDataKeepsWhatWasRead) {
  AnimVoidNodeTemplate node;
  TestGraph graph = EmptyGraph();
  const std::unique_ptr<AnimNodeInstance> first = node.CreateInstance(AnimChildRef());
  first->Update(graph, 1.5f);
  AnimBlockWriter writer;
  first->SaveState(writer);
  const std::unique_ptr<AnimNodeInstance> second = node.CreateInstance(AnimChildRef());
  AnimBlockReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(second->LoadState(reader));
  EXPECT_FLOAT_EQ(second->Time(), 1.5f);
  EXPECT_FLOAT_EQ(second->TotalTime(), 1.5f);
  EXPECT_EQ(second->Length(), kAnimUnboundedLength);

  const std::unique_ptr<AnimNodeInstance> third = node.CreateInstance(AnimChildRef());
  // Six bytes hold the first float, the node's time, and half of the next field. The id-checked
  // loader can read this start of the compact form.
  AnimBlockReader cut(writer.Data(), 6);
  EXPECT_FALSE(third->LoadStateById(cut));
  // A failed load is not rolled back. A caller that gets false holds an instance with some fields
  // replaced and the others, such as the total time, as they were.
  EXPECT_FLOAT_EQ(third->Time(), 1.5f) << "the value read before the cut stays";
  EXPECT_FLOAT_EQ(third->TotalTime(), 0.0f);
}

// Two void children under references 10 and 20, templates 1 and 2.
struct Children {
  // The slots point into this object's own references array, so a Children has to stay where it
  // was built; moved elsewhere, its slots would still point at the old array.
  Children() {
    first.nodeId = 1;
    second.nodeId = 2;
    references[0].nodeId = 10;
    references[1].nodeId = 20;
    slots[0].reference = &references[0];
    slots[0].instance = first.CreateInstance(references[0]);
    slots[1].reference = &references[1];
    slots[1].instance = second.CreateInstance(references[1]);
  }
  // Templates and references are declared before the slots, so the slots and their instances are
  // destroyed first.
  AnimVoidNodeTemplate first;
  AnimVoidNodeTemplate second;
  AnimChildRef references[2];
  AnimNodeOwnerInstance slots[2];
};

TEST(AnimNodeTest, ChildBlocksMatchByIdAndSkipWhatDoesNotMatch) {
  TestGraph graph = EmptyGraph();
  Children saved;
  saved.slots[0].instance->Update(graph, 1.0f);
  saved.slots[1].instance->Update(graph, 2.0f);
  // The weight belongs to the slot and not to the child instance, and it has to come back through
  // the same block.
  saved.slots[0].weight = 0.25f;
  AnimBlockWriter writer;
  AnimSaveChildrenById(writer, saved.slots, true);

  Children loaded;
  // The instance already exists at this point, so the mismatch is only noticed if the id is read
  // from the template during the load.
  loaded.second.nodeId = 99;  // the second child's template changed
  // The time of 7 s differs from the saved 2 s, so a block loaded by mistake would show.
  loaded.slots[1].instance->Update(graph, 7.0f);
  AnimBlockReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(AnimLoadChildrenById(reader, loaded.slots, true));
  // A skipped block is still consumed, so whatever is stored after the children can be read from
  // the right place.
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_FLOAT_EQ(loaded.slots[0].instance->Time(), 1.0f);
  EXPECT_FLOAT_EQ(loaded.slots[0].weight, 0.25f);
  EXPECT_FLOAT_EQ(loaded.slots[1].instance->Time(), 7.0f) << "another template id: skipped";

  // A tree without the first child's reference keeps its own state.
  Children other;
  // The saved block for reference 10 now finds no slot. The block for 20 after it must still load
  // its 2 s, so reading has to resume exactly at the next block.
  other.references[0].nodeId = 11;
  other.slots[0].instance->Update(graph, 5.0f);
  AnimBlockReader again(writer.Data(), writer.Size());
  ASSERT_TRUE(AnimLoadChildrenById(again, other.slots, true));
  EXPECT_FLOAT_EQ(other.slots[0].instance->Time(), 5.0f);
  EXPECT_FLOAT_EQ(other.slots[1].instance->Time(), 2.0f);

  // Dropping three bytes cuts into the end of the saved data, and a shortage there is reported as
  // a failure, unlike an id that does not match.
  AnimBlockReader cut(writer.Data(), writer.Size() - 3);
  Children short_;
  EXPECT_FALSE(AnimLoadChildrenById(cut, short_.slots, true));
}

}  // namespace
}  // namespace zrn
