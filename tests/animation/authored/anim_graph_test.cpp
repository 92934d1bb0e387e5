// Authored graph files: the main file with its references, controls and
// sub-files, the sheets and nodes of the sub-files, linking, what a bad
// file says, and saving a graph so that it reads back the same.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animation/anim_core.h"
#include "animation/animation_log.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "resources/resource_manager.h"
#include "src/system/byte_buffer.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/animation/authored/authored_test_nodes.h"
#include "tests/support/temp_dir.h"

namespace zrn {
namespace authored_graph_test {

using authored_test::TestNode;

// One unnamed group type with the animations idle and walk. The counts in the text agree with what
// follows them, so a change to the list needs a change to #nanims as well.
constexpr const char* kTemplate =
    "$animsettemplate {\n #ngrouptypes 1\n"
    " $groupType {\n  #ngroupnames 0\n  #nanims 2\n  $anims {\n   idle\n   walk\n  }\n }\n}\n";
// One sync line with left at 0.0 and right at 0.5. The table of main files also names this file as
// an animation set template, to have a reference of the wrong kind.
constexpr const char* kSyncTable = "$synctable {\n $syncline walkcycle {\n  left 0.0\n  right 0.5\n }\n}\n";

// Builds the text of a main file. A non-empty references replaces both default reference lines,
// which lets a case swap, drop or add keys. The block $DebugControls is written from version 4 on,
// so Main(a, 3) gives a file without it. The files text is pasted in as it stands, so each entry
// brings its own tabs, quotes and newline.
std::string Main(const std::string& files, int version = 5, const std::string& references = "") {
  return "$AnimGraph " + std::to_string(version) + " {\n" +
         (references.empty() ? std::string("\t#AnimSetTemplate \"anims/set.ast\"\n\t#AnimSyncTable \"anims/set.asy\"\n")
                             : references) +
         "\t$Controls {\n\t\t$Commands {\n\t\t\tJump 3\n\t\t}\n\t\t$Vars {\n\t\t\t#Var speed float 0 0 10 \"\"\n\t\t}\n"
         "\t\t$Expressions {\n\t\t}\n" +
         (version >= 4 ? "\t\t$DebugControls {\n\t\t}\n" : "") + "\t}\n\t$Files {\n" + files + "\t}\n}\n";
}

// Writes the name, an empty tag and the weight expression, in the order TestNode reads them. The
// texts are put between quotes without escaping, so a caller whose expression holds a quote has to
// pass a backslash before it. The extra text goes after the fields and is meant for blocks such as
// $EditorData.
std::string Node(const std::string& name, const std::string& weight, const std::string& extra = "") {
  return "\t\t$Node TestNode {\n\t\t\t\"" + name + "\" \"\"\n\t\t\t\"" + weight + "\"\n" + extra + "\t\t}\n";
}

// A sub-file opens with the same $AnimGraph line as the main file but holds sheets alone. The
// default version equals that of Main; passing 4 gives the mismatch that one of the cases needs.
std::string Sub(const std::string& sheets, int version = 5) {
  return "$AnimGraph " + std::to_string(version) + " {\n" + sheets + "}\n";
}

std::string Sheet(const std::string& name, const std::string& nodes) {
  return "\t$Sheet \"" + name + "\" {\n" + nodes + "\t}\n";
}

// Works on real files in a temporary folder whose data directory is added to the file system, so
// paths inside the graph texts are relative to data.
class AuthoredGraphTest : public ::testing::Test {
 protected:
  // The template and sync table exist on disk before anything can ask for them, and the file
  // system is set before the manager and the core are made.
  AuthoredGraphTest() {
    authored_test::RegisterTestNodes();
    folder_.Write("data/anims/set.ast", kTemplate);
    folder_.Write("data/anims/set.asy", kSyncTable);
    EXPECT_TRUE(fileSystem_.AddPath((folder_.Path() / "data").c_str(), 0, "data", 10, 0));
    SetFileSystem(&fileSystem_);
    manager_ = std::make_unique<IResourceManager>();
    manager_->MakeCurrent();
    core_ = std::make_unique<AnimCore>(nullptr, 0);
  }
  ~AuthoredGraphTest() override {
    // The manager first: its loader thread may still be reading a clip
    // that interns its names in the core.
    manager_.reset();
    core_.reset();
    // The file system is a member and is destroyed after this body has run, so the global pointer
    // is cleared while its object still exists.
    SetFileSystem(nullptr);
  }

  // Joins the collected lines into one text, for the message of a failed expectation.
  std::string Logged() const {
    std::string text;
    for (const animation_test::LoggedLine& line : log_.Lines()) text += line.text + "\n";
    return text;
  }

  // The path is the same one a graph text uses; the data/ prefix is added here.
  void File(const std::string& path, const std::string& text) { folder_.Write("data/" + path, text); }

  // Loads the main text over a graph of its own.
  std::unique_ptr<IAnimGraph> Loaded(const std::string& main, bool& result) {
    // The graph is returned even when its load failed. The result is what Load returned, which
    // differs from LastLoadSucceeded: a graph with a node that does not link loads with true and
    // still reports an unsuccessful load.
    auto graph = std::make_unique<IAnimGraph>(IAnimAllocatorGlobal::Instance());
    CBufferInputStream stream(main.data(), main.size());
    result = graph->Load(stream);
    return graph;
  }

  // Declared first and so destroyed last, after the members that may still log.
  animation_test::LogLines log_;
  vorn::test::TempDir folder_;
  IFileSystemPosix fileSystem_{false};
  // The manager and the core are held by pointer so that the destructor can choose their order.
  // Plain members would go in reverse order of declaration, the core before the manager.
  std::unique_ptr<IResourceManager> manager_;
  std::unique_ptr<AnimCore> core_;
};

TEST_F(AuthoredGraphTest, AGraphLoadsItsSubFilesSheetsAndNodesThroughTheResourceManager) {
  File("graphs/a.agr",
       Sub(Sheet("Locomotion", Node("Idle", "speed * 0.5", "\t\t\t$EditorData {\n\t\t\t\t#EditorPos 10 -20.5\n\t\t\t}\n") +
                                   Node("Walk", "speed"))));
  File("graphs/b.agr", Sub(Sheet("Upper", Node("Aim", "GetCommandF(Jump)"))));
  // One sub-file path is quoted and the other is bare; both forms have to be read.
  File("graphs/main.agr", Main("\t\t\"graphs/a.agr\"\n\t\tgraphs/b.agr\n"));
  ResourceObject* const object = manager_->GetObject(std::string_view("graphs/main.agr"), 0);
  ASSERT_NE(object, nullptr);
  // GetObject returns the base type, so the kind is checked before the static cast relies on it.
  ASSERT_TRUE(object->IsKindOf(&IAnimGraph::kTypeInfo));
  const auto& graph = static_cast<const IAnimGraph&>(*object);
  EXPECT_TRUE(graph.LastLoadSucceeded());
  // Idle and Walk come from a.agr and Aim from b.agr.
  ASSERT_EQ(graph.GetNodeCount(), 3u);
  ASSERT_NE(graph.GetAnimSetTemplate(), nullptr);
  ASSERT_NE(graph.GetSyncTable(), nullptr);
  EXPECT_EQ(graph.GetControls().commands[0].id, 3);
  EXPECT_EQ(graph.Files(), (std::vector<std::string>{"graphs/a.agr", "graphs/b.agr"}));
  ASSERT_EQ(graph.Sheets().size(), 2u);
  EXPECT_EQ(graph.Sheets()[1].name, "Upper");
  // The file number is an index into Files(), so 1 stands for graphs/b.agr.
  EXPECT_EQ(graph.Sheets()[1].file, 1);
  const AnimNode* const aim = graph.FindNode("Aim");
  ASSERT_NE(aim, nullptr);
  // Sheet numbers run through the whole graph. Upper is the first sheet of its own file, yet its
  // index is 1 because Locomotion from a.agr comes before it.
  EXPECT_EQ(aim->Sheet(), 1);
  EXPECT_EQ(aim->File(), 1);
  EXPECT_TRUE(aim->Valid());
  const AnimNode* const idle = graph.FindNode("Idle");
  ASSERT_NE(idle, nullptr);
  // Idle has an accessor because its text holds an $EditorData block. The value -20.5 has an exact
  // float form, so the plain comparison below is enough.
  ASSERT_NE(idle->EditorAccIfMade(), nullptr);
  EXPECT_EQ(idle->EditorAccIfMade()->y, -20.5f);
  EXPECT_EQ(graph.FindNode("Run"), nullptr);
  const animation_test::LoggedLine* const start = log_.Find("-------- Loading main graph file: ------------------");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->level, kAnimLogProgress);
  EXPECT_NE(log_.Find("Loading graph file graphs/b.agr"), nullptr);
  EXPECT_NE(log_.Find("load of the graph ended with: Success"), nullptr);
  // Gives back the object that GetObject handed out, after the last use of graph, which refers to
  // the same object.
  object->Release();
}

// The field result is compared with the return value of Load, and logged is looked for in the
// lines of that one load.
struct MainCase {
  const char* what;
  std::string main;
  bool result;
  const char* logged;  // a logged line's part; "" for none
};

// The cases fall into two kinds. A bad version, a wrong order of references, a wrong template or
// an unknown key in the main file makes Load return false. A missing sync table or trouble in a
// sub-file leaves the result true, and the sub-file trouble shows in the log.
TEST_F(AuthoredGraphTest, MainFilesThatDoNotFitFailOrSayWhy) {
  File("graphs/a.agr", Sub(Sheet("Locomotion", Node("Idle", "speed"))));
  File("graphs/v4.agr", Sub(Sheet("Old", Node("Old", "speed")), 4));
  // Repeats the sheet name of a.agr. The case lists a.agr first, so the name is already taken when
  // this file is read.
  File("graphs/twin.agr", Sub(Sheet("Locomotion", Node("Twin", "speed"))));
  // One file with three different faults, shared by three cases that each look for another line: a
  // node type without a factory, a block TestNode does not know, and an #EditorPos with one
  // number. The key counts as an item, so that last line has two items where three are needed.
  File("graphs/strange.agr",
       Sub(Sheet("Mixed", "\t\t$Node BlendX {\n\t\t\t\"x\" \"\"\n\t\t}\n" +
                              Node("Hunk", "speed", "\t\t\t$Inputs {\n\t\t\t\tx\n\t\t\t}\n") +
                              Node("Pos", "speed", "\t\t\t$EditorData {\n\t\t\t\t#EditorPos 1\n\t\t\t}\n") +
                              Node("Late", "speed"))));
  const std::string a = "\t\t\"graphs/a.agr\"\n";
  const MainCase cases[] = {
      {"IoVersion 0", Main(a, 0), false, ""},
      {"no IoVersion", "$AnimGraph {\n}\n", false, ""},
      {"the sync table before the template", Main(a, 5, "\t#AnimSyncTable \"anims/set.asy\"\n\t#AnimSetTemplate \"anims/set.ast\"\n"),
       false, ""},
      {"a template of the wrong kind", Main(a, 5, "\t#AnimSetTemplate \"anims/set.asy\"\n"), false, ""},
      {"an unknown key", Main(a, 5, "\t#AnimSetTemplate \"anims/set.ast\"\n\t#Skeleton \"x\"\n"), false, ""},
      {"a sync table that does not exist", Main(a, 5, "\t#AnimSetTemplate \"anims/set.ast\"\n\t#AnimSyncTable \"anims/none.asy\"\n"),
       true, "load of the graph ended with: Success"},
      {"IoVersion 3 without DebugControls", Main(a, 3), true, "load of the graph ended with: Success"},
      {"a sub-file of another IoVersion", Main("\t\t\"graphs/v4.agr\"\n"), true,
       "graphs/v4.agr:: IoVersion is different than original file "},
      {"a sheet name taken in another file", Main(a + "\t\t\"graphs/twin.agr\"\n"), true,
       "graphs/twin.agr:: cannot add sheet Locomotion"},
      {"a node type without a factory", Main("\t\t\"graphs/strange.agr\"\n"), true,
       "graphs/strange.agr: cannot create nodeBlendX"},
      {"a node holding another block", Main("\t\t\"graphs/strange.agr\"\n"), true, "graphs/strange.agr: unknown HUNK"},
      {"EditorPos with two items", Main("\t\t\"graphs/strange.agr\"\n"), true,
       "graphs/strange.agr: error loading editordataTestNode"},
      {"a sub-file that does not exist", Main("\t\t\"graphs/none.agr\"\n"), true, ":Cannot open file:graphs/none.agr"},
      {"a sub-file path that climbs", Main("\t\t\"../outside.agr\"\n"), true, ":Cannot open file:../outside.agr"},
      {"a sub-file on a disk path", Main("\t\t\"/etc/passwd\"\n"), true, ":Cannot open file:/etc/passwd"},
  };
  for (const MainCase& each : cases) {
    SCOPED_TRACE(each.what);
    // Without this a line left by an earlier case could satisfy the search of a later one.
    log_.Lines().clear();
    bool result = false;
    const std::unique_ptr<IAnimGraph> graph = Loaded(each.main, result);
    EXPECT_EQ(result, each.result);
    // An empty text skips the check; it does not demand an empty log.
    if (each.logged[0] != '\0') {
      EXPECT_NE(log_.Find(each.logged), nullptr) << each.logged;
    }
  }
}

// Four nodes are written and two remain. BlendX is not created, Hunk is created and then removed
// because of its block, Broken stays but is not valid, and Late loads as usual.
TEST_F(AuthoredGraphTest, FailedNodesAreLeftOutAndTheRestOfTheSheetLoads) {
  // BlendX holds a block inside its own block here, so the reader has to pass over both closing
  // braces before it reaches the next node.
  File("graphs/strange.agr",
       Sub(Sheet("Mixed", "\t\t$Node BlendX {\n\t\t\t\"x\" \"\"\n\t\t\t$Inner {\n\t\t\t}\n\t\t}\n" +
                              Node("Hunk", "speed", "\t\t\t$Inputs {\n\t\t\t\tx\n\t\t\t}\n") +
                              Node("Broken", "ghost * 2") + Node("Late", "speed"))));
  bool result = false;
  const std::unique_ptr<IAnimGraph> graph = Loaded(Main("\t\t\"graphs/strange.agr\"\n"), result);
  ASSERT_TRUE(result);
  EXPECT_FALSE(graph->LastLoadSucceeded());
  EXPECT_NE(log_.Find("load of the graph ended with: Error"), nullptr);
  ASSERT_EQ(graph->GetNodeCount(), 2u);
  EXPECT_EQ(graph->FindNode("Hunk"), nullptr) << "destroyed";
  const AnimNode* const broken = graph->FindNode("Broken");
  ASSERT_NE(broken, nullptr) << "a node that fails to link stays";
  EXPECT_FALSE(broken->Valid());
  EXPECT_NE(log_.Find("Broken:expression error: Identifier 'ghost' not found"), nullptr);
  // Late stands last in the sheet, so finding it shows that reading went on after each of the
  // faults before it.
  ASSERT_NE(graph->FindNode("Late"), nullptr);
  EXPECT_TRUE(graph->FindNode("Late")->Valid());
}

TEST_F(AuthoredGraphTest, ASavedGraphReadsBackTheSame) {
  // The C++ escapes put a backslash and a quote into the file, so the expression of Walk reads as
  // GetEventTime("walk", "step"). This tests that quotes inside a text survive being saved and
  // read again. The sheet without nodes has to survive too.
  File("graphs/a.agr",
       Sub(Sheet("Locomotion", Node("Idle", "speed * 0.5", "\t\t\t$EditorData {\n\t\t\t\t#EditorPos 10 20\n\t\t\t}\n") +
                                   Node("Walk", "GetEventTime(\\\"walk\\\", \\\"step\\\")")) +
           Sheet("Empty", "")));
  File("graphs/b.agr", Sub(Sheet("Upper", Node("Aim", "GetCommandF(Jump)"))));
  bool result = false;
  const std::unique_ptr<IAnimGraph> graph =
      Loaded(Main("\t\t\"graphs/a.agr\"\n\t\t\"graphs/b.agr\"\n\t\t\"graphs/c.agr\"\n"), result);
  ASSERT_TRUE(result);
  EXPECT_EQ(graph->GetNodeCount(), 3u);
  EXPECT_NE(log_.Find("Cannot open file:graphs/c.agr"), nullptr);
  ByteBuffer bytes;
  CMemoryOutputStream out(&bytes);
  // The stream receives the main text, while the sub-files go to disk below the given root. The
  // root is the folder the graph was read from, so the second load reads the sub-files this save
  // has written.
  ASSERT_TRUE(graph->Save(out, (folder_.Path() / "data").string()));
  const std::string saved(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
  // Searching backwards from position 0 can match at the start alone, which makes this a test of
  // the prefix.
  EXPECT_EQ(saved.rfind("$AnimGraph 5 {\n\t#AnimSetTemplate \"anims/set.ast\"\n\t#AnimSyncTable \"anims/set.asy\"\n", 0), 0u)
      << saved;
  EXPECT_EQ(vorn::test::TempDir::Read(folder_.Path() / "data/graphs/c.agr"), "$AnimGraph 5 {\n}\n")
      << "a sub-file that could not be opened is written anew";

  // Cleared so that the failure text below shows the second load by itself.
  log_.Lines().clear();
  const std::unique_ptr<IAnimGraph> again = Loaded(saved, result);
  ASSERT_TRUE(result);
  EXPECT_TRUE(again->LastLoadSucceeded()) << Logged();
  ASSERT_EQ(again->GetNodeCount(), graph->GetNodeCount());
  for (uint32_t i = 0; i < graph->GetNodeCount(); ++i) {
    const AnimNode& before = *graph->GetNode(i);
    // Nodes are matched by name and not by index, so the order of nodes within the graph is not
    // part of what is compared.
    const AnimNode* const after = again->FindNode(before.NameText());
    ASSERT_NE(after, nullptr) << before.NameText();
    EXPECT_EQ(after->Sheet(), before.Sheet());
    EXPECT_EQ(after->File(), before.File());
    // The casts hold because the nodes here all come from Node(), which writes the type TestNode.
    EXPECT_EQ(static_cast<const TestNode*>(after)->weight.Text(), static_cast<const TestNode&>(before).weight.Text());
    EXPECT_EQ(after->EditorAccIfMade() != nullptr, before.EditorAccIfMade() != nullptr);
  }
  EXPECT_EQ(again->Files(), graph->Files());
  ASSERT_EQ(again->Sheets().size(), graph->Sheets().size());
  for (size_t i = 0; i < graph->Sheets().size(); ++i) EXPECT_EQ(again->Sheets()[i].name, graph->Sheets()[i].name);
  ByteBuffer second;
  CMemoryOutputStream secondOut(&second);
  ASSERT_TRUE(again->Save(secondOut, (folder_.Path() / "data").string()));
  // Saving the graph that was read back has to give the same main text byte for byte. The texts of
  // the sub-files are not compared here.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.Data()), second.Length()), saved)
      << "the same controls and files";
}

// Lists three sub-files that do not exist when the graph is loaded: a plain relative path, one
// that climbs out of the root, and one that starts with a $data: prefix. Load still returns true
// for them.
TEST_F(AuthoredGraphTest, SavingWritesOnlyBelowItsRoot) {
  bool result = false;
  const std::unique_ptr<IAnimGraph> graph =
      Loaded(Main("\t\t\"graphs/none.agr\"\n\t\t\"../escape.agr\"\n\t\t\"$data:graphs/mounted.agr\"\n"), result);
  ASSERT_TRUE(result);
  log_.Lines().clear();
  ByteBuffer bytes;
  CMemoryOutputStream out(&bytes);
  // Save returns true although two of the sub-files are refused; the log tells which ones.
  EXPECT_TRUE(graph->Save(out, (folder_.Path() / "out").string()) == true);
  EXPECT_NE(log_.Find(":Cannot create file: ../escape.agr"), nullptr);
  EXPECT_NE(log_.Find(":Cannot create file: $data:graphs/mounted.agr"), nullptr);
  // From the root out, the path ../escape.agr would end up directly in the temporary folder, so
  // that is where the test looks.
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "escape.agr"));
  log_.Lines().clear();
  ByteBuffer unrooted;
  CMemoryOutputStream unrootedOut(&unrooted);
  // With an empty root even the plain path graphs/none.agr is refused, while the main text still
  // goes to the stream and the result stays true.
  EXPECT_TRUE(graph->Save(unrootedOut, ""));
  EXPECT_NE(log_.Find(":Cannot create file: graphs/none.agr"), nullptr) << "without a root nothing is written";

  // A graph that was never loaded has no template. Save then fails before it puts any byte into
  // the stream.
  IAnimGraph empty(IAnimAllocatorGlobal::Instance());
  ByteBuffer nothing;
  CMemoryOutputStream nothingOut(&nothing);
  EXPECT_FALSE(empty.Save(nothingOut, "")) << "no template";
  EXPECT_EQ(nothing.Length(), 0u);
}

}  // namespace authored_graph_test
}  // namespace zrn
