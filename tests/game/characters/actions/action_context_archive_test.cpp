// Action contexts recreated by their saved "type", their keyed form (keys,
// defaults, minimum versions) and what cannot be saved or loaded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/param_class.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/moves/move_info_man_common.h"
#include "modelanim/moves/move_queue.h"
#include "exprscript/game_state.h"
#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace action_context_archive_test {
namespace {

using vorn::test::Slot;

// Each call wraps the same tree in a new archive whose pass is set before anything is read. The
// root is handed over by address and stays the caller's, so keep it alive as long as the archive
// is in use.
std::unique_ptr<ParamArchiveLoadEntry> LoadArchive(ParamClass& root, int32_t pass) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(pass);
  return load;
}

// The cast is unchecked: it holds only for archives whose current class is a ParamClassEntry, as
// in the saves made here. The result refers into the archive's own tree and is valid no longer
// than the archive.
ParamClass& SavedClass(const ParamArchive& archive) {
  return *static_cast<const ParamClassEntry*>(archive.GetCurrentClass())->GetEntry()->GetClassInterface();
}

// A file "version = N; class context { body };" parsed for loading.
class ContextFile {
 public:
  // The body is pasted in as it stands, so each key in it needs its own semicolon. "function =
  // 16;" becomes "version = 1; class context { function = 16; };".
  ContextFile(const std::string& body, int32_t version = 1) {
    moves_test::ParseInto(file_, "version = " + std::to_string(version) + "; class context { " + body + " };");
  }
  // Create, then both passes of Serialize, as a move request reads it.
  Ref<ActionContextBase> Load(LSError* error = nullptr) {
    // Declared outside the loop because both passes must fill the same object.
    Ref<ActionContextBase> context;
    LSError result = LSOK;
    for (int32_t pass : {1, 2}) {
      const auto archive = LoadArchive(file_, pass);
      ParamArchiveMember member(*archive, "context");
      // A file without a readable "context" class ends here with a null context and LSOK, so the
      // error alone does not tell that something was loaded.
      if (!member.IsOpen()) break;
      // Creating again in pass 2 would throw away what pass 1 had read.
      if (pass == 1) context = CreateActionContextByType(member.Child());
      // An unknown type also leaves the result at LSOK; callers have to look at the returned
      // context. Stopping here means the type is looked up once, not once per pass.
      if (!context) break;
      result = context->Serialize(member.Child());
      // The context is still returned after a failed Serialize, possibly half filled, which is why
      // tests of failures ask for the error.
      if (result != LSOK) break;
    }
    if (error != nullptr) *error = result;
    return context;
  }

 private:
  ParamFile file_;
};

// Saves the context into "context" of a version-1 archive.
struct SavedContext {
  // The member is local to the constructor body, so "context" is closed again before Keys or Names
  // can look at it. The result's default initializer runs before the body and does not overwrite
  // what Serialize returned.
  explicit SavedContext(ActionContextBase& context) : save(1) {
    ParamArchiveMember member(save, "context");
    result = context.Serialize(member.Child());
  }
  // FindEntry is dereferenced without a check, so this needs a save in which the class "context"
  // was really written.
  ParamClass& Keys() { return *SavedClass(save).FindEntry("context")->GetClassInterface(); }
  // The names come in stored order, so comparing the list checks the order of the keys as well as
  // which ones were written.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    ParamClass& keys = Keys();
    for (int i = 0; i < keys.GetEntryCount(); ++i) names.emplace_back(keys.GetEntryByIndex(i)->GetName().CStr());
    return names;
  }
  ParamArchiveSave save;
  LSError result = LSOK;
};

TEST(ActionContextFactory, TypeNamesAreMatchedWithoutCaseAndAMissingTypeIsDefault) {
  struct Case {
    const char* body;
    // A plain function pointer, so that one table can hold a check for a different class in each
    // row.
    bool (*is)(ActionContextBase*);
  };
  // The argument is a typed null pointer used for its type alone and never dereferenced. The inner
  // lambda captures nothing, which lets the unary plus turn it into a function pointer. Since
  // dynamic_cast also accepts derived classes, the check means "is a", not "is exactly".
  const auto isA = [](auto* sample) {
    return +[](ActionContextBase* context) {
      return dynamic_cast<std::remove_pointer_t<decltype(sample)>*>(context) != nullptr;
    };
  };
  // The spellings mix upper and lower case on purpose, and the last row has no "type" at all,
  // which has to give the default context.
  const Case cases[] = {
      {R"(type = "Reload";)", isA(static_cast<ActionContextReload*>(nullptr))},
      {R"(type = "DEFAULT";)", isA(static_cast<ActionContextDefault*>(nullptr))},
      {R"(type = "lockunlockdoor"; door = 1;)", isA(static_cast<ActionContextLockUnlockDoor*>(nullptr))},
      {R"(type = "actionHandler"; class handler { type = "CODE"; value = ""; };)",
       isA(static_cast<PlayActionHandlerContext*>(nullptr))},
      {R"(type = "TakeInHands";)", isA(static_cast<ActionContextTakeInHands*>(nullptr))},
      {R"(type = "closedoor";)", isA(static_cast<ActionContextCloseDoor*>(nullptr))},
      {R"(function = 16;)", isA(static_cast<ActionContextDefault*>(nullptr))},
  };
  for (const Case& c : cases) {
    ContextFile file(c.body);
    const Ref<ActionContextBase> context = file.Load();
    ASSERT_TRUE(context) << c.body;
    EXPECT_TRUE(c.is(context.Get())) << c.body;
  }
}

TEST(ActionContextFactory, NamesOutsideTheTableAreReportedAndLoadAsNoContext) {
  const vorn::test::ReportLogOpen reportLog;
  for (const char* type : {"CloseRange", "ThrowItem", "ForceUnarmed", "drink"}) {
    // A new recorder for each name keeps the lines apart. Load stops after pass 1 when no context
    // was made, so exactly one line is expected although a load has two passes.
    vorn::test::RecordingFrameFunctions log;
    ContextFile file(std::string("type = \"") + type + "\"; function = 10;");
    EXPECT_FALSE(file.Load()) << type;
    EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{std::string("Unknown action context type: ") + type});
  }
}

TEST(ActionContextArchive, AReloadSavesOnlyItsTypeFunctionAndTheKeysOffTheirDefaults) {
  // Only the function is changed, so "time", "chamber", "limit", "started" and the empty weapon
  // mode all stay at their defaults and must be left out.
  ActionContextReload plain;
  plain.function = 2;
  SavedContext saved(plain);
  ASSERT_EQ(saved.result, LSOK);
  EXPECT_EQ(saved.Names(), (std::vector<std::string>{"type", "function"}));
  EXPECT_STREQ(saved.Keys().FindEntry("type")->GetValueString().CStr(), "Reload");
  EXPECT_EQ(saved.Keys().FindEntry("function")->GetInt(), 2);

  // The three values after the link are the time, the chamber flag and the limit. With 1.5, true
  // and 3 each is off its default, so each gets a key.
  ActionContextReload changed(nullptr, 1.5f, true, 3);
  changed.function = 2;
  changed.started = true;
  changed.finished = true;  // never saved
  SavedContext second(changed);
  // "started" comes before "time" because the order is that of Serialize, not that in which the
  // test set the members. "finished" is missing although it is true.
  EXPECT_EQ(second.Names(), (std::vector<std::string>{"type", "function", "started", "time", "chamber", "limit"}));
}

// Saved games keep the weapon mode as the member class "weapon" with
// "weapon" (the link), "muzzle" and "mode"; a link to nothing loads null.
TEST(ActionContextArchive, AnOldRecordsWeaponModeLoadsAndSavesUnderTheSameKeys) {
  // The outer "weapon" is the mode and the inner one the link, under the same name one level down.
  // Renaming either would make existing records unreadable.
  ContextFile old(R"(type = "Reload"; function = 2;
                     class weapon { class weapon { oid = 987654; }; muzzle = 1; mode = 2; };)");
  const Ref<ActionContextBase> loaded = old.Load();
  auto* const reload = dynamic_cast<ActionContextReload*>(loaded.Get());
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->weapon.muzzle, 1);
  EXPECT_EQ(reload->weapon.mode, 2);
  EXPECT_EQ(reload->weapon.GetWeapon(), nullptr) << "the id names no object";
  EXPECT_FALSE(reload->weapon.IsValid());

  SavedContext saved(*reload);
  ASSERT_EQ(saved.result, LSOK);
  // The link is null, yet "weapon" is written because muzzle 1 and mode 2 must not be lost. A mode
  // that is wholly empty gets no key.
  EXPECT_EQ(saved.Names(), (std::vector<std::string>{"type", "function", "weapon"}));
  ParamClass& weapon = *saved.Keys().FindEntry("weapon")->GetClassInterface();
  EXPECT_EQ(weapon.FindEntry("muzzle")->GetInt(), 1);
  EXPECT_EQ(weapon.FindEntry("mode")->GetInt(), 2);

  // A bow context without "weapon" loads the empty mode.
  ContextFile bare(R"(type = "drawbow"; function = 7; moveid = 3;)");
  const Ref<ActionContextBase> bow = bare.Load();
  auto* const drawBow = dynamic_cast<ActionContextDrawBow*>(bow.Get());
  ASSERT_NE(drawBow, nullptr);
  EXPECT_TRUE(drawBow->weapon.IsDefault());
}

TEST(ActionContextArchive, EachCreatableClassLoadsBackWhatItSaved) {
  ActionContextDefault visual;
  visual.function = 16;
  visual.param = 4;
  // A negative value shows that the sign survives the round trip.
  visual.param2 = -2;
  visual.param3 = "blood";
  ActionContextCloseDoor door;
  door.function = 17;
  door.doorIndex = 3;
  ActionContextDrawBow bow;
  bow.function = 7;
  bow.moveId = 12;
  bow.started = true;
  ActionContextReload reload(nullptr, 2.0f, true, 5);
  reload.function = 2;
  ActionContextLockUnlockDoor lock;
  lock.function = 19;
  lock.door = 2;
  ActionContextAllowGetOut getOut;
  getOut.function = 18;

  // The lambda returns a value, so it can use EXPECT but not ASSERT, which needs a void function.
  // A failed creation comes back as null instead, and the caller's ASSERT_NE on the cast stops the
  // test.
  const auto reloaded = [](ActionContextBase& context) {
    // Lives to the end of the lambda because the archives of both passes read from its tree.
    SavedContext saved(context);
    EXPECT_EQ(saved.result, LSOK);
    Ref<ActionContextBase> back;
    for (int32_t pass : {1, 2}) {
      const auto archive = LoadArchive(SavedClass(saved.save), pass);
      ParamArchiveMember member(*archive, "context");
      if (pass == 1) back = CreateActionContextByType(member.Child());
      if (!back) return back;
      EXPECT_EQ(back->Serialize(member.Child()), LSOK);
    }
    return back;
  };
  // The named reference keeps the object alive while the raw pointer from the cast is used; the
  // same holds for each pair below.
  const auto v = reloaded(visual);
  const auto* const visualBack = dynamic_cast<ActionContextDefault*>(v.Get());
  ASSERT_NE(visualBack, nullptr);
  EXPECT_EQ(visualBack->function, 16);
  EXPECT_EQ(visualBack->param, 4);
  EXPECT_EQ(visualBack->param2, -2);
  EXPECT_STREQ(visualBack->param3.CStr(), "blood");

  const auto d = reloaded(door);
  const auto* const doorBack = dynamic_cast<ActionContextCloseDoor*>(d.Get());
  ASSERT_NE(doorBack, nullptr);
  EXPECT_EQ(doorBack->doorIndex, 3);
  EXPECT_EQ(doorBack->function, 17);

  const auto b = reloaded(bow);
  const auto* const bowBack = dynamic_cast<ActionContextDrawBow*>(b.Get());
  ASSERT_NE(bowBack, nullptr);
  EXPECT_EQ(bowBack->moveId, 12);
  EXPECT_TRUE(bowBack->started);
  EXPECT_TRUE(bowBack->weapon.IsDefault());

  const auto r = reloaded(reload);
  const auto* const reloadBack = dynamic_cast<ActionContextReload*>(r.Get());
  ASSERT_NE(reloadBack, nullptr);
  EXPECT_FLOAT_EQ(reloadBack->time, 2.0f);
  EXPECT_TRUE(reloadBack->chamber);
  EXPECT_EQ(reloadBack->limit, 5);
  // Here the flag was false from the start; the reload test above covers a true one that is
  // dropped.
  EXPECT_FALSE(reloadBack->finished);

  const auto l = reloaded(lock);
  const auto* const lockBack = dynamic_cast<ActionContextLockUnlockDoor*>(l.Get());
  ASSERT_NE(lockBack, nullptr);
  EXPECT_EQ(lockBack->door, 2);
  EXPECT_EQ(lockBack->function, 19);
  EXPECT_EQ(lockBack->man.Get(), nullptr) << "no link saved, none loaded";

  const auto g = reloaded(getOut);
  ASSERT_NE(dynamic_cast<ActionContextAllowGetOut*>(g.Get()), nullptr) << "\"AllowGetOut\" is in the table";
  EXPECT_EQ(g->function, 18);
}

TEST(ActionContextArchive, AUserActionLoadsAsAnAnimationWithItsFunctionAndEventStates) {
  // Of these arguments only the 12 is expected back, as the function. The move entry with 7
  // belongs to the user action and is lost.
  ActionContextUIAction action(nullptr, 12, 5, nullptr, ActionMapEntry{7, 0});
  SavedContext saved(action);
  ASSERT_EQ(saved.result, LSOK);
  Ref<ActionContextBase> back;
  for (int32_t pass : {1, 2}) {
    const auto archive = LoadArchive(SavedClass(saved.save), pass);
    ParamArchiveMember member(*archive, "context");
    if (pass == 1) back = CreateActionContextByType(member.Child());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Serialize(member.Child()), LSOK);
  }
  auto* const animation = dynamic_cast<ActionContextAnimation*>(back.Get());
  ASSERT_NE(animation, nullptr);
  // The saved type names the animation context, so code that runs after a load cannot count on
  // finding a user action again.
  EXPECT_EQ(dynamic_cast<ActionContextUIAction*>(back.Get()), nullptr);
  EXPECT_EQ(animation->function, 12);
  // The three events hold different states, 0, 2 and 1, so a mix-up between their keys would show.
  EXPECT_EQ(animation->animEvent.state, 0);
  EXPECT_EQ(animation->getInEvent.state, 2);
  EXPECT_EQ(animation->cancelEvent.state, 1);
  EXPECT_EQ(animation->GetMoveId(), -1) << "the user action's own members are not saved";
}

TEST(ActionContextArchive, MissingKeysWithoutDefaultAndVersionRulesDecideTheLoad) {
  LSError error = LSOK;
  // "door" is a required key: leaving it out fails the whole load instead of giving some door
  // index.
  ContextFile noDoor(R"(type = "LockUnlockDoor"; function = 19;)");
  noDoor.Load(&error);
  EXPECT_EQ(error, LSNoEntry) << "\"door\" has no default";

  // Below version 1 "type" reads as "default"; close range is outside the
  // table, so its version-0 "started" is read straight into the class.
  ContextFile oldRange(R"(moveid = 4; started = 1;)", 0);
  // The file inside the lambda is static because the archive refers to it after the lambda has
  // returned; a local one would be gone by then. One pass is enough here, since "started" is
  // already read in pass 1.
  const auto archive = LoadArchive(*[&] {
    static ParamFile file;
    moves_test::ParseInto(file, "version = 0; moveid = 4; started = 1; function = 10;");
    return &file;
  }(), 1);
  // Serialized straight from the root, without the factory, because no saved type leads to this
  // class.
  ActionContextCloseRange range;
  ASSERT_EQ(range.Serialize(*archive), LSOK);
  EXPECT_TRUE(range.started) << "read at version 0";
  EXPECT_EQ(range.moveId, -1) << "\"moveid\" needs version 1";
  // The file says function = 10, but at version 0 the key is passed over and the member stays 0.
  EXPECT_EQ(range.function, 0);
  const Ref<ActionContextBase> fromOld = oldRange.Load();
  EXPECT_NE(dynamic_cast<ActionContextDefault*>(fromOld.Get()), nullptr);
}

TEST(ActionContextArchive, AMoveRequestBelowVersionOneReadsNoContext) {
  // The queue makes contexts through the installed factory, so this has to come before the first
  // Serialize.
  InstallCharacterActionContexts();
  moves_test::LoadedMoves moves(moves_test::MovesClassText("class Stand: Default {};", ""));
  const MovesTypeBase& type = moves.Load();
  // Both versions read the same text, so the version number alone decides whether the context is
  // there.
  for (const int32_t version : {0, 1}) {
    ParamFile file;
    moves_test::ParseInto(file, "version = " + std::to_string(version) +
                                    R"(; movePrimaryid = "stand"; class movePrimarycontext { type = "Reload"; function = 2; };)");
    MoveQueue queue(0);
    MoveState state;
    // The state is shared by the two passes. The temporary archive lives until the end of the full
    // expression, long enough for the call. At version 0 the result is still LSOK: an ignored
    // context is no error.
    for (int32_t pass : {1, 2}) ASSERT_EQ(queue.Serialize(state, "move", &type, *LoadArchive(file, pass)), LSOK);
    EXPECT_EQ(static_cast<bool>(state.primary.context), version == 1) << version;
  }
  // The hooks are global, so they are taken out again before other tests run.
  InstallActionContextFactory(nullptr);
  InstallForceUnarmedContextMaker(nullptr);
}

TEST(ActionContextArchive, APlayRequestKeepsItsHandlerAndAction) {
  const vorn::test::ReportLogOpen reportLog;
  PlayActionContext request(nullptr, GameDataCode(GlobalGameState(), "waved = 1", nullptr));
  request.actionIndex = 90;
  SavedContext saved(request);
  ASSERT_EQ(saved.result, LSOK);
  EXPECT_EQ(saved.Names(), (std::vector<std::string>{"type", "handler", "actionIndex"}))
      << "no character: no move name and no link";
  Ref<ActionContextBase> back;
  for (int32_t pass : {1, 2}) {
    const auto archive = LoadArchive(SavedClass(saved.save), pass);
    ParamArchiveMember member(*archive, "context");
    if (pass == 1) back = CreateActionContextByType(member.Child());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Serialize(member.Child()), LSOK);
  }
  auto* const loaded = dynamic_cast<PlayActionContext*>(back.Get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetActionIndex(), 90);
  EXPECT_EQ(loaded->GetMoveId(), -1);
  EXPECT_STREQ(loaded->handler.Text().CStr(), "waved = 1");
  // Only the source text is compared above; instructions being present shows that it was also
  // compiled on loading.
  EXPECT_FALSE(loaded->handler.Instructions().Empty());
}

TEST(ActionContextArchive, AnOversizedHandlerIsSavedWithoutItsCodeSoTheSaveStillLoads) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // The padding is spaces, so the script stays valid and only its length is wrong: 65536 spaces
  // and the 10 characters of "shaved = 1" make the 65546 bytes in the report.
  const std::string source = std::string(kMaxHandlerSource, ' ') + "shaved = 1";
  PlayActionContext request(nullptr, GameDataCode(GlobalGameState(), RString(source.c_str()), nullptr));
  request.actionIndex = 90;
  SavedContext saved(request);
  // Dropping the code counts as a successful save, because an error here would cost the whole
  // saved game for one handler.
  ASSERT_EQ(saved.result, LSOK);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Action handler of 65546 bytes not saved: the limit is 65536"});
  Ref<ActionContextBase> back;
  for (int32_t pass : {1, 2}) {
    const auto archive = LoadArchive(SavedClass(saved.save), pass);
    ParamArchiveMember member(*archive, "context");
    if (pass == 1) back = CreateActionContextByType(member.Child());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Serialize(member.Child()), LSOK);
  }
  auto* const loaded = dynamic_cast<PlayActionContext*>(back.Get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetActionIndex(), 90) << "the request itself is kept";
  EXPECT_TRUE(loaded->handler.Text().IsEmpty());
}

TEST(ActionContextArchive, AnEditedPlayRequestKeepsItsDefaultsWithALine) {
  struct Case {
    const char* edited;
    const char* key;
  };
  // 144 lies just above the 143 that contexts without an action answer, and -2 lies below zero.
  // Each row spoils one key and expects that key's name in the report.
  for (const Case& c : {Case{"actionIndex = 144;", "actionIndex"}, Case{"actionIndex = -2;", "actionIndex"},
                        Case{"moveSecondary = 7;", "moveSecondary"}}) {
    SCOPED_TRACE(c.edited);
    const vorn::test::ReportLogOpen reportLog;
    vorn::test::RecordingFrameFunctions log;
    ContextFile file(std::string("type = \"playAction\"; class handler { type[] = {\"CODE\"}; value = \"\"; }; ") +
                     c.edited + " move = \"Other\";");
    LSError error = LSOK;
    const Ref<ActionContextBase> back = file.Load(&error);
    // A value out of range is replaced and reported, but the load goes on, unlike a missing "door"
    // in the lock context.
    ASSERT_EQ(error, LSOK);
    auto* const loaded = dynamic_cast<PlayActionContext*>(back.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetActionIndex(), ActionContextBase::kNoActionIndex);
    EXPECT_EQ(loaded->moveId.secondary, 0);
    EXPECT_EQ(loaded->GetMoveId(), -1) << "no character to name the move";
    EXPECT_EQ(log.Texts(Slot::LstF),
              std::vector<std::string>{std::string("Play request context: \"") + c.key +
                                       "\" is out of range, the default is kept"});
  }
}

TEST(ActionContextArchive, AHandlerKeepsItsSourceAndAnOversizedOneIsRefused) {
  const vorn::test::ReportLogOpen reportLog;
  PlayActionHandlerContext original(nullptr, GameDataCode(GlobalGameState(), "shaved = 1", nullptr));
  // Makes sure the source compiles in the first place; otherwise the check after loading would
  // prove nothing.
  ASSERT_FALSE(original.handler.Instructions().Empty());
  SavedContext saved(original);
  ASSERT_EQ(saved.result, LSOK);
  Ref<ActionContextBase> back;
  for (int32_t pass : {1, 2}) {
    const auto archive = LoadArchive(SavedClass(saved.save), pass);
    ParamArchiveMember member(*archive, "context");
    if (pass == 1) back = CreateActionContextByType(member.Child());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Serialize(member.Child()), LSOK);
  }
  auto* const handler = dynamic_cast<PlayActionHandlerContext*>(back.Get());
  ASSERT_NE(handler, nullptr);
  EXPECT_STREQ(handler->handler.Text().CStr(), "shaved = 1");
  EXPECT_FALSE(handler->handler.Instructions().Empty()) << "recompiled on loading";

  // Created only now, so that it holds nothing from the round trip above.
  vorn::test::RecordingFrameFunctions log;
  LSError error = LSOK;
  // One character over the limit, 65537 in all, to pin the boundary.
  ContextFile big("type = \"actionHandler\"; class handler { value = \"" +
                  std::string(kMaxHandlerSource + 1, 'x') + "\"; };");
  big.Load(&error);
  // Loading is stricter than saving: an oversized handler in a file is an error, not something to
  // drop quietly. Load stops at the failing pass, hence a single line.
  EXPECT_NE(error, LSOK);
  ASSERT_EQ(log.Texts(Slot::LstF).size(), 1u);
}

TEST(ActionContexts, EveryContextButThePlayRequestAnswersNoActionIndex) {
  ActionContextDefault a;
  ActionContextReload b;
  ActionContextCloseRange c;
  ActionContextAnimation d;
  PlayActionHandlerContext e;
  ActionContextThrowItem f;
  // The list type is spelled out because the pointers have different types and no common one would
  // be deduced.
  for (ActionContextBase* context : std::initializer_list<ActionContextBase*>{&a, &b, &c, &d, &e, &f}) {
    EXPECT_EQ(context->GetActionIndex(), 143);
  }
  PlayActionContext play(nullptr);
  play.actionIndex = 83;
  EXPECT_EQ(play.GetActionIndex(), 83);
}

}  // namespace
}  // namespace action_context_archive_test
