// One event's run-time handlers: ids that never repeat, the archive form
// (an empty list without its class, a class without "items"), and running
// and evaluating them with "_this" and locals of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "entities/entity_events.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "tests/entities/entity_support.h"

namespace event_handlers_test {

using entities_test::SavedRoot;

// Gathers the ids in list order. Position and id part ways once a handler is removed, so tests
// compare the whole sequence and not just the count.
std::vector<int32_t> Ids(const EventHandlers& list) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Get(i).id);
  return ids;
}

// The handlers under test are scripts, so the only trace of a run is the global variable
// handlerLog, which they append to. The constructor sets it to an empty array, because "handlerLog
// + [...]" needs an array on its left, and the destructor overwrites it so that one test's entries
// don't reach the next.
class EventHandlersTest : public entities_test::EntityTest {
 protected:
  EventHandlersTest() { GlobalGameState().VarSet("handlerLog", GameValue(GameArrayType()), false, false, nullptr); }
  ~EventHandlersTest() override { GlobalGameState().VarSet("handlerLog", GameValue(), false, false, nullptr); }

  // Turns the logged values into strings that can be compared in one go. Strings are taken as they
  // are and other values through GetText, so a logged boolean reads "true". If the variable is no
  // longer an array the result is empty.
  static std::vector<std::string> Log() {
    const GameValue log = GlobalGameState().VarGet("handlerLog", false, nullptr);
    std::vector<std::string> texts;
    if (log.GetType() != GameArray) return texts;
    for (int32_t i = 0; i < log.GetArray().Size(); ++i) {
      const GameValue& item = log.GetArray()[i];
      texts.emplace_back(item.GetType() == GameString ? item.GetString().CStr() : item.GetText().CStr());
    }
    return texts;
  }

  // Saves the list into a class "list" and loads it into `into` (both passes).
  static LSError LoadFrom(ParamClass& root, EventHandlers& into) {
    // The same archive is read twice, first in its starting pass and then in pass 2. An error in
    // the first read is returned at once, so the second doesn't run on a half-loaded list.
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    if (const LSError error = into.Serialize(load); error != LSOK) return error;
    load.SetPass(2);
    return into.Serialize(load);
  }
};

TEST_F(EventHandlersTest, IdsNeverRepeatAfterRemovalsAndClears) {
  EventHandlers list;
  EXPECT_EQ(list.Add("a"), 0);
  EXPECT_EQ(list.Add("b"), 1);
  EXPECT_EQ(list.Add("c"), 2);
  EXPECT_TRUE(list.Remove(1));
  EXPECT_FALSE(list.Remove(7));
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(list.Add("d"), 3);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 2, 3}));
  // Position 1 now holds the handler with id 2, since "b" has gone and "c" moved up.
  EXPECT_STREQ(list.Get(1).text.CStr(), "c") << "the later ones keep their order";
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Add("e"), 4) << "a clear keeps the next id";
  ParamArchiveSave archive(1);
  EXPECT_FALSE(list.IsDefaultValue(archive)) << "always written";
}

TEST_F(EventHandlersTest, AnEmptyListWritesItsNextIdAloneAndLoadsEmpty) {
  EventHandlers saved;
  saved.Add("x");
  // The list is empty again but its next id has moved on to 1, which is the one thing left to
  // save.
  saved.Remove(0);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  EXPECT_TRUE(root.FindEntry("nextid"));
  EXPECT_FALSE(root.FindEntry("handlers"));

  EventHandlers loaded;
  // Gives the target something to lose, so the check for an empty list shows that loading replaces
  // the contents and doesn't add to them.
  loaded.Add("stale");
  ASSERT_EQ(LoadFrom(root, loaded), LSOK);
  EXPECT_TRUE(loaded.IsEmpty()) << "no handlers class empties the list";
  EXPECT_EQ(loaded.NextId(), 1);
}

TEST_F(EventHandlersTest, AHandlersClassWithoutItemsReadsEveryMemberClassInOrder) {
  EventHandlers saved;
  saved.Add("first");
  saved.Add("second");
  saved.Add("third");
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  const ParamEntryPtr handlers = root.FindEntry("handlers");
  ASSERT_TRUE(handlers);
  // Without the count, the load has to walk the member classes, and the three texts must come back
  // in the order they were saved.
  handlers->GetClassInterface()->DeleteMember("items");

  EventHandlers loaded;
  ASSERT_EQ(LoadFrom(root, loaded), LSOK);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_STREQ(loaded.Get(0).text.CStr(), "first");
  EXPECT_STREQ(loaded.Get(2).text.CStr(), "third");
  EXPECT_EQ(Ids(loaded), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(loaded.NextId(), 3);

  // With "items" the count comes from it, and a missing record is an error.
  ParamArchiveSave counted(1);
  ASSERT_EQ(saved.Serialize(counted), LSOK);
  ParamClass& countedRoot = SavedRoot(counted);
  // The count still says three while the second record is gone, so the load stops with LSNoEntry
  // instead of returning two handlers.
  countedRoot.FindEntry("handlers")->GetClassInterface()->DeleteMember("Item1");
  EventHandlers broken;
  EXPECT_EQ(LoadFrom(countedRoot, broken), LSNoEntry);
}

TEST_F(EventHandlersTest, EveryHandlerSeesTheArgumentAsThisAndNoOthersLocals) {
  EventHandlers list;
  // The first handler logs "arg" and sets a local. The second logs "arg" again and then whether
  // that local is nil, so the final "true" shows that locals don't pass from one handler to the
  // next.
  list.Add("handlerLog = handlerLog + [_this]; _secret = 'kept'");
  list.Add("handlerLog = handlerLog + [_this, isNil '_secret']");
  list.RunAll(GameValue("arg"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"arg", "arg", "true"}));
}

TEST_F(EventHandlersTest, AScriptErrorEndsOnlyItsOwnHandler) {
  EventHandlers list;
  // Adding a string to a number fails midway: 'a' is already logged and stays, 'never' is not
  // reached, and the second handler still runs.
  list.Add("handlerLog = handlerLog + ['a']; _x = 1 + 'b'; handlerLog = handlerLog + ['never']");
  list.Add("handlerLog = handlerLog + ['next']");
  list.RunAll(GameValue());
  EXPECT_EQ(Log(), (std::vector<std::string>{"a", "next"}));
}

TEST_F(EventHandlersTest, EvaluatingAListGivesTheLastValueAndNothingRunsWithoutAWorld) {
  EventHandlers list;
  EXPECT_TRUE(list.EvaluateAll(GameValue()).IsNilOrEmpty()) << "an empty list";
  list.Add("1");
  list.Add("handlerLog = handlerLog + ['two']; 2");
  // With an argument of 1 this gives 1 + 2 = 3, the result of the whole list. The values 1 and 2
  // of the earlier handlers are dropped, though their side effects remain.
  list.Add("_this + 2");
  EXPECT_FLOAT_EQ(list.EvaluateAll(GameValue(1.0f)).GetScalar(), 3.0f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"two"})) << "every handler ran";

  // With no world installed, running does nothing and evaluating gives nil, both for the list and
  // for a single handler. The log must therefore still hold the one "two" from before. The
  // fixture's world is put back before the test ends.
  InstallEntityWorld(nullptr);
  list.RunAll(GameValue(1.0f));
  EXPECT_TRUE(list.EvaluateAll(GameValue(1.0f)).IsNilOrEmpty());
  EXPECT_TRUE(list.Get(0).Evaluate(GameValue(1.0f)).IsNilOrEmpty());
  InstallEntityWorld(&world_);
  EXPECT_EQ(Log(), (std::vector<std::string>{"two"})) << "nothing ran without a World";
}

}  // namespace event_handlers_test
