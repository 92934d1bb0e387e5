// Graph controls and the control state: the Controls block read and
// written, command ids, the node state store across passes and the saved
// control state.

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"
#include "animation/authored/anim_graph_controls.h"
#include "tests/animation/animation_test_log.h"

namespace zrn {
namespace authored_controls_test {

// The spelling varies on purpose between $Commands and $vars, #Var and #var. Crouch has -1, which
// asks for an automatic id, and the four variables cover the float, int, string and bool kinds
// that the state tests below index as 0 to 3.
constexpr const char* kControls =
    "$Commands {\n  Jump 3\n  \"Crouch\" -1\n }\n"
    " $vars {\n  #Var speed float 0.5 0 10 \"m/s\"\n  #var lean int -2 -5 5 \"\"\n"
    "  #Var mood string \"calm\" \"\"\n  #Var armed bool 1 \"\"\n }\n"
    " $Expressions {\n  #Expr Fast \"speed > 2.5\"\n }\n"
    " $DebugControls {\n  #DCtrl 1 \"a\" \"b\" \"c\" speed\n  #DCtrl 2 \"x\" \"y\" \"z\" lean 1.5 4\n }\n";

class AuthoredControlsTest : public ::testing::Test {
 protected:
  // Reads the block's content at the IoVersion.
  bool Read(const std::string& text, int32_t version) {
    // After ReadControls the next line must be kAnimTokenEnd, so a text with something left over
    // fails even when the blocks themselves were accepted. The reader is built on a view of the
    // text and ends with this call.
    SAnimLoadInfo info(std::string_view(text), IAnimAllocatorGlobal::Instance(), version);
    return controls_.ReadControls(info) && info.ReadLine() == kAnimTokenEnd;
  }

  animation_test::LogLines log_;
  // The core is declared before the controls, so it exists before them and outlives them.
  AnimCore core_{nullptr, 0};
  AnimGraphControls controls_;
};

TEST_F(AuthoredControlsTest, TheBlockReadsInAnyLetterCaseAndWritesBackTheSame) {
  ASSERT_TRUE(Read(kControls, 5));
  ASSERT_EQ(controls_.commands.size(), 2u);
  EXPECT_EQ(controls_.commands[0].id, 3);
  // Crouch was written with -1. Id 3 belongs to Jump, and 0 is the lowest one free.
  EXPECT_EQ(controls_.commands[1].id, 0);
  ASSERT_EQ(controls_.variables.size(), 4u);
  EXPECT_EQ(controls_.variables[1].values[1], -5);
  EXPECT_EQ(controls_.FindExpressionByName("FAST"), 0);
  EXPECT_EQ(controls_.FindExpressionByName("Slow"), -1);
  ASSERT_EQ(controls_.debugControls.size(), 2u);
  EXPECT_EQ(controls_.debugControls[1].floatValue, 1.5f);
  EXPECT_EQ(controls_.debugControls[1].intValue, 4);

  // Writes, reads the result, and writes again. The two written texts are compared with each
  // other, not with kControls, whose letter case and spacing the writer need not repeat.
  std::string written;
  AnimTextWriter writer(written);
  SAnimSaveInfo info(writer);
  controls_.WriteControls(info);
  AnimGraphControls again;
  SAnimLoadInfo reread(std::string_view(written), IAnimAllocatorGlobal::Instance(), 5);
  ASSERT_TRUE(again.ReadControls(reread)) << written;
  std::string rewritten;
  AnimTextWriter second(rewritten);
  SAnimSaveInfo secondInfo(second);
  again.WriteControls(secondInfo);
  EXPECT_EQ(rewritten, written);
  EXPECT_EQ(again.commands[1].fileId, -1) << "an assigned id is not written";
  EXPECT_EQ(again.expressions[0].text, "speed > 2.5");
}

TEST_F(AuthoredControlsTest, CommandsWithoutAnIdTakeTheNextFreeOnes) {
  // B's explicit 0 counts as taken although A stands before it, so automatic ids are given out
  // after the explicit ones are known: A gets 1 and C gets 2.
  ASSERT_TRUE(Read("$Commands {\n A -1\n B 0\n C -1\n}\n$Vars {\n}\n$Expressions {\n}\n", 3));
  ASSERT_EQ(controls_.commands.size(), 3u);
  EXPECT_EQ(controls_.commands[0].id, 1);
  EXPECT_EQ(controls_.commands[1].id, 0);
  EXPECT_EQ(controls_.commands[2].id, 2);
  EXPECT_EQ(controls_.FindCommandById(2), &controls_.commands[2]);
  EXPECT_EQ(controls_.FindCommandById(5), nullptr);
}

TEST_F(AuthoredControlsTest, BlocksThatDoNotFitFailTheRead) {
  const std::string rest = "$Vars {\n}\n$Expressions {\n}\n";
  // Each text breaks one rule. The float lacks its upper bound and closing text; Jump has no id;
  // version 4 requires $DebugControls; Fast has no expression; a #DCtrl of kind 1 has one item too
  // many; one of kind 2 lacks its two numbers; and the blocks come in the wrong order. The third
  // text passes at version 3, as checked below.
  const std::pair<std::string, int32_t> failing[] = {
      {"$Commands {\n}\n$Vars {\n #Var speed float 0.5 0\n}\n$Expressions {\n}\n", 3},
      {"$Commands {\n Jump\n}\n" + rest, 3},
      {"$Commands {\n}\n" + rest, 4},
      {"$Commands {\n}\n$Vars {\n}\n$Expressions {\n #Expr Fast\n}\n", 3},
      {"$Commands {\n}\n" + rest + "$DebugControls {\n #DCtrl 1 \"a\" \"b\" \"c\" x 1\n}\n", 4},
      {"$Commands {\n}\n" + rest + "$DebugControls {\n #DCtrl 2 \"a\" \"b\" \"c\" x\n}\n", 4},
      {"$Vars {\n}\n$Commands {\n}\n$Expressions {\n}\n", 3},
  };
  for (const auto& [text, version] : failing) EXPECT_FALSE(Read(text, version)) << text;
  EXPECT_TRUE(Read("$Commands {\n}\n" + rest, 3)) << "no DebugControls below version 4";
  EXPECT_TRUE(Read("$Commands {\n}\n" + rest + "$DebugControls {\n #DCtrl 7 \"a\" \"b\" \"c\" x 1 2 3\n}\n", 4))
      << "other kinds take their first six items";
}

class ControlStateTest : public AuthoredControlsTest {
 protected:
  // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed read is
  // reported here and the test body still runs.
  ControlStateTest() { EXPECT_TRUE(Read(kControls, 5)); }
};

TEST_F(ControlStateTest, ValuesStartFromTheDefaults) {
  const IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  ASSERT_EQ(control.Values().size(), 4u);
  // The values are 32-bit integers whatever the variable's kind. A float is kept as its bit
  // pattern, so it must be cast back and not converted; a string is kept as its interned name id.
  EXPECT_EQ(std::bit_cast<float>(control.Values()[0]), 0.5f);
  EXPECT_EQ(control.Values()[1], -2);
  EXPECT_EQ(control.Values()[2], AnimInternName("calm"));
  EXPECT_EQ(control.Values()[3], 1);
  EXPECT_EQ(control.GetRememberedValue(-1), -1);
}

TEST_F(ControlStateTest, CommandsReplaceTheirArgumentsAndASeventeenthIsDropped) {
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  EXPECT_TRUE(control.IssueCommand(3, 1, 0.0f));
  // The same id again replaces the arguments and takes no second place, so one command is active
  // before the loop.
  EXPECT_TRUE(control.IssueCommand(3, 2, 0.5f));
  EXPECT_EQ(control.ActiveCommandCount(), 1u);
  EXPECT_EQ(control.FindCommand(3)->intArgument, 2);
  // Ids 10 to 24 are 15 commands, which with id 3 make 16, the full table. Id 99 is the
  // seventeenth: it is refused and counted, and the active ones stay.
  for (int32_t id = 10; id < 25; ++id) EXPECT_TRUE(control.IssueCommand(id, 0, 0.0f));
  EXPECT_FALSE(control.IssueCommand(99, 0, 0.0f));
  EXPECT_EQ(control.ActiveCommandCount(), kAnimMaxActiveCommands);
  EXPECT_EQ(control.DroppedCommands(), 1u);
  EXPECT_EQ(control.FindCommand(99), nullptr);
}

TEST_F(ControlStateTest, RecordsLiveWhilePassesTouchThem) {
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  // The four records get the positions 0 to 3, and the ids that AllocState answers are these
  // positions.
  const int32_t kept = control.AllocState(8);
  const int32_t untouched = control.AllocState(8);
  const int32_t released = control.AllocState(8);
  const int32_t last = control.AllocState(4);
  control.ReleaseState(released);
  control.EndEvaluation();
  EXPECT_TRUE(control.RecordHoldsMemory(untouched)) << "allocated in this pass";
  EXPECT_FALSE(control.RecordHoldsMemory(released)) << "released: freed at the end of the same pass";
  EXPECT_EQ(control.RecordCount(), 4u);

  ASSERT_NE(control.GetState(kept), nullptr);
  // The result is not needed: the call itself marks the record as used in this pass.
  // RecordHoldsMemory does not, which is why asking about the untouched record above did not keep
  // it alive.
  control.GetState(last);
  control.EndEvaluation();
  EXPECT_TRUE(control.RecordHoldsMemory(kept));
  EXPECT_FALSE(control.RecordHoldsMemory(untouched)) << "neither touched nor released in the next pass";
  EXPECT_EQ(control.FreeHead(), untouched) << "the free list starts at the lowest free record";
  EXPECT_EQ(control.AllocState(16), untouched) << "free records are reused first";
  EXPECT_EQ(control.AllocState(16), released);
  // In the first of these two passes records 0 and 3 lapse, since they were last used in the pass
  // before, while 1 and 2 were just allocated. In the second, 1 and 2 lapse too and are cut from
  // the end, down to record 0, which was already free and stays as the free list's head.
  control.EndEvaluation();
  control.EndEvaluation();
  EXPECT_EQ(control.RecordCount(), 1u) << "untouched records at the end are trimmed up to a free one";
  EXPECT_EQ(control.FreeHead(), 0);
  EXPECT_EQ(control.GetState(kept), nullptr);
}

TEST_F(ControlStateTest, TheSavedStateUsesTheNarrowestWidthsAndReadsBack) {
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  const int32_t record = control.AllocState(3);
  control.AllocState(2);
  control.AllocState(2);
  // The id is the position of the second record. Releasing it leaves a gap between two held
  // records, which the block has to mark.
  control.ReleaseState(1);
  control.EndEvaluation();
  std::memcpy(control.GetState(record), "abc", 3);
  control.SetRememberedValue(5, -3);
  AnimBlockWriter writer;
  ASSERT_TRUE(control.SaveControlState(writer));
  const std::vector<uint8_t> saved(writer.Data(), writer.Data() + writer.Size());
  // Numbers are stored low byte first. The float 0.5 is 0x3F000000; lean's range of -5 to 5 fits
  // one byte, so -2 is 0xFE; and the remembered -3 is 0xFFFD in 16 bits. A free record is a size
  // of 0 with no content. The last record was not written to after AllocState, so its two zero
  // bytes also require that new records start zeroed.
  const std::vector<uint8_t> expected = {0, 0, 0, 0x3F,                 // speed, a float
                                         0xFE,                           // lean, -2 in one byte
                                         0, 0, 0, 0,                     // mood, its name id below
                                         1,                              // armed
                                         3, 0, 3, 'a', 'b', 'c', 0,      // three records, the second free
                                         2, 0, 0,
                                         0xFD, 0xFF};                    // the remembered value
  ASSERT_EQ(saved.size(), expected.size());
  EXPECT_EQ(saved[4], 0xFE);
  // Offsets 5 to 8 hold the name id of mood, which is not fixed in advance, so the comparison
  // resumes at 9 with armed.
  EXPECT_TRUE(std::equal(saved.begin() + 9, saved.end(), expected.begin() + 9));

  IAnimGraphControl restored(controls_, IAnimAllocatorGlobal::Instance());
  AnimBlockReader reader(saved.data(), saved.size());
  ASSERT_TRUE(restored.LoadControlState(reader));
  EXPECT_EQ(restored.Values(), control.Values());
  EXPECT_EQ(restored.Values()[1], -2);
  EXPECT_EQ(std::memcmp(restored.GetState(0), "abc", 3), 0);
  EXPECT_FALSE(restored.RecordHoldsMemory(1));
  // The free list is not stored; it is rebuilt from the record of size 0.
  EXPECT_EQ(restored.FreeHead(), 1);
  EXPECT_EQ(restored.GetRememberedValue(-1), -3) << "the key is not part of the block";
}

TEST_F(ControlStateTest, ACutOrOversizedStateLeavesTheLiveOneAlone) {
  IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
  AnimBlockWriter writer;
  ASSERT_TRUE(control.SaveControlState(writer));
  const std::vector<uint8_t> empty(writer.Data(), writer.Data() + writer.Size());
  // Ten bytes of values, the record count at offsets 10 and 11, and the remembered value. The
  // edits below rely on these offsets.
  EXPECT_EQ(empty.size(), 4u + 1 + 4 + 1 + 2 + 2) << "no records: a 16-bit zero";
  const int32_t record = control.AllocState(4);
  std::vector<uint8_t> cut = empty;
  cut[10] = 1;  // one record, whose size byte is missing
  // Leaving out the last two bytes ends the block right after the count, so the announced record
  // has nothing to read.
  AnimBlockReader reader(cut.data(), cut.size() - 2);
  EXPECT_FALSE(control.LoadControlState(reader));
  EXPECT_TRUE(control.RecordHoldsMemory(record)) << "nothing half-read";
  std::vector<uint8_t> many = empty;
  many[10] = 0x01;
  // Low byte first, 0x01 and 0x08 make 0x0801, which is 2049.
  many[11] = 0x08;  // 2049 records
  AnimBlockReader tooMany(many.data(), many.size());
  EXPECT_FALSE(control.LoadControlState(tooMany));
  AnimBlockReader whole(empty.data(), empty.size());
  // The intact block has no records, so loading it also removes the live one.
  EXPECT_TRUE(control.LoadControlState(whole));
  EXPECT_EQ(control.RecordCount(), 0u);
}

// Each set of declarations saves its values in its own widths: only floats
// (the run copied whole), a 16-bit and a 32-bit int range, and an 8-bit int
// beside a bool; every value, the lowest of its range included, reads back,
// and the block cut by its last byte is refused.
TEST_F(AuthoredControlsTest, EachValueLayoutSavesItsWidthsAndReadsBackWhole) {
  struct Case {
    const char* vars;
    std::vector<int32_t> values;
    size_t valueBytes;
  };
  // The width follows the declared range, not the value. -300 to 300 needs two bytes and -40000 to
  // 40000 four, together 6; -128 to 127 just fits one, the bool takes one and -32768 to 32767 just
  // fits two, together 4. The float -7.5 lies outside its declared 0 to 1 and must still come back
  // unchanged.
  const Case cases[] = {
      {"  #Var a float 0 0 1 \"\"\n  #Var b float 0 0 1 \"\"\n",
       {std::bit_cast<int32_t>(0.25f), std::bit_cast<int32_t>(-7.5f)},
       8},
      {"  #Var a int 0 -300 300 \"\"\n  #Var b int 0 -40000 40000 \"\"\n", {-300, -40000}, 6},
      {"  #Var a int 0 -128 127 \"\"\n  #Var b bool 0 \"\"\n  #Var c int 0 -32768 32767 \"\"\n",
       {-128, 1, -32768},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vars);
    ASSERT_TRUE(Read(std::string(" $Commands {\n }\n $vars {\n") + c.vars +
                         " }\n $Expressions {\n }\n $DebugControls {\n }\n",
                     5));
    IAnimGraphControl control(controls_, IAnimAllocatorGlobal::Instance());
    control.Values() = c.values;
    std::memcpy(control.GetState(control.AllocState(2)), "hi", 2);
    AnimBlockWriter writer;
    ASSERT_TRUE(control.SaveControlState(writer));
    // Beside the values: two bytes for the count, three for the record (its size byte and "hi")
    // and two for the remembered value.
    ASSERT_EQ(writer.Size(), c.valueBytes + 2 + 3 + 2);

    IAnimGraphControl restored(controls_, IAnimAllocatorGlobal::Instance());
    // The missing byte is the second half of the remembered value, the last thing in the block, so
    // the read fails after the rest has been read.
    AnimBlockReader cut(writer.Data(), writer.Size() - 1);
    EXPECT_FALSE(restored.LoadControlState(cut));
    EXPECT_TRUE(cut.Failed());
    AnimBlockReader reader(writer.Data(), writer.Size());
    ASSERT_TRUE(restored.LoadControlState(reader));
    EXPECT_EQ(restored.Values(), c.values);
    EXPECT_EQ(std::memcmp(restored.GetState(0), "hi", 2), 0);
    EXPECT_EQ(reader.Remaining(), 0u);
    // Empties the declarations shared through the fixture before the next case reads its own.
    controls_.Clear();
  }
}

TEST_F(ControlStateTest, AStateLoadedOverLiveRecordsTakesTheirSizesContentsAndFreeList) {
  // The saved records against the live ones they land on: the same size
  // (memory kept), another size, a free one over a held one, one held over
  // a free one, and live records beyond the saved ones.
  IAnimGraphControl saved(controls_, IAnimAllocatorGlobal::Instance());
  // The saved side ends up with record 0 of 4 bytes, 1 of 8, 2 free and 3 of 3 bytes.
  const int32_t same = saved.AllocState(4);
  const int32_t grown = saved.AllocState(8);
  saved.AllocState(2);
  const int32_t heldOverFree = saved.AllocState(3);
  saved.ReleaseState(2);
  saved.EndEvaluation();
  std::memcpy(saved.GetState(same), "same", 4);
  std::memcpy(saved.GetState(grown), "grownnow", 8);
  std::memcpy(saved.GetState(heldOverFree), "new", 3);
  AnimBlockWriter writer;
  ASSERT_TRUE(saved.SaveControlState(writer));

  IAnimGraphControl live(controls_, IAnimAllocatorGlobal::Instance());
  // Against the saved records: 0 has the same 4 bytes, 1 grows from 2 to 8, 2 holds 6 bytes and
  // must become free, 3 is released below and must be held again, and 4 and 5 have no counterpart.
  for (const int32_t size : {4, 2, 6, 3, 5, 7}) live.AllocState(size);
  live.ReleaseState(3);
  live.EndEvaluation();
  // Differs from the saved "same" at equal length, so memory that is kept must still get the new
  // content.
  std::memcpy(live.GetState(0), "old!", 4);
  AnimBlockReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(live.LoadControlState(reader));
  EXPECT_EQ(live.RecordCount(), 4u) << "the live records beyond the saved ones go";
  EXPECT_EQ(std::memcmp(live.GetState(same), "same", 4), 0);
  EXPECT_EQ(std::memcmp(live.GetState(grown), "grownnow", 8), 0);
  EXPECT_FALSE(live.RecordHoldsMemory(2));
  EXPECT_EQ(std::memcmp(live.GetState(heldOverFree), "new", 3), 0);
  // The head was 3 before the load and has to move to the record that is free in the saved state.
  EXPECT_EQ(live.FreeHead(), 2);
  // Saved again, it is the same block.
  AnimBlockWriter again;
  ASSERT_TRUE(live.SaveControlState(again));
  EXPECT_EQ(std::vector<uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size()));
  // A reused writer holds only the newest state.
  again.Clear();
  ASSERT_TRUE(live.SaveControlState(again));
  EXPECT_EQ(again.Size(), writer.Size());
}

}  // namespace authored_controls_test
}  // namespace zrn
