// The three file forms of string tables and how the loader picks one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/stringtable/stringtable.h"
#include "banks/stringtable/stringtable_binary_form.h"
#include "banks/stringtable/stringtable_loader.h"
#include "banks/stringtable/stringtable_set.h"
#include "banks/stringtable/stringtable_text_form.h"
#include "banks/stringtable/stringtable_xml_form.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/stringtable/stringtable_fixture.h"

namespace {

using vorn::test::BankDataFolder;
using vorn::test::BankEntry;
using vorn::test::ExtendedBank;
using vorn::test::Slot;
using vorn::test::StringtableTest;
using Lines = std::vector<std::string>;

// The comma-separated form

TEST_F(StringtableTest, TextFormFieldsAndColumns) {
  // Written in lower case while the header says Czech, so every case also depends on language
  // names being compared without case.
  SetCurrentLanguage(RString("czech"));
  const std::string header = "LANGUAGE,English,Czech\n";
  // Czech is the second language and its text the third field of a line. Where the English field
  // holds x, an x in the result would show that the wrong column was read. The two long fields
  // need kStringtableFieldMax to be below 5,000; they are cut, not refused.
  const struct {
    const char* label;
    std::string line;
    const char* key;
    std::string text;
  } cases[] = {
      {"the language's column", "STR_A,yes,ano\n", "STR_A", "ano"},
      {"leading blanks skipped, trailing blanks kept", "STR_B,  x ,  ano  \n", "STR_B", "ano  "},
      {"doubled quotes in a quoted field", "STR_C,x,\"say \"\"ahoj\"\", ok\"\n", "STR_C",
       "say \"ahoj\", ok"},
      {"a quoted field spans lines", "STR_D,x,\"one\ntwo\"\n", "STR_D", "one\ntwo"},
      {"text after a closing quote is dropped", "STR_E,\"x\"junk,\"ano\"junk,more\n", "STR_E",
       "ano"},
      {"a short line gives an empty text", "STR_F,only english\n", "STR_F", ""},
      {"a quoted key", "\"STR_G\",x,g\n", "STR_G", "g"},
      {"CRLF line ends", "STR_H,x,h\r\nSTR_H2,x,h2\r\n", "STR_H2", "h2"},
      {"lone CR line ends", "STR_I,x,i\rSTR_I2,x,i2\r", "STR_I2", "i2"},
      {"no line end at the end", "STR_J,x,j", "STR_J", "j"},
      {"a long field keeps its first characters", "STR_K,x," + std::string(5000, 'k') + "\n",
       "STR_K", std::string(kStringtableFieldMax, 'k')},
      {"a long quoted field too", "STR_L,x,\"" + std::string(5000, 'l') + "\"\n", "STR_L",
       std::string(kStringtableFieldMax, 'l')},
  };
  for (const auto& test : cases) {
    ClearStringtables();
    ASSERT_TRUE(LoadData("Global", header + test.line, 0, false)) << test.label;
    EXPECT_EQ(Text(test.key), test.text) << test.label;
  }
  // The recorder is not cleared between cases, so this covers all of them: short lines, dropped
  // text and cut fields are accepted without a report.
  EXPECT_TRUE(recorder_.Texts(Slot::LstF).empty());
}

TEST_F(StringtableTest, TextFormSkipsLinesBeforeTheHeaderCommentsAndEmptyKeys) {
  LoadData("Global",
           "Exported table,,\n"
           "LANGUAGE,English,Czech\n"
           "COMMENT,a comment,komentar\n"
           ",no key,bez klice\n"
           "\n"
           "STR_KEPT,kept,drzeno\n",
           0, false);
  // Only STR_KEPT counts. The line before the header, the COMMENT line, the line with an empty key
  // and the blank line add nothing.
  EXPECT_EQ(TheStringtables().FindTable("Global")->Count(), 1);
  EXPECT_EQ(Text("STR_KEPT"), "kept");
  EXPECT_EQ(Text("Exported table"), "<none>");
}

TEST_F(StringtableTest, TextFormWithoutTheLanguageTakesTheFirstColumn) {
  SetCurrentLanguage(RString("German"));
  const struct {
    const char* label;
    const char* data;
  } cases[] = {
      {"language absent", "LANGUAGE,English,Czech\nSTR_X,first,second\n"},
      {"an empty header field ends the search", "LANGUAGE,English,,German\nSTR_X,first,,second\n"},
  };
  // In the second case German is in the header, but behind an empty field, so it is never reached.
  // The text is then the English "first" and not the empty field or "second".
  for (const auto& test : cases) {
    ClearStringtables();
    recorder_.Clear();
    LoadData("Global", test.data, 0, false);
    EXPECT_EQ(Text("STR_X"), "first") << test.label;
    EXPECT_EQ(recorder_.Texts(Slot::LstF), Lines{"Unsupported language German in stringtable"})
        << test.label;
  }
}

// The XML form

std::string Key(const char* id, const std::string& languages, const char* element = "Key") {
  // The id is inserted as it stands, so a caller has to write special characters as entities, as
  // STR_A&amp;B does below.
  return std::string("<") + element + " ID=\"" + id + "\">" + languages + "</" + element + ">";
}

std::string XmlTable(const std::string& keys) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project name=\"p\">\n<Package name=\"p\">\n"
         "<Container name=\"c\">\n" +
         keys + "\n</Container>\n</Package>\n</Project>\n";
}

TEST_F(StringtableTest, XmlFormChoosesEachKeysText) {
  SetCurrentLanguage(RString("czech"));
  // The order of choice is the requested language, then Original, then English, then whichever
  // other language comes first. Position matters only for that last step and for a repeated
  // requested language, where the later text wins.
  const struct {
    const char* label;
    std::string languages;
    const char* text;
  } cases[] = {
      {"the requested language", "<Original>o</Original><Czech>cz</Czech><English>en</English>",
       "cz"},
      {"a later requested text replaces an earlier one", "<Czech>one</Czech><Czech>two</Czech>",
       "two"},
      {"Original before English", "<English>en</English><Original>o</Original><German>de</German>",
       "o"},
      {"English before other languages", "<German>de</German><English>en</English>", "en"},
      {"the first other language", "<German>de</German><French>fr</French>", "de"},
      {"languages compare without case", "<CZECH>cz</CZECH><english>en</english>", "cz"},
      {"no language element", "", ""},
      {"text is trimmed and decoded", "<Czech>\n   a &amp; b  \n</Czech>", "a & b"},
  };
  for (const auto& test : cases) {
    ClearStringtables();
    ASSERT_TRUE(
        LoadData("Global", XmlTable(Key("STR_X", test.languages)), 0, false, StringtableForm::Xml))
        << test.label;
    EXPECT_EQ(Text("STR_X"), test.text) << test.label;
  }
}

TEST_F(StringtableTest, XmlFormReportsAMissingLanguageOncePerLoad) {
  SetCurrentLanguage(RString("Czech"));
  LoadData("Global",
           XmlTable(Key("STR_A", "<Original>orig a</Original><English>en a</English>") +
                    Key("STR_B", "<English>en b</English>") + Key("STR_C", "<Czech>cz c</Czech>")),
           0, false, StringtableForm::Xml);
  EXPECT_EQ(Text("STR_A"), "orig a");
  EXPECT_EQ(Text("STR_B"), "en b");
  EXPECT_EQ(Text("STR_C"), "cz c");
  // Two of the three keys lack Czech, yet there is a single line in the log.
  EXPECT_EQ(recorder_.Texts(Slot::LstF), Lines{"Unsupported language Czech in stringtable"});

  // The second load finds its language in every key, so it must stay silent even though the load
  // before it had to report.
  recorder_.Clear();
  LoadData("Mission", XmlTable(Key("STR_D", "<Czech>d</Czech>")), 2, false, StringtableForm::Xml);
  EXPECT_TRUE(recorder_.Texts(Slot::LstF).empty());
}

TEST_F(StringtableTest, XmlFormKeysAndElements) {
  // Text elements are read like Key elements. The element without an ID and the one spelled in
  // lower case are both passed over, which leaves two entries.
  LoadData("Global",
           XmlTable(Key("STR_TEXT", "<English>from Text</English>", "Text") +
                    "<Key><English>no id</English></Key>" +
                    "<key ID=\"STR_LOWER\"><English>lower-case element</English></key>" +
                    Key("STR_A&amp;B", "<English>entity in the id</English>")),
           0, false, StringtableForm::Xml);
  EXPECT_EQ(Text("STR_TEXT"), "from Text");
  EXPECT_EQ(Text("STR_A&B"), "entity in the id");
  EXPECT_EQ(Text("STR_LOWER"), "<none>") << "element names compare exactly";
  EXPECT_EQ(TheStringtables().FindTable("Global")->Count(), 2);
}

TEST_F(StringtableTest, XmlFormReportsElementsNestedInALanguage) {
  LoadData("Global",
           XmlTable(Key("STR_NESTED", "<English>a<b>c</b></English>") +
                    Key("STR_OPEN", "<English>unclosed")),
           0, false, StringtableForm::Xml);
  // The messages say Text although both elements are Key, so the element name is fixed in the
  // wording. Neither key yields an English text, and that is reported once, after both format
  // errors.
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            (Lines{"Unexpected stringtable format inside <Text ID=\"STR_NESTED\"><English>",
                   "Unexpected stringtable format inside <Text ID=\"STR_OPEN\"><English>",
                   "Unsupported language English in stringtable"}));
  EXPECT_EQ(Text("STR_NESTED"), "c") << "the nested element counts as a language";
  // The language element is never closed, so its text is not taken, but the key is still added.
  EXPECT_EQ(Text("STR_OPEN"), "");
}

// The binarized form

struct BinarizedTable {
  std::vector<std::string> languages;
  std::vector<std::string> keys;
  // texts[i][j] is the text of keys[j] in languages[i]. The tests for damaged files break this
  // agreement on purpose.
  std::vector<std::vector<std::string>> texts;  // per language
  int32_t type = kBinarizedStringtableType;
  // A count of zero or more is written in place of the real one while the real entries still
  // follow, which gives a header that does not match its data.
  int32_t languageCount = -1;  // -1: the real counts
  int32_t offsetCount = -1;
  int32_t keyCount = -1;
};

// The layout is the type, the language count and names, the offset count with one offset per
// language, the key count and keys, and then for each language a count followed by its texts.
std::string Binarize(const BinarizedTable& table) {
  QOStrStream out;
  SerializeBinStream f(out);
  int32_t type = table.type;
  f.Transfer(type);
  int32_t languageCount =
      table.languageCount >= 0 ? table.languageCount : static_cast<int32_t>(table.languages.size());
  f.Transfer(languageCount);
  for (const std::string& language : table.languages) {
    RString name(language.c_str());
    f.TransferString(name);
  }
  int32_t offsetCount =
      table.offsetCount >= 0 ? table.offsetCount : static_cast<int32_t>(table.texts.size());
  f.Transfer(offsetCount);
  std::vector<int32_t> placeholders;
  // Where a language's texts begin is not known until everything before them is written, so the
  // offsets are reserved here and filled in by the last loop.
  for (size_t i = 0; i < table.texts.size(); ++i) placeholders.push_back(f.WritePlaceholder());
  int32_t keyCount = table.keyCount >= 0 ? table.keyCount : static_cast<int32_t>(table.keys.size());
  f.Transfer(keyCount);
  for (const std::string& key : table.keys) {
    RString name(key.c_str());
    f.TransferString(name);
  }
  for (size_t i = 0; i < table.texts.size(); ++i) {
    // Must come before the count is written, because the offset points at the count and not at the
    // first text.
    f.PatchPosition(placeholders[i]);
    // This count has no override; a test changes it by removing texts from the table.
    int32_t count = static_cast<int32_t>(table.texts[i].size());
    f.Transfer(count);
    for (const std::string& text : table.texts[i]) {
      RString value(text.c_str());
      f.TransferString(value);
    }
  }
  // Built with the length, since the binary data contains zero bytes that would end a plain C
  // string.
  return std::string(out.GetData(), out.GetTotal());
}

// An intact table. Most damaged files below start from it and change one thing, so that each
// report has a single cause.
BinarizedTable TwoLanguages() {
  return {{"English", "Czech"}, {"STR_YES", "STR_NO"}, {{"yes", "no"}, {"ano", "ne"}}};
}

TEST_F(StringtableTest, BinarizedFormReadsTheCurrentLanguage) {
  SetCurrentLanguage(RString("czech"));
  EXPECT_TRUE(LoadData("Global", Binarize(TwoLanguages()), 0, false, StringtableForm::Binarized));
  // Czech is the second language, so reading it depends on the second offset being followed.
  EXPECT_EQ(Text("STR_YES"), "ano");
  EXPECT_EQ(Text("STR_NO"), "ne");
  EXPECT_TRUE(recorder_.Texts(Slot::LstF).empty());
  EXPECT_TRUE(recorder_.Texts(Slot::ErrF).empty());
}

TEST_F(StringtableTest, BinarizedFormRefusesDamagedFiles) {
  BinarizedTable wrongType = TwoLanguages();
  wrongType.type = 1;
  BinarizedTable moreLanguages = TwoLanguages();
  moreLanguages.texts.pop_back();  // two languages, one offset
  BinarizedTable fewerTexts = TwoLanguages();
  // Index 0 is English, the current language in this test, so its single text stands against two
  // keys.
  fewerTexts.texts[0].pop_back();
  BinarizedTable hugeLanguageCount = TwoLanguages();
  hugeLanguageCount.languageCount = 0x7FFFFFFF;
  BinarizedTable hugeOffsetCount = TwoLanguages();
  // This count differs from the two languages as well, yet the expected report is the one about
  // exceeding the data.
  hugeOffsetCount.offsetCount = 0x7FFFFFF0;
  BinarizedTable hugeKeyCount = TwoLanguages();
  hugeKeyCount.keyCount = 0x40000000;
  BinarizedTable noEnglish = TwoLanguages();
  // The counts still agree, so the file is well formed and only the language is missing. That case
  // is reported to LstF, while the damaged files go to ErrF.
  noEnglish.languages = {"German", "Czech"};
  std::string truncated = Binarize({{"English"}, {"STR_A", "STR_B"}, {{"aaa", "bbb"}}});
  // Strings end with a zero byte, so cutting three bytes leaves only the first b of the last text
  // and no terminator.
  truncated.resize(truncated.size() - 3);

  const struct {
    const char* label;
    std::string data;
    Slot slot;
    const char* reported;
  } cases[] = {
      {"wrong file type", Binarize(wrongType), Slot::ErrF, "Invalid file type of binarized XML."},
      {"languages and offsets disagree", Binarize(moreLanguages), Slot::ErrF,
       "Error in binarized stringtable: mismatch of number of languages and offsets."},
      {"keys and texts disagree", Binarize(fewerTexts), Slot::ErrF,
       "Error in binarized stringtable: mismatch of number of keys and translations."},
      {"a language count beyond the data", Binarize(hugeLanguageCount), Slot::ErrF,
       "Error in binarized stringtable: count 2147483647 exceeds the data."},
      {"an offset count beyond the data", Binarize(hugeOffsetCount), Slot::ErrF,
       "Error in binarized stringtable: count 2147483632 exceeds the data."},
      {"a key count beyond the data", Binarize(hugeKeyCount), Slot::ErrF,
       "Error in binarized stringtable: count 1073741824 exceeds the data."},
      {"the language missing", Binarize(noEnglish), Slot::LstF,
       "Cannot find requested language \"English\" in binarized stringtable."},
      {"texts cut short", truncated, Slot::ErrF,
       "Error in binarized stringtable: the data ends early."},
      {"an empty file", "", Slot::ErrF, "Invalid file type of binarized XML."},
  };
  for (const auto& test : cases) {
    ClearStringtables();
    recorder_.Clear();
    EXPECT_FALSE(LoadData("Global", test.data, 0, false, StringtableForm::Binarized)) << test.label;
    // Nothing of a refused file may remain, not even the complete text "aaa" of the truncated one.
    // The table itself has to exist, because the result of FindTable is used directly.
    EXPECT_EQ(TheStringtables().FindTable("Global")->Count(), 0) << test.label;
    EXPECT_TRUE(recorder_.Contains(test.slot, test.reported)) << test.label;
  }
}

TEST_F(StringtableTest, BinarizedOffsetsOutsideTheDataAreClamped) {
  std::string data = Binarize(TwoLanguages());
  // The first language's offset (after type, count, "English", "Czech" and
  // the offset count) points far beyond the end.
  const size_t firstOffset = 4 + 4 + 8 + 6 + 4;
  // The parts add up to 26, and numbers are stored with their lowest byte first, so byte 29 is the
  // highest of the offset. Setting it to 0x40 moves the offset to more than a billion.
  data[firstOffset + 3] = 0x40;
  EXPECT_FALSE(LoadData("Global", data, 0, false, StringtableForm::Binarized));
  // With the offset clamped there is no valid text count to read, so the file fails the comparison
  // with its two keys.
  EXPECT_TRUE(recorder_.Contains(Slot::ErrF, "mismatch of number of keys and translations"));
}

// Choosing the form of a file

class StringtableFileTest : public StringtableTest {
 protected:
  // Gives each test its own files. They are written with forward slashes here and loaded with
  // backslashes.
  BankDataFolder data_;
};

TEST_F(StringtableFileTest, TheLoaderPrefersBinarizedThenXmlThenText) {
  // Each form carries a different text for the same key, so the text found tells which file was
  // read.
  data_.WriteFile("all/strings.csv", "LANGUAGE,English\nSTR_FORM,text\n");
  data_.WriteFile("all/strings.xml", XmlTable(Key("STR_FORM", "<English>xml</English>")));
  data_.WriteFile("all/strings.bin", Binarize({{"English"}, {"STR_FORM"}, {{"binarized"}}}));
  data_.WriteFile("two/strings.csv", "LANGUAGE,English\nSTR_FORM,text\n");
  data_.WriteFile("two/strings.xml", XmlTable(Key("STR_FORM", "<English>xml</English>")));
  data_.WriteFile("one/strings.csv", "LANGUAGE,English\nSTR_FORM,text\n");
  data_.WriteFile("xmlonly/table.xml", XmlTable(Key("STR_FORM", "<English>named xml</English>")));

  // The loader is asked for the .csv name even where another form should win; it looks for the
  // .bin and .xml files of the same base name itself. The last case names an XML file that has no
  // .csv beside it.
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"all\\strings.csv", "binarized"},
      {"two\\strings.csv", "xml"},
      {"one\\strings.csv", "text"},
      {"xmlonly\\table.xml", "named xml"},
  };
  for (const auto& test : cases) {
    ClearStringtables();
    EXPECT_TRUE(LoadStringtable("Global", test.file, 0, false)) << test.file;
    EXPECT_EQ(Text("STR_FORM"), test.text) << test.file;
  }
  // Drops what the cases above may have logged, since the last check wants no calls at all.
  recorder_.Clear();
  EXPECT_FALSE(LoadStringtable("Global", "none\\strings.csv", 0, false));
  EXPECT_TRUE(recorder_.Calls().empty()) << "a missing file is not reported";
}

TEST_F(StringtableFileTest, AnUnreadableBinarizedFileGivesWayToTheOtherForms) {
  // A bank entry stored with a packing method nobody knows cannot be read.
  bank_writer::Entry unreadable =
      BankEntry("strings.bin", Binarize({{"English"}, {"STR_FORM"}, {{"bin"}}}));
  // Makes the writer store the packing method and size given below instead of deriving them from
  // the data.
  unreadable.raw = true;
  unreadable.rawPackingMethod = 0x12345678;
  unreadable.rawUnpackedSize = 3;
  // The text form lies in the same bank as the broken entry, so there is something to fall back
  // on.
  data_.WriteBank("addons/broken",
                  ExtendedBank({}, {unreadable, BankEntry("strings.csv",
                                                          "LANGUAGE,English\nSTR_FORM,text\n")}));
  const Ref<QFBank> bank = data_.Open("addons/broken");
  EXPECT_TRUE(LoadStringtableForBank("Global", *bank, "strings.csv", 0, true));
  EXPECT_EQ(Text("STR_FORM"), "text");
  // Falling back is not silent: the report names the requested file and the one that could not be
  // read, although the load succeeds.
  EXPECT_TRUE(recorder_.Contains(Slot::ErrF, "Stringtable strings.csv: cannot read strings.bin"));

  // A binarized file without the language.
  data_.WriteFile("german/strings.csv", "LANGUAGE,English\nSTR_FORM,text\n");
  // This file is intact but has no English, and for the loader that counts as unreadable too.
  data_.WriteFile("german/strings.bin", Binarize({{"German"}, {"STR_FORM"}, {{"deutsch"}}}));
  data_.WriteFile("alone/strings.bin", Binarize({{"German"}, {"STR_FORM"}, {{"deutsch"}}}));
  // Without this the text from the bank would still answer for STR_FORM.
  ClearStringtables();
  EXPECT_TRUE(LoadStringtable("Global", "german\\strings.csv", 0, true));
  EXPECT_EQ(Text("STR_FORM"), "text");
  EXPECT_TRUE(recorder_.Contains(
      Slot::ErrF, "Stringtable german\\strings.csv: cannot read german\\strings.bin"));

  ClearStringtables();
  // With no other form to turn to, the load fails and the key stays unknown.
  EXPECT_FALSE(LoadStringtable("Global", "alone\\strings.csv", 0, false));
  EXPECT_EQ(Text("STR_FORM"), "<none>");
}

TEST_F(StringtableFileTest, TheTextFormIsPreprocessed) {
  // Each line tests one step: the comment has to vanish, the include has to add its line, GREETING
  // has to be replaced, and the conditional line depends on EXTRA.
  data_.WriteFile("pre/strings.csv",
                  "// written by hand\n"
                  "LANGUAGE,English\n"
                  "#include \"more.csv\"\n"
                  "STR_MACRO,GREETING\n"
                  "#ifdef EXTRA\n"
                  "STR_EXTRA,extra\n"
                  "#endif\n");
  data_.WriteFile("pre/more.csv", "STR_INCLUDED,from the include\n");
  // A pair of null pointers ends the list. EXTRA has a name but no value, which is enough for
  // #ifdef.
  const PreprocessorDefine defines[] = {
      {"GREETING", "hello"}, {"EXTRA", nullptr}, {nullptr, nullptr}};
  ASSERT_TRUE(LoadStringtable("Global", "pre\\strings.csv", 0, false, defines));
  EXPECT_EQ(Text("STR_MACRO"), "hello");
  // The include gives only a file name, and more.csv lies in the same folder as the file that
  // includes it.
  EXPECT_EQ(Text("STR_INCLUDED"), "from the include");
  EXPECT_EQ(Text("STR_EXTRA"), "extra");
  // The three keys are STR_MACRO, STR_INCLUDED and STR_EXTRA; anything the preprocessor left in
  // the text as a line of its own would raise the count.
  EXPECT_EQ(TheStringtables().FindTable("Global")->Count(), 3) << "no line markers read as keys";
}

TEST_F(StringtableFileTest, APreprocessorFailureIsReported) {
  // The conditional is never closed with #endif, which is the error. The header line before it is
  // valid but does not save the load.
  data_.WriteFile("bad/strings.csv", "LANGUAGE,English\n#ifdef NEVER\nSTR_X,x\n");
  EXPECT_FALSE(LoadStringtable("Global", "bad\\strings.csv", 0, false));
  EXPECT_TRUE(recorder_.Contains(Slot::ErrF, "Stringtable bad\\strings.csv: preprocessor error"));
}

TEST_F(StringtableFileTest, FilesAreReadFromBanks) {
  // The three folders of the bank hold one form each, all with the same key and different texts,
  // so the choice of form can be checked inside a bank as well.
  data_.WriteBank(
      "addons/mission",
      ExtendedBank(
          {{"prefix", "missions\\m1"}},
          {BankEntry("strings.csv", "LANGUAGE,English\nSTR_M,text in bank\n"),
           BankEntry("xml\\strings.xml", XmlTable(Key("STR_M", "<English>xml in bank</English>")),
                     true),
           BankEntry("bin\\strings.bin", Binarize({{"English"}, {"STR_M"}, {{"bin in bank"}}}))}));
  // A loose file of the same name is not the bank's.
  data_.WriteFile("strings.csv", "LANGUAGE,English\nSTR_M,on disk\n");
  const Ref<QFBank> bank = data_.Open("addons/mission");
  ASSERT_TRUE(bank->LoadHeaders());

  // Names are relative to the bank, without its prefix, because the bank is passed along directly.
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"strings.csv", "text in bank"},
      {"xml\\strings.csv", "xml in bank"},
      {"bin\\strings.csv", "bin in bank"},
  };
  for (const auto& test : cases) {
    ClearStringtables();
    EXPECT_TRUE(LoadStringtableForBank("Mission", *bank, test.file, 2, true)) << test.file;
    EXPECT_EQ(Text("STR_M"), test.text) << test.file;
  }

  // Through the bank registry the prefix leads into the bank.
  AddBank(bank.Get());
  ClearStringtables();
  // The full name is the prefix missions\m1 followed by the entry's name. No such file was written
  // to disk, so the text can only come from the bank.
  EXPECT_TRUE(LoadStringtable("Global", "missions\\m1\\strings.csv", 0, false));
  EXPECT_EQ(Text("STR_M"), "text in bank");
  ClearStringtables();
  // The search for another form has to work through the registry too: the .csv name is given, but
  // only strings.xml exists in that folder.
  EXPECT_TRUE(LoadStringtable("Global", "missions\\m1\\xml\\strings.csv", 0, false));
  EXPECT_EQ(Text("STR_M"), "xml in bank");
}

TEST_F(StringtableFileTest, AnotherFormCanBeInstalled) {
  class InstalledForm : public StringtableExtParserFunctions {
   public:
    bool Open(const char* name, QIFStreamB& stream) override {
      // Answers false for a missing name before the stream is touched, so AutoOpen is only called
      // for a file that exists.
      if (!FileExists(name)) return false;
      stream.AutoOpen(name);
      return true;
    }
    bool Parse(QIStream& stream, Stringtable& table, const RString&) override {
      // Ignores the stream and adds a key that is not in the .csv file, so finding it proves that
      // this parser ran.
      table.Add(RString("STR_INSTALLED"), RString("from the installed form"));
      return true;
    }
  } form;
  data_.WriteFile("any/strings.csv", "LANGUAGE,English\n");
  // Returns the parser that was active, which has to be kept so that it can be put back.
  StringtableExtParserFunctions* const previous = InstallStringtableExtParser(&form);
  // An EXPECT and not an ASSERT: a failure here must not leave the test before the next line
  // restores the parser. The object form is local, and the installed pointer would outlive it.
  EXPECT_TRUE(LoadStringtable("Global", "any\\strings.csv", 0, false));
  EXPECT_EQ(InstallStringtableExtParser(previous), &form);
  EXPECT_EQ(Text("STR_INSTALLED"), "from the installed form");
}

}  // namespace
