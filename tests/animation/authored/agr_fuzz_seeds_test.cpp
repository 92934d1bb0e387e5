// The seeds of the authored graph fuzz target (fuzz/animation/agr_fuzz):
// graphs holding every node type, laid out as the target reads its input
// (the main file, then the sub-files "a.agr" and "b.agr", cut at 0x01
// bytes) over the target's fixed template and sync table. Each must load
// and link whole.
//
//     VORN_WRITE_FUZZ_SEEDS=fuzz/animation build/dev/vorn_animation_tests --gtest_filter='AgrFuzzSeeds*'

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/authored/anim_graph.h"
#include "fuzz/animation/authored_fuzz_files.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/fuzz_seed_writer.h"

namespace zrn {
namespace agr_fuzz_seeds_test {

// Declares the names the node texts rely on: the command Go, the float speed from 0 to 10 and the
// bool leave. The two sub-file names must match those under which the test stores the pieces.
std::string SeedMain() {
  return "$AnimGraph 5 {\n #AnimSetTemplate \"set.ast\"\n #AnimSyncTable \"set.asy\"\n $Controls {\n"
         "  $Commands {\n   Go 1\n  }\n  $Vars {\n   #Var speed float 0 0 10 \"\"\n   #Var leave bool 0 \"\"\n  }\n"
         "  $Expressions {\n  }\n  $DebugControls {\n  }\n }\n $Files {\n  a.agr\n  b.agr\n }\n}\n";
}

// Wraps node texts in one sheet of a sub-file. The nodes must bring their own line breaks, since
// the closing brace follows them directly.
std::string SeedSub(const std::string& sheet, const std::string& nodes) {
  return "$AnimGraph 5 {\n $Sheet \"" + sheet + "\" {\n" + nodes + " }\n}\n";
}

// The leaves of the seeds. Idle, Aim, Loop and Sync are the node names that the later texts link
// to, so renaming one means changing those texts too.
const char* const kSeedSources =
    "  $Node AnimNodeSource {\n   \"Idle\" \"Rest\"\n   idle loop\n  }\n"
    "  $Node AnimNodeSource {\n   \"Aim\" \"\"\n   arms.aim noloop\n  }\n"
    "  $Node AnimNodeSourceInLoopOut {\n   \"Loop\" \"\"\n   walk left right \"leave\"\n  }\n"
    "  $Node AnimNodeSourceSync {\n   \"Sync\" \"\"\n   walk loop walk\n  }\n";

// Line is fed by Mix and Ring, which are fed by the sources. The factors fit the range of speed, 0
// to 10: times 0.1 it spans 0 to 1, and times 36 it spans the 0 to 360 of Ring's inputs, whose
// last entry has no node.
const char* const kSeedBlends =
    "  $Node AnimNodeBlend {\n   \"Mix\" \"\"\n   \"speed * 0.1\" Idle Loop 3\n  }\n"
    "  $Node AnimNodeBlendN {\n   \"Ring\" \"\"\n   \"speed * 36.0\" 1 SStart\n   $Inputs {\n"
    "    0 Idle\n    90 Sync\n    180 Aim\n    360\n   }\n  }\n"
    "  $Node AnimNodeBlendN {\n   \"Line\" \"\"\n   \"speed\" 0 S2\n   $Inputs {\n    0 Mix\n    5 Ring\n   }\n  }\n";

// The states link to Line, Sync and Aim, so a seed with this text needs the sources and the blends
// as well. The 3 after $States and after $Transitions equals the number of blocks that follow;
// keep them in step when adding one.
const char* const kSeedMachine =
    "  $Node AnimNodeStateMachine {\n   \"Machine\" \"\"\n   $States 3 {\n"
    "    $State {\n     \"Still\" \"Up\" Line \"true\" realtime 0\n    }\n"
    "    $State {\n     \"Moving\" \"\" Sync \"speed > 1.0\" normtime 0\n    }\n"
    "    $State {\n     \"Done\" \"\" Aim \"false\" notime 1\n     $EditorData {\n      #EditorPos 1 2\n     }\n    }\n"
    "   }\n   $Transitions 3 {\n"
    "    $Transition {\n     Still Moving \"speed > 1.0\" \"0.2\" \"\" 0 Lin\n    }\n"
    "    $Transition {\n     \"\" Done \"IsCommand(Go)\" \"0.0\" \"0.1\" 0 SEnd\n    }\n"
    "    $Transition {\n     Done Still \"GetRemainingTime() < 0.1\" \"0.3\" \"\" 1 S\n    }\n"
    "   }\n  }\n";

// Frames, named poses, group columns, held variables and queued items.
const char* const kSeedPosesAndHolders =
    "  $Node AnimNodePose {\n   \"Still\" \"\"\n   idle \"speed * 0.1\"\n  }\n"
    "  $Node AnimNodePose2 {\n   \"Frames\" \"\"\n   walk \"speed\" \"speed * 2.0\" \"(0):(0)=0,(10)=20\n(5):(0)=1,(5)=3\"\n  }\n"
    "  $Node AnimNodeBufferSave {\n   \"Saved\" \"\"\n   Still base\n  }\n"
    "  $Node AnimNodeBufferUse {\n   \"Used\" \"\"\n   Mix base\n  }\n"
    "  $Node AnimNodeGroupSelect {\n   \"Rifle\" \"\"\n   Aim arms rifle\n  }\n"
    "  $Node AnimNodeVarUpdate {\n   \"Kept\" \"\"\n   Machine 2 speed 3 leave 4\n  }\n"
    "  $Node AnimNodeQueue {\n   \"Gestures\" \"\"\n   Kept\n   $items 2 {\n"
    "    $item {\n     Aim \"IsCommand(Go)\" \"speed > 5.0\" \"1.5\" 0.3 0.2 0 1\n    }\n"
    "    $item {\n     Still \"leave\" \"\" \"\" 0.1 0.4 1 0\n    }\n   }\n  }\n";

// Links that loop back, which the evaluation cuts.
const char* const kSeedCycle =
    "  $Node AnimNodeBlend {\n   \"Back\" \"\"\n   \"0.5\" Idle Forth 0\n  }\n"
    "  $Node AnimNodeBlend {\n   \"Forth\" \"\"\n   \"0.5\" Back Machine 0\n  }\n";

// The order of the pieces and the 0x01 byte between them are the input format. A text that held
// this byte itself would be cut in the wrong place.
std::vector<uint8_t> SeedInput(const std::string& main, const std::string& a, const std::string& b) {
  const std::string joined = main + '\x01' + a + '\x01' + b;
  return {joined.begin(), joined.end()};
}

TEST(AgrFuzzSeeds, GraphsOfEveryNodeTypeLoadWhole) {
  // Collects the log lines, so that a failed load can show them in its message.
  animation_test::LogLines quiet;
  authored_fuzz::MemoryFiles files;
  files.Set("set.ast", authored_fuzz::kTemplate);
  files.Set("set.asy", authored_fuzz::kSyncTable);
  // The file system is global and files is a local, so the earlier one is kept and put back at the
  // end of the test.
  FileOpener* const previous = GetFileSystem();
  SetFileSystem(&files);
  {
    auto manager = std::make_unique<IResourceManager>();
    manager->MakeCurrent();
    auto core = std::make_unique<AnimCore>(nullptr, 0);
    // Links cross the sub-files in each seed: the machine's states name nodes of the other file,
    // and the second seed also parts the blends from their sources and adds the looping pair.
    const std::vector<std::vector<uint8_t>> seeds = {
        SeedInput(SeedMain(), SeedSub("Leaves", std::string(kSeedSources) + kSeedBlends), SeedSub("States", kSeedMachine)),
        SeedInput(SeedMain(), SeedSub("Leaves", kSeedSources),
                  SeedSub("Mixes", std::string(kSeedBlends) + kSeedMachine + kSeedCycle)),
        SeedInput(SeedMain(), SeedSub("Leaves", std::string(kSeedSources) + kSeedBlends),
                  SeedSub("Holders", std::string(kSeedMachine) + kSeedPosesAndHolders)),
    };
    for (size_t n = 0; n < seeds.size(); ++n) {
      SCOPED_TRACE(n);
      // Goes through the fuzz target's own splitting rather than using the texts directly, so the
      // bytes that would be written as a seed are the bytes tested.
      const std::vector<std::string> pieces = authored_fuzz::Pieces(seeds[n].data(), seeds[n].size(), 3);
      files.Forget();
      files.Set("a.agr", pieces[1]);
      files.Set("b.agr", pieces[2]);
      IAnimGraph graph(IAnimAllocatorGlobal::Instance());
      CBufferInputStream stream(pieces[0].data(), pieces[0].size());
      ASSERT_TRUE(graph.Load(stream));
      std::string logged;
      // The capture runs for the whole test, so the text for a later seed also holds the lines of
      // the earlier ones.
      for (const animation_test::LoggedLine& line : quiet.Lines()) logged += line.text + "\n";
      EXPECT_TRUE(graph.LastLoadSucceeded()) << logged;
      // Checks node by node as well, so that a failure names the node concerned.
      for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
        EXPECT_TRUE(graph.GetNode(i)->Valid()) << graph.GetNode(i)->NameText();
    }
    // A graph whose Load answers false ends the test before this point, so no seeds are written
    // then.
    vorn::test::WriteFuzzSeedsOnRequest("agr_fuzz", seeds);
    // The core goes first, while the resource manager and the memory files are still in place.
    core.reset();
  }
  SetFileSystem(previous);
}

}  // namespace agr_fuzz_seeds_test
}  // namespace zrn
