/*
 * Takes string tables through loading, lookup, editing and saving, mostly once for each form that
 * CreateStringTable makes from its readOnly flag. The cases feed one shared XML sample, hostile
 * text or rows added by hand to a table that a small holder releases when the test ends. Row and
 * node numbers returned by one call are handed to the next, and keys come back in different letter
 * case to show that lookups ignore it. The saving cases go through files in a temporary folder and
 * load the result into a fresh table, so that what is checked is what reached the file.
 */
#include "src/system/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/system/support/engine_files.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

// Packages, nested containers, several languages, comments, extra
// attributes, a key in two containers, keys differing only in case and
// keys that must be skipped.
constexpr const char* kSampleTable = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Project name="Menus">
  <Package name="Main">
    <Key ID="STR_Play" note="button" width="120" shown="true">
      <!-- The play button -->
      <Original>Play</Original>
      <English>Play</English>
      <German>Spielen</German>
    </Key>
    <Container name="Options">
      <Key ID="str_volume">
        <Original>Volume</Original>
        <Czech>Hlasitost</Czech>
      </Key>
      <Container name="Deep">
        <Key ID="STR_Quit" note="">
          <English>Quit  now</English>
          <German>Beenden</German>
        </Key>
      </Container>
    </Container>
    <Container name="Again">
      <Key ID="str_PLAY"><English>Second play</English></Key>
    </Container>
    <Container><Key ID="STR_Hidden"><English>Never</English></Key></Container>
    <Key ID="STR_NoText"><Czech>Jen cesky</Czech></Key>
    <Key ID="STR_Empty"><English></English></Key>
    <Key><English>No id</English></Key>
  </Package>
  <Package name="">
    <Key ID="STR_Skipped"><English>Skipped</English></Key>
  </Package>
</Project>
)";

// Only the type and the name matter to these tests. The name is what an attribute in the XML is
// matched against, and the type decides how its value is kept.
BaseVariableDef Column(int32_t type, const char* name) {
  return BaseVariableDef(type, name, 0, nullptr, "", nullptr, nullptr,
                         std::vector<std::pair<std::string, int32_t>>{}, 0);
}

struct TableRef {
  // Releasing in the destructor also covers a failed ASSERT, which returns from the test body
  // early.
  explicit TableRef(bool readOnly) : table(CreateStringTable(readOnly)) {}
  ~TableRef() { table->Release(); }
  StringTable* operator->() const { return table; }
  StringTable* table;
};

// Comparing strings rather than pointers makes EXPECT_EQ look at the contents, and a null text
// shows up as "<null>" instead of being passed to the string constructor, which must not get null.
std::u16string Text(const char16_t* text) {
  return text != nullptr ? std::u16string(text) : std::u16string(u"<null>");
}

// The parameter is the readOnly flag handed to CreateStringTable, so each TEST_P body must hold
// for both forms.
class StringTableForms : public ::testing::TestWithParam<bool> {};

TEST_P(StringTableForms, LoadsKeysOfTheLanguageWithOriginalAsFallBack) {
  TableRef table(GetParam());
  // The three rows are str_play, str_volume and str_quit. The second STR_Play joins the first,
  // STR_NoText has neither English nor Original, STR_Empty has an empty text, one key has no ID,
  // and STR_Hidden and STR_Skipped sit in a container and a package without a usable name.
  ASSERT_EQ(table->LoadText(kSampleTable, "english"), 3);
  EXPECT_EQ(Text(table->GetTextByKey("STR_PLAY")), u"Play");
  EXPECT_EQ(Text(table->GetTextByKey("str_play")), u"Play");
  EXPECT_EQ(Text(table->GetTextByKey("STR_Volume")), u"Volume");   // only "Original"
  EXPECT_EQ(Text(table->GetTextByKey("STR_QUIT")), u"Quit  now");  // white space kept
  for (const char* missing : {"STR_NoText", "STR_Empty", "STR_Hidden", "STR_Skipped", "STR_X"}) {
    EXPECT_EQ(table->GetTextByKey(missing), nullptr) << missing;
    EXPECT_EQ(table->FindRow(missing), -1) << missing;
  }
  // The language is matched without regard to case: "GERMAN" finds the <German> elements. The
  // count is three again, since the volume key has no German and takes its Original.
  TableRef german(GetParam());
  ASSERT_EQ(german->LoadText(kSampleTable, "GERMAN"), 3);
  EXPECT_EQ(Text(german->GetTextByKey("str_play")), u"Spielen");
  EXPECT_EQ(Text(german->GetTextByKey("str_volume")), u"Volume");
}

TEST_P(StringTableForms, BuildsTheNodeTreeAndListsARowInEveryNodeThatHasIt) {
  TableRef table(GetParam());
  ASSERT_EQ(table->LoadText(kSampleTable, "english"), 3);
  std::string name;
  // Node 0 is the root that loading makes. Below it the sample gives Main, which holds Options and
  // Again, and Options holds Deep.
  ASSERT_TRUE(table->GetNodeName(name, 0));
  EXPECT_EQ(name, "root");
  const int32_t main = table->GetNodeFirstChild(0);
  table->GetNodeName(name, main);
  EXPECT_EQ(name, "Main");
  EXPECT_EQ(table->GetNodeNextSibling(main), -1);  // the unnamed package is skipped
  const int32_t options = table->GetNodeFirstChild(main);
  const int32_t deep = table->GetNodeFirstChild(options);
  const int32_t again = table->GetNodeNextSibling(options);
  table->GetNodeName(name, deep);
  EXPECT_EQ(name, "Deep");
  EXPECT_EQ(table->GetNodeParent(deep), options);
  EXPECT_EQ(table->GetNodeNextSibling(again), -1);  // the nameless container is skipped

  // This one row is listed under two nodes, Main and Again, because "str_PLAY" in Again folds to
  // the same key.
  const int32_t play = table->FindRow("STR_Play");
  std::string key;
  ASSERT_EQ(table->GetNodeRowCount(again), 1);
  table->GetNodeRowKey(key, again, 0);
  EXPECT_EQ(key, "str_play");
  EXPECT_EQ(Text(table->GetNodeRowText(again, 0)), u"Play");  // the first text wins
  // For a row listed in several nodes the answer is the one that had it first, here Main and not
  // Again.
  EXPECT_EQ(table->FindNodeOfRow(play), main);
  // Again has a single row, so index 1 is just past its end, and 99 is no node at all. Both give
  // null.
  EXPECT_EQ(table->GetNodeRowText(again, 1), nullptr);
  EXPECT_EQ(table->GetNodeRowText(99, 0), nullptr);
}

TEST_P(StringTableForms, AttributesNamedLikeColumnsBecomeCellsOfTheirType) {
  TableRef table(GetParam());
  // The columns exist before the load, which then fills their cells from the attributes of the
  // same name.
  const int32_t note = table->AddColumn(Column(kPropertyString, "note"));
  const int32_t width = table->AddColumn(Column(kPropertyInt, "width"));
  // Column names are unique whatever the type: a second "note" is refused even though it asks for
  // an integer.
  EXPECT_EQ(table->AddColumn(Column(kPropertyInt, "note")), -1);
  ASSERT_EQ(table->LoadText(kSampleTable, "english"), 3);
  const int32_t play = table->FindRow("str_play");
  EXPECT_STREQ(table->GetCellString(play, note), "button");
  EXPECT_EQ(table->GetCellString(play, width), nullptr);                       // not a string cell
  EXPECT_EQ(table->GetCellString(table->FindRow("str_quit"), note), nullptr);  // empty value
  EXPECT_EQ(table->FindColumn("width"), width);
  EXPECT_EQ(table->GetColumnByName("width")->Index(), width);
  // With two columns the valid indexes are 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(table->GetColumn(2), nullptr);
  // Columns survive a new load; only ClearAll drops them.
  table->LoadText(kSampleTable, "english");
  EXPECT_EQ(table->GetColumnCount(), 2);
  table->ClearAll();
  EXPECT_EQ(table->GetColumnCount(), 0);
  EXPECT_EQ(table->FindColumn("note"), -1);
}

TEST_P(StringTableForms, TextThatIsNoTableLeavesItEmpty) {
  // In order: nothing at all, a wrong root element, elements left open, the first two bytes of a
  // three-byte UTF-8 character, and plain words.
  for (const char* text :
       {"",
        "<Projekt name=\"x\"><Package name=\"a\"><Key ID=\"k\"><English>t</English></Key>"
        "</Package></Projekt>",
        "<Project name=\"x\"><Package name=\"a\">", "\xE2\x82", "not xml at all"}) {
    // The good load comes first so that the zero counts below prove that a failed load drops the
    // earlier rows, not merely that it adds none.
    TableRef table(GetParam());
    ASSERT_EQ(table->LoadText(kSampleTable, "english"), 3);
    EXPECT_EQ(table->LoadText(text, "english"), 0) << text;
    EXPECT_EQ(table->GetRowCount(), 0);
    EXPECT_EQ(table->GetTextByKey("str_play"), nullptr);
  }
}

TEST_P(StringTableForms, RefusesNestingDeeperThanAnyTableNeeds) {
  std::string deep = "<Project name=\"x\"><Package name=\"p\">";
  // A reader that called itself once for each level could run out of stack here, so the test is
  // also that the call returns at all.
  for (int i = 0; i < 100000; ++i) deep += "<Container name=\"c\">";
  TableRef table(GetParam());
  EXPECT_EQ(table->LoadText(deep, "english"), 0);
}

TEST_P(StringTableForms, StopsAddingRowsOnceTheLinksCannotAddressMore) {
  TableRef table(GetParam());
  // Scattered keys keep the key tree shallow.
  const auto key = [](uint32_t i) { return "k" + std::to_string(i * 2654435761u); };
  // The multiplier in the key is odd, so multiplying modulo 2^32 maps different i to different
  // numbers and no two keys collide. Each add must therefore open the next row.
  for (uint32_t i = 0; i < StringTable::kMaxRows; ++i)
    ASSERT_EQ(table->AddRow(key(i), u"t", u""), static_cast<int32_t>(i));
  // Capturing starts after the fill, so that the single line expected below can only come from the
  // adds that follow.
  test::EngineLogCapture log;
  EXPECT_EQ(table->AddRow("one_more", u"t", u""), -1);
  // key(0) is "k0", so "K0" is the first row in other letter case. Existing keys must be looked up
  // before the limit is applied, or this would answer -1.
  EXPECT_EQ(table->AddRow("K0", u"other", u""), 0);  // existing keys still answer
  EXPECT_EQ(table->AddRow(key(40000), u"other", u""), 40000);
  EXPECT_EQ(table->GetRowCount(), static_cast<int32_t>(StringTable::kMaxRows));
  // One line for three adds: the refusal is logged with its key, and the two adds that found a row
  // log nothing.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("one_more"), std::string::npos);
  EXPECT_EQ(table->FindRow(key(65534)), 65534);
}

TEST_P(StringTableForms, FindsKeysOfEveryLengthIgnoringCaseButNotPrefixesOrNearMisses) {
  TableRef table(GetParam());
  // Lengths around the hash's eight-character step and past the length a
  // looked-up key is folded in place for; bytes above ASCII are kept as they are.
  const std::vector<std::string> keys = {"",
                                         "A",
                                         "Str_Ui_7",
                                         "Str_Ui_78",
                                         "STR_\xC3\x89t\xC3\xA9_16chars",
                                         std::string(96, 'Q'),
                                         std::string(97, 'Q'),
                                         std::string(300, 'z') + "END"};
  // The empty key is a valid one and takes row 0.
  for (size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(table->AddRow(keys[i], u"t", u""), static_cast<int32_t>(i)) << i;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string flipped = keys[i];
    // Only ASCII letters are flipped. The bytes of the accented letters stay as they are, because
    // folding must not touch them.
    for (char& c : flipped)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(table->FindRow(flipped), static_cast<int32_t>(i)) << i;
    EXPECT_EQ(table->AddRow(flipped, u"other", u""), static_cast<int32_t>(i)) << i;
  }
  // Each of these is one step from a stored key: cut short by a character, different in the last
  // one, or longer by one. In the accented key 0xC3 becomes 0xE3, which differs by 0x20, the same
  // bit that separates 'A' from 'a', so a fold that set this bit in any byte would wrongly match.
  for (const std::string& missing :
       {std::string("Str_Ui_"), std::string("Str_Ui_79"), std::string(98, 'Q'),
        std::string("STR_\xE3\x89t\xC3\xA9_16chars"), std::string(300, 'z') + "ENd!"})
    EXPECT_EQ(table->FindRow(missing), StringTable::kNone) << missing;
}

TEST_P(StringTableForms, FoldsOnlyTheLettersAToZInEveryBytePosition) {
  TableRef table(GetParam());
  // Each byte value filling whole eight-byte steps and the tail after them:
  // only 'A'..'Z' meet their lower-case forms; the neighbours '@', '[', '`',
  // '{' and bytes above ASCII (0xC1 is 'A' | 0x80) stay apart.
  const auto key = [](int byte) { return std::string(19, static_cast<char>(byte)); };
  const auto lower = [](int byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; };
  std::vector<int32_t> rowOf(256, StringTable::kNone);
  int32_t rows = 0;
  // Upper case comes before lower case in this order. Bytes 1 to 64 take rows 0 to 63 and 'A' (65)
  // opens row 64; when 'a' (97) comes, rowOf[97] already holds 64 and the add must answer 64
  // instead of opening a row.
  for (int byte = 1; byte < 256; ++byte) {
    const int32_t row = table->AddRow(key(byte), u"t", u"");
    if (rowOf[lower(byte)] == StringTable::kNone) {
      ASSERT_EQ(row, rows++) << byte;
      rowOf[lower(byte)] = row;
    } else {
      EXPECT_EQ(row, rowOf[lower(byte)]) << byte;
    }
  }
  // 255 byte values, less the 26 capitals and small letters that share a row: 229.
  EXPECT_EQ(table->GetRowCount(), 255 - 26);
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(table->FindRow(key(byte)), rowOf[lower(byte)]) << byte;
    EXPECT_NE(table->GetTextByKey(key(byte)), nullptr) << byte;
  }
}

TEST(StringTableKeyHash, IsTheLowerCaseKeyTimes37PlusEachSignedCharacter) {
  // The plain definition, one character at a time, to hold the real hash against. "Ab" gives 97 *
  // 37 + 98 = 3687. Going through signed char makes 0xFF add -1, modulo 2^32, whether or not plain
  // char is signed on the platform.
  const auto reference = [](std::string_view key) {
    uint32_t hash = 0;
    for (char c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      hash = hash * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return hash;
  };
  // The lengths lie below, at and beyond multiples of eight. The last literal is split because the
  // C of "CaseKey" would otherwise be read as another hex digit of \xA9.
  for (const std::string key : {"", "a", "Z", "abcdefg", "ABCDEFGH", "Str_Ui_123456789",
                                "\xFF\x80Mixed\xC3\xA9"
                                "CaseKey_Longer_Than_Sixteen"})
    EXPECT_EQ(StringTableKeyHash(key), reference(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyAndEditable, StringTableForms, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReadOnly" : "Editable"; });

// Loading still fills this form; it is the later edits, the comments and saving that it turns
// down.
TEST(StringTableReadOnly, RefusesEditsAndKeepsNoComments) {
  TableRef table(true);
  ASSERT_EQ(table->LoadText(kSampleTable, "english"), 3);
  EXPECT_EQ(table->AddNodeRow(0, "new", u"x", u""), -1);
  EXPECT_FALSE(table->SetTextByKey("str_play", u"x"));
  EXPECT_FALSE(table->SetRowText(0, u"x"));
  // Row 0 is str_play, which does have a comment in the sample.
  EXPECT_EQ(table->GetRowComment(0), nullptr);
  EXPECT_FALSE(table->Save("/nonexistent/never.xml", "english"));
}

TEST(StringTableReadOnly, PoolHoldsLowerCaseKeysAndEvenAlignedTexts) {
  auto* table = static_cast<IStringTableRO*>(CreateStringTable(true));
  table->AddRow("AbC", u"xy", u"comment");
  // A two-letter key takes three bytes with its terminator, an odd number, so this row is the one
  // that needs the filler byte before its text. The comment given to the first row takes no room
  // in the pool.
  table->AddRow("de", u"z", u"");
  // "abc\0" (4), "xy\0" (6), "de\0" + filler (4), "z\0" (4)
  EXPECT_EQ(table->PoolLength(), 18u);
  std::string key;
  const char16_t* text = nullptr;
  table->GetRow(0, key, &text);
  EXPECT_EQ(key, "abc");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % 2, 0u);
  EXPECT_EQ(Text(table->GetTextByKey("DE")), u"z");
  table->Release();
}

class StringTableSaving : public test::EngineFilesTest {};

TEST_F(StringTableSaving, WritesOneLanguageBackKeepingTheRestOfTheFile) {
  const std::string path = Write("menus.xml", kSampleTable);
  TableRef table(false);
  table->AddColumn(Column(kPropertyString, "note"));
  // Czech also gives three rows, but not the same ones: str_play through its Original, str_volume,
  // and STR_NoText, while STR_Quit has neither Czech nor Original.
  ASSERT_EQ(table->Load(path.c_str(), "czech"), 3);
  EXPECT_EQ(Text(table->GetRowComment(table->FindRow("str_play"))), u" The play button ");
  ASSERT_TRUE(table->SetTextByKey("STR_Volume", u"Hlasitost zvuku \u010D"));
  // Setting a text never adds a key; new ones go in through AddNodeRow below.
  EXPECT_FALSE(table->SetTextByKey("STR_Nothing", u"x"));
  ASSERT_TRUE(table->SetRowComment(table->FindRow("str_volume"), u"Slider label"));
  // Column 0 is "note", the only one added. Emptying the cell is how the attribute gets removed
  // from the file on saving.
  table->SetCellString(table->FindRow("str_play"), 0, "");
  const int32_t options = table->GetNodeFirstChild(table->GetNodeFirstChild(0));
  ASSERT_GE(table->AddNodeRow(options, "STR_New", u"Nov\u00FD", u""), 0);
  // Saving goes onto the file that was loaded, so the other languages and unknown attributes
  // checked below must survive from what is already there.
  ASSERT_TRUE(table->Save(path.c_str(), "czech"));

  const std::string saved = Read("menus.xml");
  EXPECT_NE(saved.find("<German>Spielen</German>"), std::string::npos);
  EXPECT_NE(saved.find("<!-- The play button -->"), std::string::npos);
  EXPECT_NE(saved.find("width=\"120\""), std::string::npos);    // not a column: kept
  EXPECT_EQ(saved.find("note=\"button\""), std::string::npos);  // emptied column: removed
  // U+010D is written as the UTF-8 bytes C4 8D.
  EXPECT_NE(saved.find("<Czech>Hlasitost zvuku \xC4\x8D</Czech>"), std::string::npos);
  EXPECT_NE(saved.find("<!--Slider label-->"), std::string::npos);
  EXPECT_EQ(saved.find("Package name=\"main\""), std::string::npos);  // matched, not added

  TableRef reloaded(false);
  ASSERT_EQ(reloaded->Load(path.c_str(), "czech"), 4);
  EXPECT_EQ(Text(reloaded->GetTextByKey("str_new")), u"Nov\u00FD");
  EXPECT_EQ(reloaded->FindNodeOfRow(reloaded->FindRow("str_new")),
            reloaded->GetNodeFirstChild(reloaded->GetNodeFirstChild(0)));
  EXPECT_EQ(Text(reloaded->GetTextByKey("str_play")), u"Play");  // Original fall-back
  TableRef english(false);
  ASSERT_EQ(english->Load(path.c_str(), "english"), 3);  // the new key has no English
  EXPECT_EQ(Text(english->GetTextByKey("str_quit")), u"Quit  now");
}

TEST_F(StringTableSaving, MakesANewFileWithTheDeclarationAndProject) {
  TableRef table(false);
  // A parent of -1 makes the root. It has to be there first, since packages are the nodes directly
  // below it.
  const int32_t root = table->AddNode("root", -1);
  const int32_t package = table->AddNode("Hud", root);
  table->AddNodeRow(package, "STR_Ammo", u"Ammo", u"Counter");
  const std::string path = Folder("out") + "/new.xml";
  ASSERT_TRUE(table->Save(path.c_str(), "english"));
  const std::string saved = Read("out/new.xml");
  // rfind from position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
  TableRef reloaded(true);
  ASSERT_EQ(reloaded->Load(path.c_str(), "english"), 1);
  EXPECT_EQ(Text(reloaded->GetTextByKey("str_ammo")), u"Ammo");
}

TEST_F(StringTableSaving, AMissingFileLoadsNothing) {
  TableRef table(true);
  // The folder is created but the file is not, so only the file is missing.
  EXPECT_EQ(table->Load((Folder("none") + "/missing.xml").c_str(), "english"), 0);
  EXPECT_EQ(table->GetRowCount(), 0);
}

}  // namespace
}  // namespace zrn
