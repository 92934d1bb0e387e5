// Actions in the save archive: the entries each class writes (none for a
// default value), the class an archive's "type" makes, and every class
// loaded back equal.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "tests/support/recording_frame_functions.h"

namespace action_archive_test {
namespace {

// Reaches the class that a save has written its entries into. The result is a reference, not a
// copy, so each test keeps its archive in scope for as long as it looks at the entries or loads
// from them.
ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

// The action the saved class makes, loaded in both passes.
Ref<Action> LoadBack(ParamClass& root) {
  // One load archive serves both passes and the creation of the action. Only its pass number
  // changes between the calls.
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  // The pass is set before the action is created, because creation already reads the "type" entry
  // through this archive.
  load.SetPass(1);
  Ref<Action> action = CreateActionFromArchive(load);
  // An unknown type and a failed first pass both come back as a null Ref, so callers need just one
  // null test. The null check has to stand first, as Serialize is called on the new action.
  if (action == nullptr || action->Serialize(load) != LSOK) return Ref<Action>();
  load.SetPass(2);
  if (action->Serialize(load) != LSOK) return Ref<Action>();
  return action;
}

struct EntriesCase {
  const char* what;
  Ref<Action> action;
  std::vector<const char*> present;
  std::vector<const char*> absent;
};

TEST(ActionArchive, AClassSavesItsEntriesButNoDefaultValue) {
  // The constructor takes no flags, so both are set afterwards. They differ from their false
  // defaults, which is why the first flagged case expects an entry for each.
  Ref<Action> processed(new ActionBasic(9, nullptr));
  processed->processed = true;
  processed->fromGUI = true;
  // A default is a matter of the class, not of zero. A ladder's pos of 0 is written because its
  // default is -1, while type 0 is itself a default and leaves no "type" entry. A script saves its
  // type, but neither its text nor its id.
  const EntriesCase kCases[] = {
      {"None", CreateAction(0), {}, {"type", "target", "fromGUI", "processed"}},
      {"a flagged basic action", processed, {"type", "fromGUI", "processed"}, {"index"}},
      {"an index of -1", Ref<Action>(new ActionIndex(3, nullptr, -1)), {"type"}, {"index"}},
      {"an index", Ref<Action>(new ActionIndex(3, nullptr, 2)), {"type", "index"}, {}},
      {"a ladder end", Ref<Action>(new ActionLadderPos(45, nullptr, 1, 0)), {"index", "pos"}, {}},
      {"a ladder's default end", Ref<Action>(new ActionLadderPos(45, nullptr, 1, -1)), {"index"}, {"pos"}},
      {"a surface", Ref<Action>(new ActionSurface(nullptr, "grass", 0, Vector3(1, 2, 3))),
       {"surface", "index", "pos"}, {}},
      {"a bare surface", CreateAction(98), {"type"}, {"surface", "index", "pos"}},
      {"a script", Ref<Action>(new ActionScript(nullptr, "Knock", 3, {1, 2})), {"type"}, {"text", "id"}},
  };
  for (const EntriesCase& c : kCases) {
    // Each case saves into an archive of its own. With a shared one, an "index" left by an earlier
    // case would break a later check that it is absent.
    ParamArchiveSave archive(1);
    ASSERT_EQ(c.action->Serialize(archive), LSOK) << c.what;
    ParamClass& root = SavedRoot(archive);
    for (const char* name : c.present) EXPECT_TRUE(root.FindEntry(name)) << c.what << ": " << name;
    for (const char* name : c.absent) EXPECT_FALSE(root.FindEntry(name)) << c.what << ": " << name;
  }
}

TEST(ActionArchive, EveryClassLoadsBackEqual) {
  // Type 0 saves no "type" entry, so its round trip also shows that a missing type loads as type
  // 0. The script loses its text and id in the archive and still compares equal, because script
  // equality does not look at them.
  Ref<Action> kinds[] = {CreateAction(0),
                         Ref<Action>(new ActionBasic(37, nullptr)),
                         Ref<Action>(new ActionIndex(3, nullptr, -1)),
                         Ref<Action>(new ActionIndex(101, nullptr, 4)),
                         Ref<Action>(new ActionHouseDoor(64, nullptr, 2)),
                         Ref<Action>(new ActionLadder(49, nullptr, 1)),
                         Ref<Action>(new ActionLadderPos(47, nullptr, 1, 1)),
                         Ref<Action>(new ActionSurface(nullptr, "grass", 2, Vector3(4, 5, 6))),
                         Ref<Action>(new ActionScript(nullptr, "Knock", 3)),
                         Ref<Action>(new ActionCrafting(nullptr, "CraftTorch", nullptr))};
  for (const Ref<Action>& action : kinds) {
    // True is not the default, so finding it on the loaded action proves that the flag went
    // through the archive.
    action->fromGUI = true;
    ParamArchiveSave archive(1);
    ASSERT_EQ(action->Serialize(archive), LSOK) << action->Type();
    const Ref<Action> back = LoadBack(SavedRoot(archive));
    ASSERT_NE(back.Get(), nullptr) << action->Type();
    // typeid of the dereferenced Ref gives the dynamic class. The saved number alone must lead
    // back to it, as 47 does to ActionLadderPos.
    EXPECT_EQ(typeid(*back), typeid(*action)) << action->Type();
    EXPECT_TRUE(back->IsEqual(action.Get())) << action->Type();
    EXPECT_TRUE(back->fromGUI);
    EXPECT_FALSE(back->processed);
  }
  // Surface equality ignores the position, so the loop above would pass even if the position were
  // lost. It is therefore compared here by itself.
  ParamArchiveSave archive(1);
  ASSERT_EQ(ActionSurface(nullptr, "mud", 0, Vector3(4, 5, 6)).Serialize(archive), LSOK);
  const Ref<Action> surface = LoadBack(SavedRoot(archive));
  EXPECT_EQ(static_cast<const ActionSurface&>(*surface).Position(), Vector3(4, 5, 6));
}

TEST(ActionArchive, ATypeNameNoTypeHasLoadsNothing) {
  const std::string text = "version=1;\ntype=\"NoSuchAction\";\n";
  ParamFile file;
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_EQ(file.ParseStream(in), LSOK);
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&file, &file)));
  load.SetPass(1);
  EXPECT_EQ(CreateActionFromArchive(load).Get(), nullptr);

  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  ParamArchiveSave archive(1);
  // The report counts 141 types, so 500 lies outside them. The save still returns LSOK and writes
  // the word ERROR in place of a type name.
  int32_t undefined = 500;
  ASSERT_EQ(SerializeUIActionType(archive, "type", undefined, 1, 0), LSOK);
  EXPECT_STREQ(SavedRoot(archive).FindEntry("type")->GetValueRaw().CStr(), "ERROR");
  const auto lines = log.Texts(vorn::test::Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  // rfind with start 0 can match only at the beginning, so this is a prefix test. Whatever follows
  // "context" is left open.
  EXPECT_EQ(lines[0].rfind("Saving undefined enum value 500 / 141, context", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace action_archive_test
