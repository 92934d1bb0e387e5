// The animation builder's text kinds: anim set templates and instances,
// event and sync tables and authored graphs, written in the grammar their
// loaders read, and descriptions refused when their files would not read
// back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animation/anim_core.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "tests/animation/animation_test_log.h"
#include "tests/animation/authored/authored_test_nodes.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"

namespace anim_builder {
namespace text_builder_test {

// For descriptions that need no other file, hence the empty base folder.
std::string Built(const std::string& json, std::string& error) {
  return BuildAnimation(json, "", error);
}

// The set template and the sync table are loaded by the real loaders; the instance and the event
// table are checked only for being built, the instance also for its parent count. A single error
// string serves the whole test, so a message is checked directly after the build that set it.
TEST(TextBuilderTest, TheSetAndTableKindsReadBackWithTheirLoaders) {
  std::string error;
  // The first group has no name and no columns, the second has both, so the two shapes a group can
  // take are written into one file.
  const std::string animSet = Built(R"({"format": "ast", "groups": [{"anims": ["idle", "walk"]},
      {"name": "arms", "columns": ["pistol", "rifle"], "anims": ["aim"]}]})", error);
  ASSERT_FALSE(animSet.empty()) << error;
  const std::string events = Built(R"({"format": "ae", "events": ["step", "land"]})", error);
  ASSERT_FALSE(events.empty()) << error;
  const std::string sync = Built(R"({"format": "asy", "lines": [{"name": "walk", "entries": [["left", 0], ["right", 0.5]]}]})", error);
  ASSERT_FALSE(sync.empty()) << error;
  const std::string instance = Built(R"({"format": "asi", "template": "anims/set.ast", "parents": ["anims/base.asi"],
      "animations": [["arms.rifle.aim", "anims/aim.anm"]]})", error);
  ASSERT_FALSE(instance.empty()) << error;
  EXPECT_NE(instance.find("#nparents 1"), std::string::npos) << instance;

  // Declared ahead of the template and the sync table, so it is destroyed after them.
  zrn::AnimCore core(nullptr, 0);
  zrn::IAnimSetTemplate readSet(zrn::IAnimAllocatorGlobal::Instance());
  ASSERT_TRUE(readSet.Load(animSet)) << animSet;
  // The expected value is 16908288: 1 in the bits from 24 up, 2 in bits 16 to 23 and 0 below. The
  // path names the second group, its second column and its first animation.
  EXPECT_EQ(readSet.FindSource("arms.rifle.aim"), (1 << 24) | (2 << 16));
  zrn::IAnimSyncTable readSync(zrn::IAnimAllocatorGlobal::Instance());
  ASSERT_TRUE(readSync.Load(sync)) << sync;
  // An exact comparison is fine because 0.5 has an exact binary form.
  EXPECT_EQ(readSync.Lines()[0].phases[1], 0.5f);

  // The names are the same kind as in the accepted set above; only their order, "walk" ahead of
  // "idle", makes the builder refuse them.
  EXPECT_TRUE(Built(R"({"format": "ast", "groups": [{"anims": ["walk", "idle"]}]})", error).empty())
      << "unsorted names do not read back";
  // The space would split the name in two when the file is read.
  EXPECT_TRUE(Built(R"({"format": "ae", "events": ["two words"]})", error).empty());
  EXPECT_NE(error.find("is not a word"), std::string::npos) << error;
}

TEST(TextBuilderTest, AGraphIsWrittenWithItsSubFilesAndReadBack) {
  // Has to come before the builds, since a graph can only use node types that are registered; the
  // last case shows the refusal for one that is not.
  zrn::authored_test::RegisterTestNodes();
  zrn::animation_test::LogLines log;
  // Joins the captured log lines for a failure message. The streamed part of an assertion runs
  // only when it fails, so the text is collected at that moment.
  const auto logged = [&] {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  };
  vorn::test::TempDir folder;
  std::string error;
  ASSERT_TRUE(BuildAnimation(R"({"format": "ast", "groups": [{"anims": ["idle"]}]})", "", error).size() > 0);
  // The graph names its template by this relative path, so the file has to be in place before the
  // graph is built.
  folder.Write("anims/set.ast", BuildAnimation(R"({"format": "ast", "groups": [{"anims": ["idle"]}]})", "", error));
  // The raw string passes its backslashes on to JSON, so the node's field text is "speed * 0.5"
  // with the quotes included. The graph has one sub-file, listed under "files", beside the main
  // file that holds the controls.
  const std::string description = R"({"format": "agr", "template": "anims/set.ast",
      "controls": {"commands": [["Jump", 3]], "vars": ["speed float 0 0 10 \"\""], "expressions": [["Fast", "speed > 2"]]},
      "files": [{"path": "graphs/a.agr", "sheets": [{"name": "Main", "nodes": [
        {"type": "TestNode", "name": "Idle", "fields": "\"speed * 0.5\"", "editorPos": [10, 20]}]}]}]})";
  folder.Write("graph.json", description);
  ASSERT_TRUE(BuildAnimationFile((folder.Path() / "graph.json").string(), (folder.Path() / "main.agr").string(), error))
      << error << logged();
  // The sub-file lands at its own relative path under the folder of the main output.
  const std::string sub = vorn::test::TempDir::Read(folder.Path() / "graphs/a.agr");
  EXPECT_NE(sub.find("$Node TestNode {"), std::string::npos) << sub;
  // The whole numbers 10 and 20 of the description are written as decimals.
  EXPECT_NE(sub.find("#EditorPos 10.0 20.0"), std::string::npos) << sub;
  EXPECT_NE(vorn::test::TempDir::Read(folder.Path() / "main.agr").find("#Expr Fast \"speed > 2\""), std::string::npos);
  // The folder used to read the result back must not be left beside the output.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / ".readback"));

  // This graph declares no variables, so "ghost" is unknown. The node type is valid, and the
  // refusal comes only from comparing the file read back with the description.
  folder.Write("bad.json", R"({"format": "agr", "template": "anims/set.ast", "files": [{"path": "a.agr",
      "sheets": [{"name": "Main", "nodes": [{"type": "TestNode", "name": "Idle", "fields": "\"ghost * 2\""}]}]}]})");
  EXPECT_FALSE(BuildAnimationFile((folder.Path() / "bad.json").string(), (folder.Path() / "bad.agr").string(), error));
  EXPECT_NE(error.find("read back differently"), std::string::npos) << error;
  // Here the node type itself is unknown, which is reported by name and not as a difference found
  // on reading back.
  folder.Write("unknown.json", R"({"format": "agr", "template": "anims/set.ast", "files": [{"path": "a.agr",
      "sheets": [{"name": "Main", "nodes": [{"type": "Blend", "name": "Idle"}]}]}]})");
  EXPECT_FALSE(BuildAnimationFile((folder.Path() / "unknown.json").string(), (folder.Path() / "u.agr").string(), error));
  EXPECT_NE(error.find("no node type Blend"), std::string::npos) << error;
}

}  // namespace text_builder_test
}  // namespace anim_builder
