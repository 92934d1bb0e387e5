/*
 * Checks script projects from their XML file to the compiled module, and the manager that keeps
 * them in a tree. A project has one file list in two blocks, entries added by code first and
 * entries read from its file after them, and several tests depend on that order. Compiling reports
 * errors through a handler, either the project's own, which ends in a logged message or a retry,
 * or one passed in by the caller. Modules returned by a successful compile carry a reference that
 * the test has to release.
 */
#include "src/script/projects/script_project.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/script/host/quillon_script_context.h"
#include "src/script/projects/script_project_manager.h"
#include "src/system/log_print.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::GlobalOf;

// Flattens the file list to its paths in list order, so one comparison covers content and order
// together.
std::vector<std::string> FilePaths(const ScriptProject& project) {
  std::vector<std::string> paths;
  for (const auto& file : project.Files()) paths.push_back(file->Path());
  return paths;
}

class ScriptProjectTest : public test::HostFixture {
 protected:
  ScriptProjectManager manager_;
};

TEST_F(ScriptProjectTest, AddingAPathTwiceKeepsOneEntryAndAReadPathMovesIntoTheAddedBlock) {
  // The element name is matched without regard to case, so FILE counts like file. The entry with
  // an empty path, the one with no path and the element named other are there to be skipped.
  Write("game.sproj",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<project><file path=\"scripts/read1.c\"/><FILE path=\"scripts/read2.c\"/>"
        "<file path=\"\"/><file/><other path=\"scripts/other.c\"/></project>\n");
  ScriptProject project("game.sproj");
  project.AddFile("scripts/main.c");
  ASSERT_TRUE(project.Load());
  EXPECT_EQ(FilePaths(project), (std::vector<std::string>{"scripts/main.c", "scripts/read1.c",
                                                          "scripts/read2.c"}))
      << "read entries follow the added ones; empty paths and other elements are skipped";
  EXPECT_EQ(project.AddedFileCount(), 1u);

  // Paths compare without regard to case, so this is the entry already present and neither the
  // list nor the count grows.
  project.AddFile("SCRIPTS/MAIN.C");
  EXPECT_EQ(project.Files().size(), 3u);
  EXPECT_EQ(project.AddedFileCount(), 1u);

  // read2.c sat at index 2 among the read entries. Adding it moves it to the end of the added
  // block, index 1, and read1.c slides back behind it.
  project.AddFile("scripts/read2.c");
  EXPECT_EQ(FilePaths(project), (std::vector<std::string>{"scripts/main.c", "scripts/read2.c",
                                                          "scripts/read1.c"}));
  EXPECT_EQ(project.AddedFileCount(), 2u);
  EXPECT_EQ(project.Files()[1]->Parent(), &project);
  EXPECT_EQ(project.GetFilePath(1), "scripts/read2.c");
  // An index past the end of the three entries gives an empty path.
  EXPECT_EQ(project.GetFilePath(7), "");
}

TEST_F(ScriptProjectTest, AProjectFileThatCannotBeReadLeavesTheProjectUnchanged) {
  // Each file fails in its own way: no content, an element left open, a root named Project where
  // project is expected, and text cut off inside a two-byte UTF-8 character. missing.sproj in the
  // list below is not written at all.
  Write("empty.sproj", "");
  Write("broken.sproj", "<project><file path=\"a.c\"></project>");
  Write("other.sproj", "<?xml version=\"1.0\"?><Project><file path=\"a.c\"/></Project>");
  Write("cut.sproj", std::string("<project><file path=\"\xC3"));
  for (const char* path : {"missing.sproj", "empty.sproj", "broken.sproj", "other.sproj",
                           "cut.sproj"}) {
    ScriptProject project(path);
    project.AddFile("kept.c");
    EXPECT_FALSE(project.Load()) << path;
    // The entry added before Load must survive, so a failed read may not clear the list first.
    EXPECT_EQ(FilePaths(project), (std::vector<std::string>{"kept.c"})) << path;
  }
}

TEST_F(ScriptProjectTest, AProjectOfFilesWritesThemAndAProjectOfADirectoryWritesNone) {
  ScriptProject files("files.sproj");
  files.AddFile("scripts/a.c");
  files.AddFile("scripts/b.h");
  ASSERT_TRUE(files.Save());
  ScriptProject directory("directory.sproj");
  directory.AddFile("scripts/game");
  ASSERT_TRUE(directory.Save());

  const std::string written = vorn::test::TempDir::Read(DataPath("files.sproj"));
  EXPECT_NE(written.find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"), std::string::npos)
      << written;
  // Reading the file back with a fresh project checks the written entries without depending on the
  // layout of the XML.
  ScriptProject reread("files.sproj");
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(FilePaths(reread), (std::vector<std::string>{"scripts/a.c", "scripts/b.h"}));

  TiXmlDocument document;
  // The raw XML is examined here, because the point is that the root element exists and has
  // nothing inside it.
  document.Parse(vorn::test::TempDir::Read(DataPath("directory.sproj")).c_str());
  const TiXmlElement* const root = document.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Value(), "project");
  EXPECT_EQ(root->FirstChild(), nullptr);
}

TEST_F(ScriptProjectTest, TheModuleNameIsTheFileNameWithoutItsExtension) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The extension starts at the last dot of the file name. "a/b.c.sproj" therefore gives "b.c", a
  // dot in a folder name does not count, and a leading dot as in ".hidden" starts no extension.
  for (const Case& c : {Case{"scripts/editor/projects/GameLib.sproj", "GameLib"},
                        Case{"Game", "Game"}, Case{"dir.v2/Engine", "Engine"},
                        Case{"a/b.c.sproj", "b.c"}, Case{"scripts/.hidden", ".hidden"}}) {
    EXPECT_EQ(ScriptProject(c.path).GetModuleName(), c.name) << c.path;
  }
}

TEST_F(ScriptProjectTest, ARootFailureShowsTheShortTextAndAChildTheFirstErrorWithItsPlace) {
  // The declaration has no name, which makes the root compile fail.
  Write("scripts/engine/bad.c", "int = 1;\n");
  ScriptProject root("scripts/Engine.sproj");
  root.AddFile("scripts/engine");
  EXPECT_EQ(root.Compile(nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(QuillonScriptContext::Global(), context_) << "the global context stays";
  EXPECT_EQ(context_->RefCount(), 1) << "the failed compile released only its own reference";
  std::vector<std::string> boxes;
  for (const std::string& line : ScriptLines(kLogError))
    if (line.rfind("Can't compile", 0) == 0) boxes.push_back(line);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Can't compile \"Engine\" script module!"}));

  // The same project and context are used again with a corrected source, so the failure before
  // must have left both fit for another compile.
  Write("scripts/engine/bad.c", "int engineValue = 1;\n");
  ScriptModule* const engine = root.Compile(nullptr, nullptr, 1);
  ASSERT_EQ(engine, context_);

  Write("scripts/game/game.c", "int ok;\n\nint = 2;\nint = 3;\n");
  ScriptProject game("scripts/Game.sproj");
  game.AddFile("scripts/game");
  // Drops the lines of the root's failure, so the count of one message below concerns the child
  // alone.
  ClearLogs();
  EXPECT_EQ(game.Compile(engine, nullptr, 1), nullptr);
  boxes.clear();
  for (const std::string& line : ScriptLines(kLogError))
    if (line.rfind("Can't compile", 0) == 0) boxes.push_back(line);
  ASSERT_EQ(boxes.size(), 1u);
  // The comparison stops after the file and line, leaving the wording of the parse error itself
  // open.
  EXPECT_EQ(boxes[0].rfind("Can't compile \"Game\" script module!\n\nscripts/game/game.c(3): ", 0),
            0u)
      << boxes[0];
  // The one module left is the engine's own.
  EXPECT_EQ(context_->ModuleCount(), 1u) << "the failed module is gone";
  engine->ReleaseRef();
}

TEST_F(ScriptProjectTest, AnOverrideHandlerTakesTheErrorsAndTheCompileGivesUpAtOnce) {
  // Records line numbers and not texts, since what matters is that the error reached this handler.
  struct Collected final : CParseErrorHandler {
    std::vector<std::string> errors;
    void OnError(int kind, const char*, int line, const char*) override {
      if (kind == kError) errors.push_back(std::to_string(line));
    }
  } collected;
  Write("scripts/game/game.c", "int = 2;\n");
  ScriptProject game("Game");
  game.AddFile("scripts/game");
  EXPECT_EQ(game.Compile(context_, &collected, 1), nullptr);
  EXPECT_EQ(collected.errors, (std::vector<std::string>{"1"}));
  // Errors given to a caller's handler are not also shown as the project's own message, so no log
  // line may contain its text.
  for (const std::string& line : ScriptLines(kLogError))
    EXPECT_EQ(line.find("Can't compile"), std::string::npos) << line;
}

TEST_F(ScriptProjectTest, TheFirstErrorHandlerKeepsTheFirstErrorAndLogsEveryReport) {
  ScriptProject::FirstErrorHandler handler;
  // The warning comes first to show that it is logged but does not take the place of the first
  // error.
  handler.OnError(CParseErrorHandler::kWarning, "a.c", 1, "only a warning");
  handler.OnError(CParseErrorHandler::kError, "a.c", 2, "first");
  handler.OnError(CParseErrorHandler::kError, "b.c", 3, "second");
  EXPECT_EQ(handler.File(), "a.c");
  EXPECT_EQ(handler.Line(), 2);
  EXPECT_EQ(handler.Message(), "first");
  EXPECT_EQ(ScriptLines(kLogInformation),
            (std::vector<std::string>{"a.c(1): warning: only a warning", "a.c(2): error: first",
                                      "b.c(3): error: second"}));
  // Without the reset, "first" would still be held and the next error would not be kept.
  handler.Reset();
  EXPECT_FALSE(handler.HasError());
  handler.OnError(CParseErrorHandler::kError, "c.c", 4, "after the reset");
  EXPECT_EQ(handler.Message(), "after the reset");
}

// A project whose error box fixes the source and asks for another compile.
class RetryingProject final : public ScriptProject {
 public:
  RetryingProject(test::HostFixture* fixture, std::function<void()> fix)
      : ScriptProject("Retry"), fix_(std::move(fix)) {}
  // The answer 0 asks for another compile. Every failure gets that answer, so fix_ has to leave
  // sources that compile or the build would keep coming back here.
  int32_t OnCompileError(const FirstErrorHandler& handler) override {
    ++boxes;
    fix_();
    return 0;
  }
  // Counts attempts, failed ones included, as the hook runs before each compile.
  void OnBeforeCompile(ScriptModule&, ScriptContext&) override { ++compiles; }
  void OnAfterCompile(ScriptModule&, ScriptContext&, int32_t flag) override { afterFlag = flag; }
  int boxes = 0;
  int compiles = 0;
  // Starts at 0, so the 1 the test expects can come only from OnAfterCompile.
  int32_t afterFlag = 0;

 private:
  std::function<void()> fix_;
};

TEST_F(ScriptProjectTest, AnAnswerOfZeroCompilesAgainFromTheSources) {
  Write("scripts/retry/retry.c", "int = 2;\n");
  // The callback rewrites the file on disk, so the second compile succeeds only if it reads the
  // sources afresh.
  RetryingProject project(this, [this] { Write("scripts/retry/retry.c", "int fixed = 2;\n"); });
  project.AddFile("scripts/retry");
  ScriptModule* const module = project.Build(context_);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(project.boxes, 1);
  EXPECT_EQ(project.compiles, 2);
  EXPECT_EQ(project.afterFlag, 1);
  EXPECT_NE(GlobalOf(*module, "fixed"), nullptr);
  // The module is named after its source folder, while the project itself was created with the
  // path "Retry".
  EXPECT_STREQ(module->Name(), "scripts/retry");
  module->ReleaseRef();
}

TEST_F(ScriptProjectTest, AProjectTreeSurvivesAnXmlRoundTrip) {
  Folder("scripts");
  auto engine = manager_.CreateProject("scripts/Engine.sproj", "scripts/engine", "main", 0x200000);
  EXPECT_EQ(engine->EntryPoint(), "main");
  EXPECT_EQ(engine->MemorySize(), 0x200000u);
  // Ownership passes to the manager with the move, and from here on the raw pointer it returns is
  // used.
  ScriptProject* const root = manager_.AddProject(std::move(engine), nullptr);
  ScriptProject* const gameLib = manager_.AddProject(
      manager_.CreateProject("scripts/GameLib.sproj", "scripts/gamelib/lib.c", nullptr,
                             ScriptProject::kDefaultMemorySize),
      root);
  // The library now has two files, which makes it a project of files. The engine and the game each
  // name a single directory, and such a project writes no file entries.
  gameLib->AddFile("scripts/gamelib/more.c");
  manager_.AddProject(manager_.CreateProject("scripts/Game.sproj", "scripts/game", nullptr,
                                             ScriptProject::kDefaultMemorySize),
                      gameLib);
  EXPECT_EQ(gameLib->Parent(), root);
  EXPECT_EQ(manager_.FindProject("SCRIPTS/GAME.SPROJ"), gameLib->Children()[0].get())
      << "descendants compare without regard to case";
  EXPECT_EQ(manager_.FindProject("SCRIPTS/ENGINE.SPROJ"), nullptr)
      << "root projects compare exactly";

  TiXmlDocument tree;
  auto* const top = new TiXmlElement("projects");
  // LinkEndChild makes the document the owner of top, which is why nothing deletes it here.
  tree.LinkEndChild(top);
  // Writing the root takes its descendants along, so this one call stores all three projects.
  root->WriteProjectNode(*top);
  TiXmlPrinter printer;
  tree.Accept(&printer);

  // A second manager starts with an empty tree, so what it finds below can come only from the XML.
  ScriptProjectManager reader;
  TiXmlDocument readBack;
  readBack.Parse(printer.CStr());
  ScriptProject* const loaded =
      reader.LoadProjectNode(*readBack.RootElement()->FirstChildElement(), nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Path(), "scripts/Engine.sproj");
  EXPECT_TRUE(loaded->Files().empty()) << "a project of a directory keeps no file list";
  ASSERT_EQ(loaded->Children().size(), 1u);
  const ScriptProject& loadedLib = *loaded->Children()[0];
  EXPECT_EQ(loadedLib.Path(), "scripts/GameLib.sproj");
  EXPECT_EQ(FilePaths(loadedLib),
            (std::vector<std::string>{"scripts/gamelib/lib.c", "scripts/gamelib/more.c"}));
  // Entries read from XML belong to the read block, although lib.c and more.c were added by code
  // in the tree that was written.
  EXPECT_EQ(loadedLib.AddedFileCount(), 0u);
  ASSERT_EQ(loadedLib.Children().size(), 1u);
  EXPECT_EQ(loadedLib.Children()[0]->Path(), "scripts/Game.sproj");
  EXPECT_EQ(loadedLib.Children()[0]->Parent(), &loadedLib);

  // A node with no path cannot be identified as a project, so nothing is made of it.
  TiXmlElement pathless("project");
  EXPECT_EQ(reader.LoadProjectNode(pathless, nullptr), nullptr);
  EXPECT_EQ(reader.LoadProjectNode(*readBack.RootElement()->FirstChildElement(), nullptr), loaded)
      << "a project already in the tree is found, not made again";
  EXPECT_EQ(reader.Roots().size(), 1u);
}

TEST_F(ScriptProjectTest, TheManagerIsTheProcessManagerWhileItLives) {
  EXPECT_EQ(ScriptProjectManager::Current(), &manager_);
  {
    ScriptProjectManager inner;
    EXPECT_EQ(ScriptProjectManager::Current(), &inner);
  }
  // The inner manager replaced the fixture's as the current one, and its end clears the current
  // manager without bringing the outer one back.
  EXPECT_EQ(ScriptProjectManager::Current(), nullptr);
}

}  // namespace
}  // namespace zrn
