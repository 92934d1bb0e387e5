/*
 * Saves game values to archive text, loads them back and checks both the text and the result, then
 * gives the loader hand-written and damaged text. One GameState is shared by the saving and the
 * loading archive, and namespaces and code are made against it. Save and Load agree on a class
 * called "holder". Load runs pass 1, which makes the value, and then pass 2, which compares the
 * type again with what was made.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/nested_arrays.h"
#include "tests/exprscript/game_value_literals.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::ArrayValue;

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class ValueArchiveFixture : public ::testing::Test {
 protected:
  // Saving takes the game state as the first entry of a parameter list, while Load hands over the
  // same pointer through SetParam.
  AutoArray<void*> Params() {
    AutoArray<void*> params;
    params.Add(&state);
    return params;
  }

  // Takes its own handle because Serialize is one non-const function for both directions: it
  // writes into a saving archive and fills the value from a loading one.
  std::string Save(GameValue value) {
    ParamArchiveSave save(1, Params());
    ParamArchive holder;
    EXPECT_TRUE(save.OpenSubclass("holder", holder));
    EXPECT_EQ(value.Serialize(holder), LSOK);
    save.CloseSubclass(holder);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  }

  // The saved text on one line, for looking for entries.
  static std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
      // Spaces stay, so "class data" can still be found, while indentation and line breaks no
      // longer separate entries.
      if (c != '\r' && c != '\n' && c != '\t') line += c;
    }
    return line;
  }

  // Loads the value held by class "holder" in the given passes; the value
  // starts as `into`.
  LSError Load(const std::string& text, GameValue& into, int firstPass = 1, int lastPass = 2) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    EXPECT_TRUE(load.LoadStream(in)) << text;
    load.SetParam(&state, kArchiveGameStateParam);
    // The value is carried from pass to pass while the holder class is opened anew, so pass 2
    // meets what pass 1 made. Starting at pass 2 lets the caller supply that value itself. The
    // first failing pass ends the load.
    for (int pass = firstPass; pass <= lastPass; ++pass) {
      load.SetPass(pass);
      ParamArchive holder;
      EXPECT_TRUE(load.OpenSubclass("holder", holder));
      const LSError result = into.Serialize(holder);
      if (result != LSOK) return result;
    }
    return LSOK;
  }

  // The version matches the one Save writes. The body needs no line break of its own.
  static std::string Holder(const std::string& body) {
    return "version=1;\r\nclass holder\r\n{\r\n" + body + "\r\n};\r\n";
  }

  // Made anew for each test with the fixture, and outlives the values and namespaces that a test
  // body creates on it.
  GameState state;
};

TEST_F(ValueArchiveFixture, RoundTrips) {
  // Held for the whole test: the save records the namespace by name, and loading must find this
  // same object again through the state.
  Ref<GameDataNamespace> mission = new GameDataNamespace(&state, "mission");
  // The fragments are searched in the output of OneLine, so they must not contain tabs or line
  // breaks. check receives the value after both load passes.
  struct Case {
    const char* what;
    std::function<GameValue()> make;
    std::vector<std::string> fragments;  // in the saved text
    std::vector<std::string> absent;
    std::function<void(const GameValue&)> check;
  };
  // A value without a datum and a GameDataNothing are both saved as NOTHING and both load as a
  // value without a datum. A nil is marked by nil=1 and keeps its type.
  const Case cases[] = {
      {"scalar 2.5",
       [] { return GameValue(2.5f); },
       {"class data", "type[]={\"SCALAR\"};", "value=2.5;"},
       {},
       [](const GameValue& v) {
         // A failing ASSERT leaves just this lambda, so the rows after it are still tested.
         ASSERT_EQ(v.GetType(), GameScalar);
         EXPECT_EQ(v.GetScalar(), 2.5f);
       }},
      {"empty value",
       [] { return GameValue(); },
       {"class data", "type[]={\"NOTHING\"};"},
       {"value="},
       [](const GameValue& v) { EXPECT_TRUE(v.IsNull()); }},
      {"nothing datum",
       [] { return GameValue(new GameDataNothing()); },
       {"type[]={\"NOTHING\"};"},
       {},
       [](const GameValue& v) { EXPECT_TRUE(v.IsNull()); }},
      {"nil of STRING",
       [] { return GameValue(new GameDataNil(GameString)); },
       {"nil=1;", "type[]={\"STRING\"};"},
       {},
       [](const GameValue& v) {
         // Unlike the two rows before, a nil comes back as a real datum that still answers with
         // its type.
         ASSERT_FALSE(v.IsNull());
         EXPECT_TRUE(v.GetData()->IsNil());
         EXPECT_EQ(v.GetType(), GameString);
       }},
      {"int64",
       [] { return GameValue(new GameDataInt64(int64_t{1} << 40)); },
       {"type[]={\"INT64\"};"},
       {},
       [](const GameValue& v) {
         ASSERT_EQ(v.GetType(), GameInt64);
         // The low 32 bits of 1 << 40 are zero, so a value squeezed through an int32 on the way
         // would come back as 0.
         EXPECT_EQ(v.GetInt64(), int64_t{1} << 40);
       }},
      {"int32",
       [] { return GameValue(int32_t{-7}); },
       {"type[]={\"INT32\"};", "value=-7;"},
       {},
       [](const GameValue& v) {
         ASSERT_EQ(v.GetType(), GameInt32);
         EXPECT_EQ(v.GetInt32(), -7);
       }},
      {"bool and if",
       [] {
         // Both elements hold a truth value, so the saved type name is what tells BOOL and IF
         // apart when loading.
         return ArrayValue({GameValue(true), GameValue(new GameDataIf(true))});
       },
       {"type[]={\"BOOL\"};", "type[]={\"IF\"};"},
       {},
       [](const GameValue& v) {
         ASSERT_EQ(v.GetArray().Size(), 2);
         EXPECT_TRUE(v.GetArray()[0].GetBool());
         EXPECT_EQ(v.GetArray()[1].GetType(), GameIf);
         EXPECT_TRUE(v.GetArray()[1].GetBool());
       }},
      {"string",
       [] { return GameValue("alpha \"beta\""); },
       {"type[]={\"STRING\"};"},
       {},
       [](const GameValue& v) { EXPECT_STREQ(v.GetString().CStr(), "alpha \"beta\""); }},
      {"nested array",
       [] {
         // The last element is an empty value. It still takes a place, so items is 4 and Item3
         // exists, and it comes back as <null>.
         return ArrayValue({GameValue(1.0f), GameValue("a"), ArrayValue({GameValue(true)}), GameValue()});
       },
       {"class value", "items=4;", "class Item0", "class Item3"},
       {},
       [](const GameValue& v) {
         ASSERT_EQ(v.GetType(), GameArray);
         EXPECT_STREQ(v.GetText().CStr(), "[1,\"a\",[true],<null>]");
       }},
      {"empty array",
       [] { return ArrayValue({}); },
       {"type[]={\"ARRAY\"};"},
       {"class value"},
       [](const GameValue& v) {
         // No value class is written for an array without elements, and its absence loads as size
         // 0. A SCALAR without its value entry is an error instead, as the damaged saves show.
         ASSERT_EQ(v.GetType(), GameArray);
         EXPECT_EQ(v.GetArray().Size(), 0);
       }},
      {"namespace by name",
       [&] { return GameValue(mission.Get()); },
       {"name=\"mission\";"},
       {},
       [&](const GameValue& v) { EXPECT_EQ(v.GetData(), mission.Get()); }},
      {"with value",
       [&] { return GameValue(new GameDataWith(mission)); },
       {"type[]={\"WITH\"};", "class namespace"},
       {},
       [&](const GameValue& v) {
         // The type is asserted first because the static_cast below is valid only for a WITH
         // datum.
         ASSERT_EQ(v.GetType(), GameWith);
         EXPECT_EQ(static_cast<GameDataWith*>(v.GetData())->Namespace().Get(), mission.Get());
       }},
      {"while value",
       [&] {
         return GameValue(
             new GameDataWhile(Ref<GameData>(new GameDataCode(state, "_i < 3", nullptr))));
       },
       {"type[]={\"WHILE\"};", "class code"},
       {},
       [](const GameValue& v) {
         ASSERT_EQ(v.GetType(), GameWhile);
         const Ref<GameData>& condition = static_cast<GameDataWhile*>(v.GetData())->Condition();
         // A while can be made without code and then has no condition, so this is checked before
         // the text is taken.
         ASSERT_FALSE(condition.IsNull());
         EXPECT_STREQ(condition->GetText().CStr(), "{_i < 3}");
       }},
      {"code recompiled",
       [&] { return GameValue(new GameDataCode(state, "a = 1; a + 2", nullptr)); },
       {"type[]={\"CODE\"};", "value=\"a = 1; a + 2\";"},
       {},
       [](const GameValue& v) {
         ASSERT_EQ(v.GetType(), GameCode);
         const auto* code = static_cast<const GameDataCode*>(v.GetData());
         // The save holds the source text, so a compiled state with instructions shows that
         // loading compiled it again.
         EXPECT_TRUE(code->IsCompiled());
         EXPECT_GT(code->Instructions().Size(), 0);
       }},
  };
  for (const Case& c : cases) {
    // The checks run inside lambdas, where a failure would otherwise not say which row was being
    // tested.
    SCOPED_TRACE(c.what);
    const std::string text = Save(c.make());
    const std::string line = OneLine(text);
    for (const std::string& fragment : c.fragments) {
      EXPECT_NE(line.find(fragment), std::string::npos) << fragment << "\n" << text;
    }
    for (const std::string& fragment : c.absent) {
      EXPECT_EQ(line.find(fragment), std::string::npos) << fragment << "\n" << text;
    }
    GameValue loaded(7.0f);  // replaced by the load
    // Ends the test on failure, since check would otherwise look at the starting value 7.
    ASSERT_EQ(Load(text, loaded), LSOK) << text;
    c.check(loaded);
  }
}

TEST_F(ValueArchiveFixture, ArraysNestedBeyondTheWalkDepthAreNotSaved) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameValue deep = ArrayValue({GameValue(1.0f)});
  // The innermost array is level 1 and the loop adds kMaxValueNesting more, which makes the chain
  // one level too deep.
  for (int i = 1; i < kMaxValueNesting + 1; ++i) deep = ArrayValue({deep});
  // Done by hand because the Save helper expects LSOK, and here the refusal is the result.
  ParamArchiveSave save(1, Params());
  ParamArchive holder;
  ASSERT_TRUE(save.OpenSubclass("holder", holder));
  EXPECT_EQ(deep.Serialize(holder), LSStructure);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Array nested more than 1000 deep, not saved or loaded"));
  // The depth is counted again from the top for the next value.
  EXPECT_FALSE(Save(ArrayValue({ArrayValue({GameValue(2.0f)})})).empty());
}

TEST_F(ValueArchiveFixture, ArrayWithoutItemsLoadsInEntryOrder) {
  // Without an items count the elements follow the order of the entries, and the names Second and
  // First play no part. The entry "plain" is not a class, yet it takes a place as an empty value,
  // so the array has three elements.
  const std::string text = Holder(
      "class data{type[]={\"ARRAY\"};class value{"
      "class Second{class data{type[]={\"SCALAR\"};value=2;};};"
      "plain=5;"
      "class First{class data{type[]={\"STRING\"};value=\"x\";};};};};");
  GameValue loaded;
  ASSERT_EQ(Load(text, loaded), LSOK);
  EXPECT_STREQ(loaded.GetText().CStr(), "[2,<null>,\"x\"]");
}

TEST_F(ValueArchiveFixture, DamagedOrForeignSavesLoadEmptyOrFail) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  struct Case {
    const char* what;
    const char* body;
    LSError error;
    const char* logged;  // a fragment of a report line, or null
  };
  // Two outcomes: an unknown or missing type gives LSOK with an empty value, while a known type
  // with missing data or an impossible count is an error. A count of 2000000000 with one element
  // present and a count of -1 both give LSStructure.
  const Case cases[] = {
      {"type no longer registered", "class data{type[]={\"OLDTYPE\"};value=1;};", LSOK,
       "Unknown variable type OLDTYPE"},
      {"no data class", "other=1;", LSOK, nullptr},
      {"no type", "class data{value=1;};", LSOK, nullptr},
      {"while from a file without type", "class data{class code{type[]={\"NOTHING\"};};};", LSOK,
       nullptr},
      {"value missing", "class data{type[]={\"SCALAR\"};};", LSNoEntry, nullptr},
      {"element count beyond the elements",
       "class data{type[]={\"ARRAY\"};class value{items=2000000000;"
       "class Item0{class data{type[]={\"SCALAR\"};value=1;};};};};",
       LSStructure, nullptr},
      {"negative element count", "class data{type[]={\"ARRAY\"};class value{items=-1;};};",
       LSStructure, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder spans all rows, so without this a report from an earlier row could satisfy a
    // later one.
    recorded.Clear();
    // Starts with a number, so that an empty value afterwards shows that the load cleared it.
    GameValue loaded(1.0f);
    EXPECT_EQ(Load(Holder(c.body), loaded), c.error);
    if (c.error == LSOK) {
      EXPECT_TRUE(loaded.IsNull());
    }
    if (c.logged != nullptr) {
      EXPECT_TRUE(recorded.Contains(Slot::LstF, c.logged));
    }
  }
}

TEST_F(ValueArchiveFixture, SecondPassReportsAMismatchedType) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameValue loaded(2.5f);  // made by the first pass
  const std::string text = Holder("class data{type[]={\"STRING\"};value=\"x\";};");
  // Pass 2 alone compares the type in the text with the type already held. The report gives the
  // path of the entry, then the type read, then the type held.
  EXPECT_EQ(Load(text, loaded, 2, 2), LSStructure);
  EXPECT_TRUE(
      recorded.Contains(Slot::LstF, "holder/data.type: Value type not matching: STRING != SCALAR"));
  // The second pass re-reads the type only: a matching one is fine.
  EXPECT_EQ(Load(Holder("class data{type[]={\"SCALAR\"};value=9;};"), loaded, 2, 2), LSOK);
  // The 9 in the text is not taken over: pass 2 leaves the number as it was.
  EXPECT_EQ(loaded.GetScalar(), 2.5f);
}

TEST_F(ValueArchiveFixture, NamespaceUnknownAtLoadLoadsEmpty) {
  Ref<GameDataNamespace> gone = new GameDataNamespace(&state, "gone");
  const std::string text = Save(GameValue(gone.Get()));
  // The handle given to Save was a temporary, so this drops the last one made here, and the saved
  // name no longer finds a namespace in the state.
  gone = nullptr;
  GameValue loaded(1.0f);
  ASSERT_EQ(Load(text, loaded), LSOK);
  EXPECT_TRUE(loaded.IsNull());
}

TEST_F(ValueArchiveFixture, ArchiveBelowTheDataVersionSkipsValues) {
  // Version 0 is too old for values: Serialize answers LSOK, leaves the value as it is and writes
  // no data class.
  ParamArchiveSave save(0, Params());
  GameValue value(3.0f);
  EXPECT_EQ(value.Serialize(save), LSOK);
  EXPECT_EQ(value.GetScalar(), 3.0f);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  EXPECT_EQ(std::string(out.GetData(), out.GetTotal()).find("data"), std::string::npos);
}

}  // namespace
