/*
 * Checks the set algebra of GameType, the table that turns type records into names and finds them
 * again, and the form in which a type is saved. The algebra tests compare operator results with
 * the predefined constants, and the table tests each start from a fresh WithCoreTypes table. The
 * saved-form tests pass through TypeHolder: SavedText writes one, SavedNames reads the raw names
 * back out of that text, and LoadType feeds a hand-written entry to the loader in pass 1.
 */
#include "exprscript/game_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/load_save_error.h"
#include "banks/streams/output_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_archive.h"
#include "exprscript/game_type_table.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// One row of the algebra table. The operators run while the table is being built, so a wrong
// result is traced through the row's name.
struct AlgebraCase {
  const char* name;
  GameType result;
  GameType expected;
};

TEST(GameTypeAlgebraTest, UnionsAndIntersectionsGiveTheSetResult) {
  const GameType empty;
  const AlgebraCase cases[] = {
      {"Scalar|Scalar", GameScalar | GameScalar, GameScalar},
      {"Scalar|Any", GameScalar | GameAny, GameAny},
      {"Any|Scalar", GameAny | GameScalar, GameAny},
      {"Any&String", GameAny & GameString, GameString},
      {"String&Any", GameString & GameAny, GameString},
      {"Scalar&String", GameScalar & GameString, empty},
      {"Numeric&Int32", GameNumeric & GameInt32, GameInt32},
      {"Int32&Numeric", GameInt32 & GameNumeric, GameInt32},
      {"Numeric&String", GameNumeric & GameString, empty},
      {"empty|String", empty | GameString, GameString},
      {"String|empty", GameString | empty, GameString},
      {"empty&Any", empty & GameAny, empty},
      // One member left after an intersection is the simple type.
      {"Numeric&(Scalar|String)", GameNumeric & (GameScalar | GameString), GameScalar},
      // Canonical order: the same set whichever side came first.
      {"String|Scalar", GameString | GameScalar, GameScalar | GameString},
      {"Scalar|Int32|Int64", GameScalar | GameInt32 | GameInt64, GameNumeric},
      {"(Int32|String)|(Scalar|Array)", (GameInt32 | GameString) | (GameScalar | GameArray),
       GameInt32 | GameScalar | GameArray | GameString},
      {"(Int32|String|Array)&(String|Int32|Bool)",
       (GameInt32 | GameString | GameArray) & (GameString | GameInt32 | GameBool),
       GameInt32 | GameString},
  };
  for (const AlgebraCase& c : cases) {
    EXPECT_TRUE(c.result == c.expected) << c.name;
  }
}

TEST(GameTypeAlgebraTest, ShapesAfterOperations) {
  const GameType scalarOrString = GameScalar | GameString;
  EXPECT_EQ(scalarOrString.MemberCount(), 2);
  EXPECT_FALSE(scalarOrString.IsSimple());
  EXPECT_FALSE(scalarOrString == GameScalar);
  EXPECT_TRUE((GameScalar & GameString).IsEmpty());
  // GameNumeric holds INT32, INT64 and SCALAR, so its overlap with STRING has no members and
  // equals a default-made type. No members is a different value from GameAny.
  EXPECT_TRUE(GameType() == (GameNumeric & GameString));
  EXPECT_FALSE(GameType() == GameAny);
  // Normalised: a union narrowed to one member is stored as a simple type.
  EXPECT_TRUE((GameNumeric & GameInt64).IsSimple());
  // Narrowing in place: {INT32, INT64, SCALAR} against {SCALAR, BOOL} leaves SCALAR alone, and
  // Single() then gives the same record pointer as the constant.
  GameType narrowed = GameNumeric;
  narrowed &= GameScalar | GameBool;
  EXPECT_EQ(narrowed.Single(), GameScalar.Single());
}

TEST(GameTypeAlgebraTest, CopiesAreIndependent) {
  GameType a = GameScalar | GameString;
  const GameType b = a;
  // b still having two members shows that growing a does not write into storage shared with its
  // copy. Assigning b back then has to drop the third member.
  a |= GameArray;
  EXPECT_EQ(b.MemberCount(), 2);
  EXPECT_EQ(a.MemberCount(), 3);
  a = b;
  EXPECT_TRUE(a == b);
}

TEST(GameTypeAlgebraTest, ControlAndSwitchTypes) {
  // GameAny counts as a switch type but not as a control type. In a union, one control or switch
  // member among plain ones is enough.
  EXPECT_FALSE(GameAny.IsControlType());
  EXPECT_TRUE(GameAny.IsSwitchType());
  EXPECT_TRUE(GameWhile.IsControlType());
  EXPECT_TRUE((GameScalar | GameWith).IsControlType());
  EXPECT_FALSE(GameScalar.IsControlType());
  EXPECT_FALSE(GameIf.IsSwitchType());
  EXPECT_TRUE((GameSwitch | GameString).IsSwitchType());
}

TEST(GameTypeAlgebraTest, UnionConstantsHoldTheirMembersInOrder) {
  // The count is asserted first because Member(2) needs three members to be there.
  ASSERT_EQ(GameNumeric.MemberCount(), 3);
  EXPECT_EQ(GameNumeric.Member(0)->typeName, "INT32");
  EXPECT_EQ(GameNumeric.Member(2)->typeName, "SCALAR");
  EXPECT_EQ(GameControlTypes.MemberCount(), 6);
  EXPECT_EQ(GameCodeOrString.Member(0)->typeName, "STRING");
}

// Type tables and names.

TEST(GameTypeTableTest, FindsRecordsIgnoringCase) {
  const GameTypeTable table = GameTypeTable::WithCoreTypes();
  ASSERT_EQ(table.Size(), kCoreTypeCount);
  EXPECT_EQ(table.FindType("scalar"), GameScalar.Single());
  EXPECT_EQ(table.FindType("Code"), GameCode.Single());
  // A name without a record gives null, not the record of ANY.
  EXPECT_EQ(table.FindType("OBJECT"), nullptr);
  EXPECT_EQ(table.FindTypeIndex(GameBool.Single()), 3);
}

TEST(GameTypeTableTest, TypeNamesJoinMatchingRecordsInTableOrder) {
  const GameTypeTable table = GameTypeTable::WithCoreTypes();
  EXPECT_EQ(table.GetTypeNames(GameAny), "ANY");
  EXPECT_EQ(table.GetTypeNames(GameNothing), "NOTHING");
  EXPECT_EQ(table.GetTypeNames(GameString | GameScalar), "SCALAR,STRING");
  // A type without members has no names, which keeps it apart from ANY.
  EXPECT_EQ(table.GetTypeNames(GameType()), "");
  // GetTypeName gives the names for display, GetTypeNames the upper-case ones used in saves.
  // Without a string table entry the display name falls back to a lower-case text.
  EXPECT_EQ(table.GetTypeName(GameIf | GameCode), "if,code");
}

TEST(GameTypeTableTest, DisplayNamesComeFromTheStringTables) {
  // The keys are STR_EVAL_TYPE followed by the saved name. WHILE has no row here, so the union
  // below mixes looked-up names with the fallback "while".
  const std::string text =
      "\"LANGUAGE\",\"English\"\n\"STR_EVAL_TYPESCALAR\",\"Number\"\n\"STR_EVAL_TYPEBOOL\","
      "\"Bool\"\n"
      "\"STR_EVAL_TYPEANY\",\"Anything\"\n\"STR_EVAL_TYPENOTHING\",\"Nothing\"\n";
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_TRUE(TheStringtables().Load("exprscript_test", in, 1.0f, true, StringtableForm::Text));
  const GameTypeTable table = GameTypeTable::WithCoreTypes();
  EXPECT_EQ(table.GetTypeName(GameBool | GameScalar | GameWhile), "Number,Bool,while");
  EXPECT_EQ(table.GetTypeName(GameAny), "Anything");
  EXPECT_EQ(table.GetTypeName(GameNothing), "Nothing");
  // The table set outlives this test, so a table left loaded would change the display names seen
  // by later tests in the same process.
  TheStringtables().Unload("exprscript_test");
}

TEST(GameTypeTableTest, LaterRecordsFollowTheCoreOnesInUnions) {
  // Static because a GameType refers to a type by the address of its record, which must stay valid
  // while types made from it are in use.
  static const GameTypeInfo kObject("OBJECT", nullptr, "object", "Object", "", "Default");
  GameTypeTable table = GameTypeTable::WithCoreTypes();
  table.Register(kObject);
  // Registering the same record again adds nothing: the size grows by one, not by two.
  table.Register(kObject);
  EXPECT_EQ(table.Size(), kCoreTypeCount + 1);
  // The new record is given first, yet SCALAR becomes member 0. Core records sort ahead of later
  // ones, so both operand orders build the same union.
  const GameType objectOrScalar = GameType(&kObject) | GameScalar;
  EXPECT_TRUE(objectOrScalar == (GameScalar | GameType(&kObject)));
  EXPECT_EQ(objectOrScalar.Member(0), GameScalar.Single());
  EXPECT_EQ(table.GetTypeNames(objectOrScalar), "SCALAR,OBJECT");
}

TEST(GameTypeTableTest, CreatingAnyReportsAndGivesNothing) {
  // Has to be in place before create is called, as it captures the report made there. ANY does
  // have a creator, so a caller gets a report and a null datum instead of a null function pointer.
  RecordingFrameFunctions recorded;
  const GameTypeInfo& any = *GameAny.Single();
  ASSERT_NE(any.create, nullptr);
  EXPECT_EQ(any.create(nullptr), nullptr);
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Instance of any should never be created"));
}

// Saved form.

class TypeHolder final : public SerializeClass {
 public:
  // The type writes its "type" entry straight into the class opened for the holder, which is where
  // SavedNames looks for it.
  LSError Serialize(ParamArchive& archive) override { return type.Serialize(archive); }
  GameType type;
};

std::string SavedText(const GameType& type) {
  TypeHolder holder;
  holder.type = type;
  ParamArchiveSave save(1);
  EXPECT_EQ(save.SerializeObject("value", holder, 0), LSOK);
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  // Built from pointer and length, so the result does not rely on a terminating zero in the
  // stream's buffer.
  return std::string(out.GetData(), out.GetTotal());
}

// Wraps one entry in a minimal archive text and loads it. The line must bring its own line break,
// as the closing brace follows directly. The checks use EXPECT because ASSERT cannot be used in a
// function that returns a value.
LSError LoadType(const std::string& typeLine, GameType& type) {
  const std::string text = "version=1;\r\nclass value\r\n{\r\n" + typeLine + "};\r\n";
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  load.SetPass(1);
  TypeHolder holder;
  holder.type = GameBool;  // must be cleared by the load
  const LSError result = load.SerializeObject("value", holder, 0);
  // Handed back even when the load failed, so that a test can see what a failed load leaves
  // behind.
  type = holder.type;
  return result;
}

// The names saved under "type", read back as plain texts.
std::vector<std::string> SavedNames(const GameType& type) {
  // Reads the array directly instead of through GameType::Serialize, so the names are seen exactly
  // as stored and not as the loader understands them.
  const std::string text = SavedText(type);
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  load.SetPass(1);
  ParamArchive value;
  EXPECT_TRUE(load.OpenSubclass("value", value));
  AutoArray<RString> names;
  EXPECT_EQ(value.SerializeStringArray("type", names, 0), LSOK);
  load.CloseSubclass(value);
  std::vector<std::string> result;
  for (const RString& name : names) result.emplace_back(name.CStr());
  return result;
}

TEST(GameTypeSavedFormTest, SavesMemberNames) {
  EXPECT_EQ(SavedNames(GameString | GameScalar), (std::vector<std::string>{"SCALAR", "STRING"}));
  EXPECT_EQ(SavedNames(GameAny), std::vector<std::string>{"ANY"});
  // The empty type saves one empty name, which loads as Any.
  EXPECT_EQ(SavedNames(GameType()), std::vector<std::string>{""});
}

TEST(GameTypeSavedFormTest, LoadsNamesIntoTypes) {
  struct Case {
    const char* line;
    GameType expected;
  };
  // Order, letter case and repeats make no difference: "SCALAR" and "scalar" give one member. An
  // empty name stands for Any, and since a union with Any is Any, one empty name widens the whole
  // list.
  const Case cases[] = {
      {"type[]={\"scalar\"};\r\n", GameScalar},
      {"type[]={\"\"};\r\n", GameAny},
      {"type[]={\"STRING\",\"SCALAR\"};\r\n", GameScalar | GameString},
      {"type[]={\"SCALAR\",\"\",\"STRING\"};\r\n", GameAny},
      {"type[]={\"SCALAR\",\"scalar\"};\r\n", GameScalar},
  };
  for (const Case& c : cases) {
    GameType loaded;
    EXPECT_EQ(LoadType(c.line, loaded), LSOK) << c.line;
    EXPECT_TRUE(loaded == c.expected) << c.line;
  }
}

TEST(GameTypeSavedFormTest, UnknownNamesAreReportedAndSkipped) {
  const vorn::test::ReportLogOpen logs;
  RecordingFrameFunctions recorded;
  GameType loaded;
  // An unregistered name adds no member and is not an error, so what remains is BOOL and not Any.
  EXPECT_EQ(LoadType("type[]={\"BANANA\",\"bool\"};\r\n", loaded), LSOK);
  EXPECT_TRUE(loaded == GameBool);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Unknown variable type BANANA"));
}

TEST(GameTypeSavedFormTest, MissingTypeIsNoEntryAndLeavesTheTypeEmpty) {
  // A missing entry differs from an empty name: it gives LSNoEntry and a type without members,
  // where the empty name gives LSOK and Any.
  GameType loaded = GameScalar;
  EXPECT_EQ(LoadType("other=1;\r\n", loaded), LSNoEntry);
  EXPECT_TRUE(loaded.IsEmpty());
}

}  // namespace
