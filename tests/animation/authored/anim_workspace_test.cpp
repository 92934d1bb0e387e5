// Workspaces: the resources a workspace file names are bound and held,
// the instance count and the kind of each resource are checked, preview
// models are listed once whatever their case, and Clear lets the bound
// resources go while the preview list stays.

#include "animation/authored/anim_workspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/authored/anim_authored_loaders.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/animation/animation_test_log.h"
#include "tests/animation/authored/authored_test_nodes.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace anim_workspace_test {

// Loads small .aw workspaces through the real file system and resource manager and checks what
// they bind. The fixture turns JSON descriptions into resource files with the animation builder,
// mounts their folder, and only then makes the manager that serves them. Tests add their own
// workspace file with Build and fetch it with Get, which also fetches the expected resources for
// comparison by address. Two tests go round the manager's lookup: one hands text straight to Load,
// the other asks a loader for an empty resource.
class AnimWorkspaceTest : public ::testing::Test {
 protected:
  // Runs in two stages. The first core serves only the building of the files and is dropped before
  // the manager exists; the tests run on the second, made once the file system is set and the
  // manager is current.
  AnimWorkspaceTest() {
    core_ = std::make_unique<AnimCore>(nullptr, 0);
    authored_test::RegisterTestNodes();
    Build("w/set.ast", R"({"format": "ast", "groups": [{"anims": ["idle"]}]})");
    Build("w/other.ast", R"({"format": "ast", "groups": [{"anims": ["run"]}]})");
    Build("w/a.asi", R"({"format": "asi", "template": "w/set.ast", "animations": []})");
    Build("w/b.asi", R"({"format": "asi", "template": "w/set.ast", "animations": []})");
    Build("w/events.ae", R"({"format": "ae", "events": ["step"]})");
    Build("w/sync.asy", R"({"format": "asy", "lines": [{"name": "walk", "entries": [["step", 0]]}]})");
    // Written outside the data folder, so the mounted file system sees only the built g.agr and
    // its sheet, not this description.
    folder_.Write("graph.json", R"({"format": "agr", "template": "w/set.ast",
        "controls": {"vars": ["speed float 0 0 10 \"\""]}, "files": [{"path": "w/sheet.agr",
        "sheets": [{"name": "Main", "nodes": [{"type": "TestNode", "name": "Idle", "fields": "\"speed * 0.5\""}]}]}]})");
    // Its sub-files are named from the data folder's root, as is it.
    std::string error;
    EXPECT_TRUE(anim_builder::BuildAnimationFile((folder_.Path() / "graph.json").string(),
                                                 (folder_.Path() / "data/g.agr").string(), error))
        << error;
    EXPECT_TRUE(fileSystem_.AddPath((folder_.Path() / "data").c_str(), 0, "data", 10, 0));
    SetFileSystem(&fileSystem_);
    core_.reset();
    manager_ = std::make_unique<IResourceManager>();
    manager_->MakeCurrent();
    core_ = std::make_unique<AnimCore>(nullptr, 0);
  }
  // The held references go back while the manager still stands, then the manager and the core go.
  // The global file system pointer is cleared here because fileSystem_ is destroyed as a member
  // right after this body.
  ~AnimWorkspaceTest() override {
    for (ResourceObject* object : held_) object->Release();
    manager_.reset();
    core_.reset();
    SetFileSystem(nullptr);
  }

  // A file of the data folder written by the animation builder.
  void Build(const std::string& path, const std::string& description) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(description, "", error);
    // Being an EXPECT, this does not stop the build: the file is written even when empty, and the
    // test goes on with the failure recorded.
    EXPECT_FALSE(bytes.empty()) << path << ": " << error;
    folder_.Write("data/" + path, bytes);
  }
  // The resource of the name, held until the test ends; null when it does
  // not load as the kind.
  template <typename Kind>
  Kind* Get(const std::string& name) {
    ResourceObject* const object = manager_->GetObject(std::string_view(name), 0);
    if (object == nullptr) return nullptr;
    // Recorded before the kind check, so that an object of the wrong kind is released at the end
    // too. Fetching one name twice records it twice, one Release for each GetObject.
    held_.push_back(object);
    return object->IsKindOf(&Kind::kTypeInfo) ? static_cast<Kind*>(object) : nullptr;
  }

  // Declared first and therefore destroyed last, after the file system and whatever else may still
  // log.
  animation_test::LogLines log_;
  vorn::test::TempDir folder_;
  IFileSystemPosix fileSystem_{false};
  std::unique_ptr<IResourceManager> manager_;
  std::unique_ptr<AnimCore> core_;
  std::vector<ResourceObject*> held_;
};

TEST_F(AnimWorkspaceTest, AWorkspaceBindsWhatItNamesAndClearLetsItGoButKeepsThePreviewModels) {
  Build("w/full.aw", R"({"format": "aw", "template": "w/set.ast", "instances": ["w/a.asi", "w/b.asi"],
      "graph": "g.agr", "previewModels": ["models\\man.p3d", "models\\woman.p3d"],
      "eventTable": "w/events.ae", "syncTable": "w/sync.asy"})");
  AnimWorkspace* const workspace = Get<AnimWorkspace>("w/full.aw");
  ASSERT_NE(workspace, nullptr);
  // The server's core (creation flag 0) makes the plain workspace.
  EXPECT_STREQ(workspace->GetClassName(), "AnimWorkspace");
  // Compares addresses: it holds only if the manager gives the workspace and the test the same
  // object for one name, not two equal copies.
  EXPECT_EQ(workspace->Template(), Get<IAnimSetTemplate>("w/set.ast"));
  ASSERT_EQ(workspace->Instances().size(), 2u);
  EXPECT_EQ(workspace->Instances()[0].Get(), Get<IAnimSetInstance>("w/a.asi"));
  EXPECT_EQ(workspace->Instances()[1].Get(), Get<IAnimSetInstance>("w/b.asi"));
  IAnimGraph* const graph = Get<IAnimGraph>("g.agr");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(workspace->Graph(), graph);
  IAnimSyncTable* const sync = Get<IAnimSyncTable>("w/sync.asy");
  EXPECT_EQ(workspace->EventTable(), Get<IAnimEventTable>("w/events.ae"));
  EXPECT_EQ(workspace->SyncTable(), sync);
  EXPECT_EQ(workspace->PreviewModels(), (std::vector<std::string>{"models\\man.p3d", "models\\woman.p3d"}));

  workspace->Clear();
  EXPECT_EQ(workspace->Template(), nullptr);
  EXPECT_TRUE(workspace->Instances().empty());
  EXPECT_EQ(workspace->Graph(), nullptr);
  EXPECT_EQ(workspace->EventTable(), nullptr);
  EXPECT_EQ(workspace->SyncTable(), nullptr);
  // What it let go may be discarded once nobody else holds it.
  EXPECT_TRUE(graph->Discard());
  EXPECT_TRUE(sync->Discard());
  EXPECT_EQ(workspace->PreviewModels().size(), 2u);
}

// Each case is built, loaded through the manager and judged by whether Get returns a workspace. A
// count that differs from the listed instances in either direction, a resource of the wrong kind
// or a missing one must fail the whole workspace, while an unknown key must not.
TEST_F(AnimWorkspaceTest, TheDeclaredInstanceCountAndTheKindOfEachResourceDecideTheLoad) {
  struct Case {
    const char* name;
    std::string description;
    bool loads;
  };
  const std::string two = R"("instances": ["w/a.asi", "w/b.asi"])";
  // Without "declaredInstances" the builder's own count stands, as in the first case, where two
  // are listed and the load succeeds. The key overrides it: 3 over two listed, or 0 over one,
  // gives a mismatch.
  const Case cases[] = {
      {"two instances declared as two", R"({"format": "aw", )" + two + "}", true},
      {"two instances declared as three", R"({"format": "aw", "declaredInstances": 3, )" + two + "}", false},
      {"one instance declared as none", R"({"format": "aw", "declaredInstances": 0, "instances": ["w/a.asi"]})", false},
      {"an unknown key is skipped", R"({"format": "aw", "otherKeys": [["cameraDistance", "3"]], )" + two + "}", true},
      {"a sync table naming an event table", R"({"format": "aw", "syncTable": "w/events.ae"})", false},
      {"an event table naming a sync table", R"({"format": "aw", "eventTable": "w/sync.asy"})", false},
      {"a template naming an instance", R"({"format": "aw", "template": "w/a.asi"})", false},
      {"an instance naming a template", R"({"format": "aw", "instances": ["w/set.ast"]})", false},
      {"a graph naming a template", R"({"format": "aw", "graph": "w/set.ast"})", false},
      {"a template that is not there", R"({"format": "aw", "template": "w/missing.ast"})", false},
      {"a count no file could match", R"({"format": "aw", "declaredInstances": 2000000000})", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A name for each case, w/case0.aw to w/case10.aw, keeps a resource already loaded for one
    // case from answering for the next.
    const std::string name = "w/case" + std::to_string(index++) + ".aw";
    Build(name, c.description);
    EXPECT_EQ(Get<AnimWorkspace>(name) != nullptr, c.loads);
  }
}

TEST_F(AnimWorkspaceTest, LinesOutsideTheGrammarFailTheLoad) {
  // In order: two values where a template takes one, a preview model without a value, a line
  // without the key mark, a nested block, a negative count, a count that is no number, a value on
  // the block's own line, another block's name, and a block that is never closed.
  const char* const texts[] = {
      "$animWorkspace {\n #animSetTemplate \"w/set.ast\" \"w/other.ast\"\n}\n",
      "$animWorkspace {\n #previewModel\n}\n",
      "$animWorkspace {\n loose\n}\n",
      "$animWorkspace {\n $nested {\n }\n}\n",
      "$animWorkspace {\n #NanimSetInstances -1\n}\n",
      "$animWorkspace {\n #NanimSetInstances two\n}\n",
      "$animWorkspace 1 {\n}\n",
      "$animSetTemplate {\n}\n",
      "$animWorkspace {\n #previewModel \"a\"\n",
  };
  for (const char* text : texts) {
    // A new workspace for each text, so nothing bound by an earlier one can influence the result.
    AnimWorkspace workspace(IAnimAllocatorGlobal::Instance());
    EXPECT_FALSE(workspace.Load(text)) << text;
  }
  AnimWorkspace workspace(IAnimAllocatorGlobal::Instance());
  EXPECT_TRUE(workspace.Load("$AnimWorkspace {\n #ANIMSETTEMPLATE \"w/set.ast\"\n}\n")) << "keys are caseless";
  // Load was given only text, so the template can only have come from the manager the fixture made
  // current.
  EXPECT_NE(workspace.Template(), nullptr);
}

TEST_F(AnimWorkspaceTest, APreviewModelIsListedOnceWhateverItsCaseAndALaterResourceReplacesAnEarlierOne) {
  // The second template line comes in through "otherKeys", giving the file two lines with the same
  // key. The builder puts it after the one from "template", which is why w/other.ast is expected
  // to win.
  Build("w/twice.aw", R"({"format": "aw", "template": "w/set.ast", "previewModels": ["Models\\Man.p3d", "models\\MAN.P3D"],
      "otherKeys": [["animSetTemplate", "w/other.ast"]]})");
  AnimWorkspace* const workspace = Get<AnimWorkspace>("w/twice.aw");
  ASSERT_NE(workspace, nullptr);
  // The first spelling is the one kept; the second is dropped, not merged into it.
  EXPECT_EQ(workspace->PreviewModels(), (std::vector<std::string>{"Models\\Man.p3d"}));
  EXPECT_EQ(workspace->Template(), Get<IAnimSetTemplate>("w/other.ast"));
  workspace->AddPreviewModel("models\\woman.p3d");
  workspace->AddPreviewModel("MODELS\\WOMAN.P3D");
  // Man from the file and woman from the first call; the second call differs only in case and adds
  // nothing.
  EXPECT_EQ(workspace->PreviewModels().size(), 2u);
}

TEST_F(AnimWorkspaceTest, TheToolsCoreMakesTheEditorsWorkspace) {
  // The last argument picks the class: 0 gives the plain AnimWorkspace, anything else the editor's
  // IAnimWorkspace. The editor's class must still count as an AnimWorkspace, since code such as
  // Get asks for that kind.
  for (const int32_t flag : {0, 1}) {
    const CountedRef<ResourceLoader> loader = MakeAuthoredAnimLoader(1, IAnimAllocatorGlobal::Instance(), flag);
    ASSERT_NE(loader.Get(), nullptr);
    ResourceObject* const made = loader->CreateResource();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(&AnimWorkspace::kTypeInfo));
    EXPECT_EQ(made->IsKindOf(&IAnimWorkspace::kTypeInfo), flag != 0);
    // CreateResource hands its reference to the caller, and this object never enters held_, so the
    // test releases it itself.
    made->Release();
  }
}

}  // namespace anim_workspace_test
}  // namespace zrn
