/*
 * Checks how script variables are assigned, looked up, shadowed, removed and saved. The fixture
 * tests open a context over a local space, assign and read through the interpreter, then look into
 * the spaces and the namespace directly and read the error code before the context ends. The
 * lookup tests reuse one cache while the chain of spaces changes under it. The saved-form tests
 * turn a space into archive text, or build such text by hand, and load it in passes over one
 * parsed archive: the first pass fills the table and the second is checked against it. Where a
 * report is expected, a recorder collects the lines for comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// An interpreter with a namespace, a context over an outer local space and
// a nested space inside it.
class VariablesFixture : public ::testing::Test {
 protected:
  // The namespace takes the address of the state and the inner space that of the outer one, so
  // both rely on the member order below: members are built in declaration order and destroyed in
  // reverse.
  VariablesFixture() : space(new GameDataNamespace(&state, "mission", false)), inner(&outer) {}

  // Each Enter overwrites the one stored handle, so Leave has to run before the next Enter or the
  // earlier context can no longer be ended.
  void EnterInner() { handle = state.BeginContext(&inner); }
  void EnterOuter() { handle = state.BeginContext(&outer); }
  void Leave() { state.EndContext(handle); }
  // Drops the result of the lookup, so a missing name is not told apart from a stored zero. Tests
  // that care about presence use Find or the Size of the table as well.
  float Scalar(const GameVarSpace& where, const char* name) {
    GameValue value;
    where.VarGet(name, value);
    return value.GetScalar();
  }

  GameState state;
  Ref<GameDataNamespace> space;
  GameVarSpace outer;
  GameVarSpace inner;
  uint32_t handle = 0;
};

TEST_F(VariablesFixture, LocalAssignmentChangesTheSpaceThatHoldsTheName) {
  EnterOuter();
  state.VarSet("_a", GameValue(1.0f), false, false, space.Get());
  Leave();
  EnterInner();
  // The current space is the inner one, which has no such name, so the assignment walks to its
  // parent and overwrites the 1 there. The inner table staying empty shows that no copy was made
  // on the way.
  state.VarSet("_a", GameValue(2.0f), false, false, space.Get());
  EXPECT_EQ(Scalar(outer, "_a"), 2.0f);
  EXPECT_EQ(inner.Variables().Size(), 0);

  // Declared in the nested space, the name gets a variable of its own there.
  state.VarLocal("_A");
  // The declaration used another case, yet this assignment lands in the inner variable: local
  // names are matched without regard to case. The outer variable keeps its 2 and a read through
  // the state finds the nearer 3.
  state.VarSet("_a", GameValue(3.0f), false, false, space.Get());
  EXPECT_EQ(Scalar(outer, "_a"), 2.0f);
  EXPECT_EQ(Scalar(inner, "_a"), 3.0f);
  EXPECT_EQ(state.VarGet("_a", false, space.Get()).GetScalar(), 3.0f);
  Leave();
  EXPECT_EQ(state.GetLastErrorCode(), EvalOK);
}

TEST_F(VariablesFixture, APlainNamedLocalIsReadWhenNoGlobalHasTheName) {
  // As an init statement runs: "this" declared in the statement's own space.
  EnterOuter();
  // The name has no leading underscore, so a read in script text tries the namespace first and
  // reaches this local only when nothing is found there: 5 + 1 gives 6, and once the global 10
  // exists the same text gives 11.
  outer.VarLocal("this");
  outer.VarSet("this", GameValue(5.0f), true);
  state.Execute("seen = this + 1", nullptr, space.Get());
  GameValue seen;
  ASSERT_TRUE(space->VarGet("seen", seen));
  EXPECT_EQ(seen.GetScalar(), 6.0f);
  // A global of that name hides it.
  space->VarSet("this", GameValue(10.0f), false);
  state.Execute("seen = this + 1", nullptr, space.Get());
  ASSERT_TRUE(space->VarGet("seen", seen));
  EXPECT_EQ(seen.GetScalar(), 11.0f);
  Leave();
  EXPECT_EQ(state.GetLastErrorCode(), EvalOK);
}

TEST_F(VariablesFixture, NilKeepsALocalButRemovesANamespaceVariable) {
  EnterInner();
  state.VarSet("_a", GameValue(1.0f), false, false, space.Get());
  // Assigning nil to a local leaves the entry in its table with a nil value, so the name still
  // shadows and can still be found. The same assignment to a namespace name below erases the
  // entry.
  state.VarSet("_a", GameValue(new GameDataNil(GameAny)), false, false, space.Get());
  const GameVariable* local = inner.Variables().Find("_a");
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->value.GetData()->IsNil());

  state.VarSet("a", GameValue(1.0f), false, false, space.Get());
  ASSERT_NE(space->Variables().Find("a"), nullptr);
  state.VarSet("a", GameValue(new GameDataNil(GameScalar)), false, false, space.Get());
  EXPECT_EQ(space->Variables().Find("a"), nullptr);
  state.VarSet("b", GameValue(1.0f), false, false, space.Get());
  // A value without any datum removes the variable just as a typed nil does, which is why the
  // table is back to zero entries.
  state.VarSet("b", GameValue(), false, false, space.Get());
  EXPECT_EQ(space->Variables().Size(), 0);
  Leave();
}

TEST_F(VariablesFixture, ScopeRules) {
  space->VarSet("_b", GameValue(5.0f), false);
  space->VarSet("g", GameValue(6.0f), false);
  struct Case {
    const char* what;
    // Null stands for a context that has no local space, the state in which local names cannot be
    // resolved.
    GameVarSpace* local;  // the context's space; null: the bottom context
    const char* name;
    bool localOnly;
    float expected;
    EvalError error;
  };
  const Case cases[] = {
      {"local name without a local space", nullptr, "_a", false, 0.0f, EvalNamespace},
      {"local name no space holds falls back to the namespace", &inner, "_b", false, 5.0f, EvalOK},
      {"local-only read of a namespace name", &inner, "g", true, 0.0f, EvalOK},
      {"global name", &inner, "G", false, 6.0f, EvalOK},
      {"global name without a local space", nullptr, "g", false, 6.0f, EvalOK},
  };
  for (const Case& c : cases) {
    // Each row gets its own context, because the error code is kept per context: the first row
    // records EvalNamespace and the second still has to read EvalOK.
    const uint32_t h = state.BeginContext(c.local);
    // A name that is not found reads as 0 here. For the local-only read of "g" that happens
    // without an error, although the namespace holds a 6 under that name.
    EXPECT_EQ(state.VarGet(c.name, c.localOnly, space.Get()).GetScalar(), c.expected) << c.what;
    EXPECT_EQ(state.GetLastErrorCode(), c.error) << c.what;
    state.EndContext(h);
  }
}

TEST_F(VariablesFixture, AssignmentErrors) {
  struct Case {
    const char* what;
    GameVarSpace* local;
    // A plain function pointer is enough because the lambdas capture nothing; the state and the
    // namespace come in as arguments.
    void (*assign)(GameState&, GameDataNamespace*);
    EvalError error;
  };
  const Case cases[] = {
      {"local assignment without a local space", nullptr,
       [](GameState& s, GameDataNamespace* ns) {
         s.VarSet("_a", GameValue(1.0f), false, false, ns);
       },
       EvalNamespace},
      {"forced local assignment without a local space", nullptr,
       [](GameState& s, GameDataNamespace* ns) { s.VarSet("a", GameValue(1.0f), false, true, ns); },
       EvalNamespace},
      {"global name declared local", &outer,
       [](GameState& s, GameDataNamespace*) { s.VarSetLocal("a", GameValue(1.0f), false, false); },
       EvalBadVar},
      {"local declaration without a local space", nullptr,
       [](GameState& s, GameDataNamespace*) { s.VarSetLocal("_a", GameValue(1.0f), false, false); },
       EvalNamespace},
      {"private without a local space", nullptr,
       [](GameState& s, GameDataNamespace*) { s.VarLocal("_a"); }, EvalNamespace},
  };
  for (const Case& c : cases) {
    const uint32_t h = state.BeginContext(c.local);
    c.assign(state, space.Get());
    // Read before the context ends, since the error belongs to that context.
    EXPECT_EQ(state.GetLastErrorCode(), c.error) << c.what;
    state.EndContext(h);
  }
  // Checked after all rows, so a failed assignment must not leave a variable behind in either
  // store. The forced local "a" in particular must not slip into the namespace because its name
  // looks global.
  EXPECT_EQ(space->Variables().Size(), 0);
  EXPECT_EQ(outer.Variables().Size(), 0);
}

TEST_F(VariablesFixture, VarSetLocalShadowsTheOuterVariable) {
  outer.VarSet("_a", GameValue(1.0f), false);
  EnterInner();
  // The third argument makes the new variable read-only. The value goes into the current space
  // even though the parent already holds the name, unlike a plain assignment, which would have
  // changed the parent's 1.
  state.VarSetLocal("_A", GameValue(2.0f), true, false);
  Leave();
  EXPECT_EQ(Scalar(outer, "_a"), 1.0f);
  const GameVariable* declared = inner.Variables().Find("_a");
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(declared->value.GetScalar(), 2.0f);
  EXPECT_TRUE(declared->readOnly);
}

TEST_F(VariablesFixture, NamespaceNamesAreOneVariableWhateverTheirCase) {
  state.VarSet("Foo", GameValue(1.0f), false, false, space.Get());
  state.VarSet("FOO", GameValue(2.0f), false, false, space.Get());
  EXPECT_EQ(space->Variables().Size(), 1);
  // The stored name is in lower case although the first assignment wrote "Foo", so enumerations
  // and saves see "foo", not the spelling of the script.
  EXPECT_STREQ(space->Variables().Find("foo")->name.CStr(), "foo");
  EXPECT_EQ(state.VarGet("fOO", false, space.Get()).GetScalar(), 2.0f);
}

TEST_F(VariablesFixture, WithoutANamespaceTheDefaultOneIsUsedOrNamespaceRecorded) {
  // With a null namespace the assignment goes to the default one, which is reached through a
  // function and not through this state.
  state.VarSet("variablesTestDefault", GameValue(4.0f), false, false, nullptr);
  GameValue stored;
  EXPECT_TRUE(DefaultNamespace().VarGet("variablestestdefault", stored));
  EXPECT_EQ(state.VarGet("variablesTestDefault", false, nullptr).GetScalar(), 4.0f);
  // Assigning an empty value removes the entry, so the default namespace does not carry it on past
  // this test.
  state.VarSet("variablesTestDefault", GameValue(), false, false, nullptr);
  EXPECT_FALSE(DefaultNamespace().VarGet("variablestestdefault", stored));

  // From here a null namespace has nothing to fall back to, so both writing and reading record
  // EvalNamespace.
  state.SetUsesDefaultNamespace(false);
  state.VarSet("g", GameValue(1.0f), false, false, nullptr);
  EXPECT_EQ(state.GetLastErrorCode(), EvalNamespace);
  // Resets the code left by the assignment; otherwise the check after the read would pass even if
  // the read recorded nothing.
  state.SetError(EvalOK);
  EXPECT_TRUE(state.VarGet("g", false, nullptr).IsNull());
  EXPECT_EQ(state.GetLastErrorCode(), EvalNamespace);
}

// A datum that cannot be saved.
class UnsavedData final : public GameData {
 public:
  const GameType& GetType() const override { return GameNothing; }
  RString GetText() const override { return "unsaved"; }
  const char* GetTypeName() const override { return "unsaved"; }
  // This answer is what makes a store that takes part in saving report the value.
  bool CanSerialize() const override { return false; }
};

TEST(VariableSerializationCheckTest, UnsavableValuesAreReportedPerStoreAndStored) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameState state;
  // The last constructor argument tells whether the namespace is saved. Only the saved one reports
  // the value; the "ui" one takes the same datum silently.
  Ref<GameDataNamespace> saved = new GameDataNamespace(&state, "mission", true);
  Ref<GameDataNamespace> unsaved = new GameDataNamespace(&state, "ui", false);
  GameVarSpace savedLocals(nullptr, true);
  const GameValue value(new UnsavedData());

  saved->VarSet("a", value, false);
  // The same assignment again: the report is made per store and not once per name, hence two
  // identical lines below. The number stored in "b" adds none.
  saved->VarSet("a", value, false);
  unsaved->VarSet("a", value, false);
  saved->VarSet("b", GameValue(1.0f), false);
  EXPECT_EQ(recorded.Texts(Slot::Warning),
            (std::vector<std::string>(
                2,
                "Variable 'a' does not support serialization and should not be stored in "
                "the mission namespace.")));
  GameValue stored;
  // The report is only a warning; the value is stored all the same.
  EXPECT_TRUE(saved->VarGet("a", stored));

  // Empties the recorder so that the next comparison sees only the report for the local variable,
  // which has a different text from the namespace one.
  recorded.Clear();
  const uint32_t handle = state.BeginContext(&savedLocals);
  state.SetCurrentVM(nullptr);
  state.VarSet("_u", value, false, false, saved.Get());
  state.EndContext(handle);
  EXPECT_EQ(recorded.Texts(Slot::Warning),
            std::vector<std::string>{
                "Variable '_u' does not support serialization. Call 'disableSerialization' "
                "in the current script (maybe '') if you need to use it."});
  EXPECT_TRUE(savedLocals.VarGet("_u", stored));
}

TEST(GameVariableDebugViewTest, NameIsCutAndValueReferenced) {
  GameVariable variable("_position", GameValue(1.5f), false);
  // Five bytes hold four characters and the terminator, so "_position" is cut to "_pos".
  char buffer[5] = "xxxx";
  variable.GetName(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "_pos");
  // A size of zero leaves no room even for a terminator, so the buffer must stay as it was.
  variable.GetName(buffer, 0);
  EXPECT_STREQ(buffer, "_pos");

  const IDebugValue* view = variable.GetValue();
  ASSERT_NE(view, nullptr);
  // One reference is the variable's own and one belongs to the returned view. The caller has to
  // give the latter back with DebugRelease, or the datum outlives its variable.
  EXPECT_EQ(variable.value.GetData()->RefCounter(), 2);
  view->DebugRelease();
  // Without a datum there is nothing to reference, so the result is null and needs no release.
  EXPECT_EQ(GameVariable("_empty", GameValue(), false).GetValue(), nullptr);
}

TEST(GameVarSpaceTest, EnumerationReportsAFullArray) {
  GameVarSpace space;
  space.VarSet("_a", GameValue(1.0f), false);
  space.VarSet("_b", GameValue(2.0f), false);
  const IDebugVariable* found[2] = {};
  int count = 0;
  // The result tells whether variables were left out, not whether the array is full: two variables
  // in two places give false, and a third gives true while the count stays at 2.
  EXPECT_FALSE(space.EnumerateVariables(found, 2, count));
  EXPECT_EQ(count, 2);
  space.VarSet("_c", GameValue(3.0f), false);
  EXPECT_TRUE(space.EnumerateVariables(found, 2, count));
  EXPECT_EQ(count, 2);
}

// A remembered lookup answers only while the chain it walked is the same:
// a name added, a name removed, or another space made where a freed one was.
TEST(GameVarSpaceLookupTest, ARememberedLookupFollowsChangesOfTheChain) {
  GameVarSpace outer;
  outer.VarSet("_x", GameValue(1.0f), false);
  GameVarSpace middle(&outer);
  GameVarSpace inner(&middle);
  VariableLookupCache cache;
  ASSERT_EQ(inner.FindInChain("_x", cache), outer.Variables().Find("_x"));
  // The repeated call is the one that can be answered from the cache; it must agree with the walk
  // that filled it.
  ASSERT_EQ(inner.FindInChain("_x", cache), outer.Variables().Find("_x"));

  // Shadowed further in, then removed there again.
  middle.VarLocal("_x");
  // The outer variable is still there and unchanged, so checking only the remembered entry would
  // not reveal that a nearer space now has the name.
  EXPECT_EQ(inner.FindInChain("_x", cache), middle.Variables().Find("_x"));
  middle.Clear();
  EXPECT_EQ(inner.FindInChain("_x", cache), outer.Variables().Find("_x"));
  outer.Clear();
  // The remembered variable no longer exists, so returning the old pointer would hand out freed
  // storage.
  EXPECT_EQ(inner.FindInChain("_x", cache), nullptr);
  outer.VarSet("_x", GameValue(2.0f), false);
  // A miss must not be remembered past a change either: the name is back and has to be found.
  EXPECT_EQ(inner.FindInChain("_x", cache), outer.Variables().Find("_x"));
}

TEST(GameVarSpaceLookupTest, ASpaceMadeWhereAFreedOneWasIsLookedIntoAgain) {
  GameVarSpace first;
  first.VarSet("_x", GameValue(1.0f), false);
  GameVarSpace second;
  second.VarSet("_x", GameValue(2.0f), false);
  // The same address for both starting spaces, hanging from different
  // parents, with no variable added or removed in between.
  std::optional<GameVarSpace> start;
  // The optional holds the space inside itself, so reset and emplace build the second space at the
  // address of the first. A cache that compared only the address of the starting space would
  // return the variable of the wrong parent.
  start.emplace(&first);
  VariableLookupCache cache;
  ASSERT_EQ(start->FindInChain("_x", cache), first.Variables().Find("_x"));
  start.reset();
  start.emplace(&second);
  EXPECT_EQ(start->FindInChain("_x", cache), second.Variables().Find("_x"));
}

// Saved form.

std::string SaveSpace(GameVarSpace& space) {
  ParamArchiveSave save(1);
  EXPECT_EQ(save.SerializeObject("scope", space, 0), LSOK);
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  // The length is passed explicitly, so the copy does not depend on a terminator in the stream's
  // buffer.
  return std::string(out.GetData(), out.GetTotal());
}

// Runs the passes in order over one parsed archive and one space, and returns the first failure
// without starting the next pass. Passing 1 tests the filling alone; passing 2 also tests the
// comparison with what was filled.
LSError LoadSpace(const std::string& text, GameVarSpace& space, int passes) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  for (int pass = 1; pass <= passes; ++pass) {
    load.SetPass(pass);
    const LSError result = load.SerializeObject("scope", space, 0);
    if (result != LSOK) return result;
  }
  return LSOK;
}

TEST(GameVarSpaceSavedFormTest, RoundTripOfThreeVariables) {
  GameVarSpace saved(nullptr, true);
  saved.VarSet("_count", GameValue(3.5f), false);
  saved.VarSet("_name", GameValue("alpha"), true);
  saved.VarSet("_flag", GameValue(true), false);
  const std::string text = SaveSpace(saved);
  // The fragments pin the layout: the item count, the bucket count, and one numbered class per
  // variable with its name, read-only flag and value.
  for (const char* fragment : {"class Variables", "items=3;", "slots=15;", "class Item0",
                               "class Item2", "name=\"_name\";", "readOnly=1;", "class data"}) {
    EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
  }

  GameVarSpace loaded(nullptr, true);
  loaded.VarSet("_stale", GameValue(1.0f), false);  // replaced by the load
  ASSERT_EQ(LoadSpace(text, loaded, 2), LSOK);
  EXPECT_EQ(loaded.Variables().Size(), 3);
  GameValue value;
  EXPECT_FALSE(loaded.VarGet("_stale", value));
  ASSERT_TRUE(loaded.VarGet("_count", value));
  EXPECT_EQ(value.GetScalar(), 3.5f);
  ASSERT_TRUE(loaded.VarGet("_name", value));
  EXPECT_STREQ(value.GetString().CStr(), "alpha");
  EXPECT_TRUE(loaded.Variables().Find("_name")->readOnly);
  ASSERT_TRUE(loaded.VarGet("_flag", value));
  EXPECT_TRUE(value.GetBool());
  EXPECT_FALSE(loaded.Variables().Find("_flag")->readOnly);
  // Saved again, the loaded space gives the same text.
  EXPECT_EQ(SaveSpace(loaded), text);
}

TEST(GameVarSpaceSavedFormTest, SavedBucketCountIsKeptSoTheSecondPassMatches) {
  GameVarSpace saved;
  // A table of 15 buckets takes up to 240 variables, 16 per bucket, so 300 force the growth to 31
  // buckets.
  for (int i = 0; i < 300; ++i)
    saved.VarSet(("_v" + std::to_string(i)).c_str(), GameValue(1.0f * i), false);
  const std::string text = SaveSpace(saved);
  ASSERT_NE(text.find("slots=31;"), std::string::npos);
  GameVarSpace loaded;
  ASSERT_EQ(LoadSpace(text, loaded, 2), LSOK);
  // The second pass compares item by item, so the loaded table must keep the bucket layout under
  // which the items were written.
  EXPECT_EQ(loaded.Variables().BucketCount(), 31);
  GameValue value;
  ASSERT_TRUE(loaded.VarGet("_v299", value));
  EXPECT_EQ(value.GetScalar(), 299.0f);
}

TEST(GameVarSpaceSavedFormTest, SecondPassReportsAChangedName) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameVarSpace saved;
  saved.VarSet("_a", GameValue(1.0f), false);
  std::string text = SaveSpace(saved);
  GameVarSpace loaded;
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  load.SetPass(1);
  ASSERT_EQ(load.SerializeObject("scope", loaded, 0), LSOK);

  // The same name in another case is the same variable.
  load.SetPass(2);
  // Renames the entry in place through the const pointer, without going through the table, so that
  // the second pass meets a name that differs from the archive's.
  const_cast<GameVariable*>(loaded.Variables().Find("_a"))->name = "_A";
  EXPECT_EQ(load.SerializeObject("scope", loaded, 0), LSOK);
  EXPECT_TRUE(recorded.Texts(Slot::LstF).empty());

  const_cast<GameVariable*>(loaded.Variables().Find("_a"))->name = "_b";
  EXPECT_EQ(load.SerializeObject("scope", loaded, 0), LSStructure);
  ASSERT_EQ(recorded.Texts(Slot::LstF).size(), 1u);
  // The message gives the name in the table first and the one in the archive second.
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Variable name changed: _b!=_a in "))
      << recorded.Texts(Slot::LstF)[0];
}

TEST(GameVarSpaceSavedFormTest, DamagedSavesAreErrors) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  struct Case {
    const char* what;
    const char* body;
    LSError error;
  };
  const Case cases[] = {
      {"no items", "slots=15;", LSNoEntry},
      {"missing item class", "items=2;slots=15;class Item0{name=\"_a\";readOnly=0;};", LSNoEntry},
      {"negative items", "items=-1;slots=15;", LSStructure},
      {"value without its member",
       "items=1;slots=15;class Item0{name=\"_a\";class data{type[]={\"SCALAR\"};};readOnly=0;};",
       LSNoEntry},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string("version=1;\r\nclass scope\r\n{\r\nclass Variables\r\n{\r\n") + c.body +
        "\r\n};\r\n};\r\n";
    GameVarSpace loaded;
    // A single pass is enough, as each of these faults already stops the filling of the table.
    EXPECT_EQ(LoadSpace(text, loaded, 1), c.error) << c.what;
  }
  // The name of an item is read before its value, so the report can tell which variable failed.
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Error loading/saving variable _a"));

  // A huge bucket count in a save is bounded.
  const std::string huge =
      "version=1;\r\nclass scope\r\n{\r\nclass "
      "Variables\r\n{\r\nitems=0;slots=2000000000;\r\n};\r\n};\r\n";
  GameVarSpace loaded;
  EXPECT_EQ(LoadSpace(huge, loaded, 1), LSOK);
  // With no items the load succeeds, but the 2000000000 buckets asked for must be cut to at most
  // 65536 before the table is allocated.
  EXPECT_LE(loaded.Variables().BucketCount(), 1 << 16);
}

// Puts the body inside the two classes that a saved space has, so a test writes only the table's
// entries.
std::string ScopeText(const std::string& body) {
  return "version=1;\r\nclass scope\r\n{\r\nclass Variables\r\n{\r\n" + body + "\r\n};\r\n};\r\n";
}

// Builds a table of scalar variables "_v0", "_v1" and so on, each with the value 1, and a matching
// item count. It writes no bucket count, so a caller that wants one puts it in front.
std::string Items(int count) {
  std::string body = "items=" + std::to_string(count) + ";";
  for (int i = 0; i < count; ++i) {
    body += "class Item" + std::to_string(i) + "{name=\"_v" + std::to_string(i) +
            "\";class data{type[]={\"SCALAR\"};value=1;};readOnly=0;};";
  }
  return body;
}

TEST(GameVarSpaceSavedFormTest, AnEmptyTableIsItsCountAloneAndLoadsWithFifteenBuckets) {
  GameVarSpace saved(nullptr, true);
  const std::string text = SaveSpace(saved);
  EXPECT_NE(text.find("items=0;"), std::string::npos) << text;
  // An empty table writes no bucket count, so the loader has to manage without the entry and falls
  // back to 15.
  EXPECT_EQ(text.find("slots"), std::string::npos) << text;
  GameVarSpace loaded(nullptr, true);
  ASSERT_EQ(LoadSpace(text, loaded, 2), LSOK);
  EXPECT_EQ(loaded.Variables().Size(), 0);
  EXPECT_EQ(loaded.Variables().BucketCount(), 15);
}

TEST(GameVarSpaceSavedFormTest, WithoutASavedBucketCountTheTableReservesForItsItems) {
  // Without a saved count the size follows from the items: 240 still fit 15 buckets at 16 each,
  // 241 need 31. A saved 63 wins although 20 items would fit 15, and a saved 0 counts as no usable
  // size.
  const struct {
    int items;
    const char* slots;
    int buckets;
  } cases[] = {{20, "", 15}, {240, "", 15}, {241, "", 31}, {20, "slots=63;", 63}, {3, "slots=0;", 15}};
  for (const auto& c : cases) {
    GameVarSpace loaded;
    ASSERT_EQ(LoadSpace(ScopeText(std::string(c.slots) + Items(c.items)), loaded, 1), LSOK) << c.items;
    EXPECT_EQ(loaded.Variables().Size(), c.items);
    EXPECT_EQ(loaded.Variables().BucketCount(), c.buckets) << c.items << " " << c.slots;
  }
}

TEST(GameVarSpaceSavedFormTest, AMissingTableIsTenAndASecondPassOfAnotherCountIsThree) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameVarSpace kept;
  kept.VarSet("_kept", GameValue(1.0f), false);
  EXPECT_EQ(LoadSpace("version=1;\r\nclass scope\r\n{\r\n};\r\n", kept, 1), LSNoEntry);
  // The failed load leaves the old variable in place; the previous contents are replaced only when
  // the table is found.
  EXPECT_EQ(kept.Variables().Size(), 1);

  GameVarSpace loaded;
  const std::string text = ScopeText(Items(1));
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  load.SetPass(1);
  ASSERT_EQ(load.SerializeObject("scope", loaded, 0), LSOK);
  // Adds a variable between the passes, so the archive has one item and the table two. The report
  // names the archive's count first: 1!=2.
  loaded.VarSet("_extra", GameValue(2.0f), false);
  load.SetPass(2);
  EXPECT_EQ(load.SerializeObject("scope", loaded, 0), LSStructure);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Item count not matching: 1!=2"));
}

TEST(GameNamespaceSavedFormTest, NamespaceValueLoadsAsTheRegisteredNamespace) {
  GameState state;
  // Constructing the namespace with the state is what registers it; there is no separate call.
  Ref<GameDataNamespace> mission = new GameDataNamespace(&state, "mission");
  const std::string text = "version=1;\r\nclass value\r\n{\r\nname=\"Mission\";\r\n};\r\n";
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  // The archive carries the interpreter as a parameter, set before the value is read.
  load.SetParam(&state, kArchiveGameStateParam);
  load.SetPass(1);
  ParamArchive value;
  ASSERT_TRUE(load.OpenSubclass("value", value));
  const Ref<GameData> loaded = state.CreateGameData(GameNamespace, &value);
  // Compares pointers: the saved "Mission" is resolved without regard to case to the existing
  // namespace, and no second one with its own variables is made.
  EXPECT_EQ(loaded.Get(), mission.Get());
  load.CloseSubclass(value);
  // Without an archive no namespace is made.
  EXPECT_EQ(state.CreateGameData(GameNamespace, nullptr).Get(), nullptr);
}

}  // namespace
