#include "config/param_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/config/config_fixture.h"
#include "tests/config/config_text.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::Warnings;
using Strings = std::vector<std::string>;

// The items as "kind:raw text" for compact comparisons.
Strings Items(const ParamEntry& array) {
  Strings items;
  for (int i = 0; i < array.GetSize(); ++i) {
    const IParamArrayValue& item = array.GetItem(i);
    const char* kind = item.IsArrayValue()   ? "array"
                       : item.IsFloatValue() ? "float"
                       : item.IsIntValue()   ? "int"
                       : item.IsInt64Value() ? "int64"
                       : item.IsExpression() ? "expr"
                                             : "text";
    items.push_back(std::string(kind) + ":" + item.GetValueRaw().CStr());
  }
  return items;
}

TEST(ParamArrayTest, ReadsOutsideTheArrayWarnAndGiveTheSharedEmptyItem) {
  ParamArray array("wheels");
  array.AddValue("fl");
  array.AddValue("fr");
  array.AddValue("rl");
  struct Case {
    int index;
    const char* warning;
  };
  for (const Case& c : {Case{3, "Config: 'wheels' array does not have 4 entries."},
                        Case{-1, "Config: 'wheels' array does not have 0 entries."},
                        Case{100, "Config: 'wheels' array does not have 101 entries."}}) {
    RecordingFrameFunctions recorder;
    const IParamArrayValue& item = array.GetItem(c.index);
    EXPECT_EQ(&item, &EmptyParamArrayItem()) << c.index;
    EXPECT_TRUE(item.GetValue().IsEmpty()) << c.index;
    EXPECT_EQ(Warnings(recorder), Strings{c.warning}) << c.index;
  }
  RecordingFrameFunctions recorder;
  EXPECT_STREQ(array.GetItem(2).GetValue().CStr(), "rl");
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ParamArrayTest, SetValuePastTheEndFillsWithEmptyTextAtAnyLevel) {
  for (int level = -1; level <= 3; ++level) {
    ParamArray array("list");
    array.SetAccess(level);
    array.SetValue(5, "a");
    EXPECT_EQ(Items(array), (Strings{"text:", "text:", "text:", "text:", "text:", "text:a"}))
        << level;
  }
}

TEST(ParamArrayTest, SetValueConvertsByTheItemKindOrAppends) {
  ParamArray array("mixed");
  array.AddValue("t");
  array.AddValue(1.5f);
  array.AddValue(int64_t{9});
  array.SetValue(1, 7);     // float item takes the integer
  array.SetValue(0, 7);     // text item takes it as text
  array.SetValue(2, 2.5f);  // 64-bit item: floor(2.5 + 0.5)
  array.SetValue(3, 4);     // at the count: a new float item
  array.SetValue(4, "end");
  array.SetValue(-1, 1);  // ignored
  EXPECT_EQ(Items(array), (Strings{"text:7", "float:7", "int64:3", "float:4", "text:end"}));
}

TEST(ParamArrayTest, AppendsFollowTheArrayAccessLevel) {
  struct Case {
    int level;
    int sizeAfter;
    const char* line;
  };
  const std::vector<Case> cases = {
      {-1, 6, nullptr},
      {0, 6, nullptr},
      {1, 1, "Attempt to modify add-only item list"},
      {2, 1, "Attempt to modify read-only item list"},
      {3, 1, "Attempt to modify read-only item list"},
  };
  for (const Case& c : cases) {
    ParamArray array("list");
    array.AddValue("first");
    array.SetAccess(c.level);
    RecordingFrameFunctions recorder;
    ReportLinesWhileSilenced lines;
    array.AddValue("text");
    array.AddValue(1);
    array.AddValue(int64_t{2});
    array.AddValue(3.0f);
    const IParamArrayValue* const nested = array.AddArrayValue();
    EXPECT_EQ(array.GetSize(), c.sizeAfter) << c.level;
    EXPECT_EQ(nested != nullptr, c.line == nullptr) << c.level;
    EXPECT_EQ(recorder.Texts(Slot::LstF), c.line != nullptr ? Strings(5, c.line) : Strings{})
        << c.level;
  }
}

TEST(ParamArrayTest, NestedArraysAppendFreelyAndReadAsEmpty) {
  ParamArray array("matrix");
  IParamArrayValue* const row = array.AddArrayValue();
  array.SetAccess(2);  // nested arrays never check the level
  row->AddValue(1);
  row->AddValue("x");
  row->AddArrayValue()->AddValue(2.0f);
  EXPECT_EQ(row->GetItemCount(), 3);
  EXPECT_EQ(row->GetItem(0)->GetInt(), 1);
  EXPECT_EQ(row->GetItem(2)->GetItem(0)->GetFloat(), 2.0f);

  RecordingFrameFunctions recorder;
  EXPECT_EQ(row->GetItem(3), &EmptyParamArrayItem());  // outside: no message
  EXPECT_TRUE(row->GetValue().IsNull());
  EXPECT_EQ(row->GetFloat(), 0.0f);
  row->SetValue(5);  // ignored
  EXPECT_EQ(row->GetItemCount(), 3);
  EXPECT_TRUE(recorder.Calls().empty());

  // Scalar items are no arrays.
  const IParamArrayValue& scalar = *row->GetItem(0);
  EXPECT_EQ(scalar.GetItem(0), nullptr);
  EXPECT_EQ(scalar.GetItemCount(), 0);
  const_cast<IParamArrayValue&>(scalar).AddValue(1);
  EXPECT_EQ(Warnings(recorder), Strings(2, "Value not an array."));
}

TEST(ParamArrayTest, DeleteValueAndClearEditTheItems) {
  ParamArray array("list");
  for (const char* text : {"a", "b", "c"}) array.AddValue(text);
  array.DeleteValue(1);
  array.DeleteValue(7);  // beyond the count: nothing
  EXPECT_EQ(Items(array), (Strings{"text:a", "text:c"}));
  array.SetAccess(2);
  array.Clear();  // clearing has no access check
  EXPECT_EQ(array.GetSize(), 0);
}

TEST(ParamArrayTest, AddArrayClearsAnExistingArrayAndWarnsForOtherKinds) {
  ParamFile file("arrays.cpp");
  file.AddArray("list")->AddValue("old");
  file.AddInt("number", 1);
  const ParamEntryPtr again = file.AddArray("LIST");
  EXPECT_EQ(again->GetSize(), 0);
  EXPECT_EQ(file.GetEntryCount(), 2);

  RecordingFrameFunctions recorder;
  const ParamEntryPtr notArray = file.AddArray("number");
  EXPECT_TRUE(notArray->IsIntValue());
  EXPECT_EQ(Warnings(recorder), Strings{"'number/' is not an array."});
}

TEST(ParamArrayTest, TheOwningFileReachesNestedItems) {
  ParamFile file("arrays.cpp");
  const ParamEntryPtr list = file.AddArray("list");
  list->AddArrayValue()->AddValue("1 + 1");
  file.SetFile(&file);
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced lines;
  EXPECT_EQ(list->GetItem(0).GetItem(0)->GetFloat(), 0.0f);  // evaluated, not "no file"
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
}

TEST(ParamArrayTest, MemoryUsedCountsItemSlotsAndNestedItems) {
  ParamArray flat("flat");
  ParamArray nested("nested");
  flat.ReserveItems(4);
  nested.ReserveItems(4);
  flat.AddValue(1);
  nested.AddArrayValue()->AddValue(1);
  const size_t reserved = flat.GetMemoryUsed();
  EXPECT_GT(reserved, flat.GetItem(0).GetItemMemorySize() + 4 * sizeof(void*));
  EXPECT_GT(nested.GetMemoryUsed(), reserved);
  flat.Compact();
  EXPECT_LT(flat.GetMemoryUsed(), reserved);
  EXPECT_GT(flat.GetMemoryUsed(), flat.GetItem(0).GetItemMemorySize());
}

// Readers may keep parsed items after their file is gone: the items must not
// reach back into the destroyed file to evaluate their text.
TEST(ParamArrayTest, ItemsHeldPastTheirFileReadAsTextsOfNoFile) {
  auto file = std::make_unique<ParamFile>("held.cpp");
  ASSERT_EQ(vorn::test::ParseConfigText(*file, "list[] = {\"abc\", {\"def\"}, 7};\n"), LSOK);
  Ref<const IParamArrayValue> text;
  Ref<const IParamArrayValue> nested;
  Ref<const IParamArrayValue> number;
  {
    const ParamEntryPtr list = file->FindEntry("list");
    text = &list->GetItem(0);
    nested = &list->GetItem(1);
    number = &list->GetItem(2);
  }
  file.reset();

  vorn::test::ParseMessages messages;
  EXPECT_EQ(text->GetInt(), 0);
  EXPECT_EQ(nested->GetItem(0)->GetFloat(), 0.0f);
  EXPECT_EQ(number->GetInt(), 7);
  EXPECT_EQ(messages.Lines(),
            (Strings{"Cannot evaluate 'abc' - no file", "Cannot evaluate 'def' - no file"}));
}

// Items the parser shares among arrays and nested arrays held past the file
// forget it too, and a nested array held from outside keeps its items.
TEST(ParamArrayTest, SharedItemsHeldPastTheirFileReadAsTextsOfNoFile) {
  auto file = std::make_unique<ParamFile>("shared.cpp");
  ASSERT_EQ(vorn::test::ParseConfigText(
                *file,
                "a[] = {\"abc\", {\"def\", 2}};\nclass C { b[] = {\"abc\", {\"def\", 2}, 2}; };\n"),
            LSOK);
  Ref<const IParamArrayValue> text;
  Ref<const IParamArrayValue> nested;
  {
    const ParamEntryPtr list = file->FindEntry("a");
    text = &list->GetItem(0);
    nested = &list->GetItem(1);
    EXPECT_EQ(nested.Get(), &file->FindClassByPath("C")->GetEntry("b")->GetItem(1));
  }
  file.reset();

  vorn::test::ParseMessages messages;
  EXPECT_EQ(text->GetInt(), 0);
  ASSERT_EQ(nested->GetItemCount(), 2);
  EXPECT_EQ(nested->GetItem(0)->GetInt(), 0);
  EXPECT_EQ(nested->GetItem(1)->GetInt(), 2);
  EXPECT_EQ(text->RefCounter(), 1);
  EXPECT_EQ(nested->GetItem(1)->RefCounter(), 1);
  EXPECT_EQ(messages.Lines(),
            (Strings{"Cannot evaluate 'abc' - no file", "Cannot evaluate 'def' - no file"}));
}

// The arrays of a large text share many different items: the file's end
// gives up every reference its arrays hold to them, however many there are,
// and the items a reader holds stay, forgetting the file.
TEST(ParamArrayTest, ManySharedItemsGoWithTheirFileExceptThoseHeld) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    text += "a" + n + "[] = {\"t" + n + "\", \"t" + n + "\", " + n + ", " + n + "};\n";
  }
  auto file = std::make_unique<ParamFile>("many.cpp");
  ASSERT_EQ(vorn::test::ParseConfigText(*file, text), LSOK);
  std::vector<Ref<const IParamArrayValue>> held;
  for (const char* name : {"a0", "a999", "a1999"}) {
    const ParamEntryPtr list = file->FindEntry(name);
    ASSERT_EQ(&list->GetItem(0), &list->GetItem(1));
    held.emplace_back(&list->GetItem(0));
    held.emplace_back(&list->GetItem(2));
  }
  file.reset();

  vorn::test::ParseMessages messages;
  for (const Ref<const IParamArrayValue>& item : held) EXPECT_EQ(item->RefCounter(), 1);
  EXPECT_EQ(held[0]->GetInt(), 0);
  EXPECT_EQ(held[3]->GetInt(), 999);
  EXPECT_EQ(held[5]->GetInt(), 1999);
  EXPECT_EQ(messages.Lines(), Strings{"Cannot evaluate 't0' - no file"});
}

TEST(ParamArrayTest, ClearingTheFileLetsHeldItemsGoOfItToo) {
  auto file = std::make_unique<ParamFile>("cleared.cpp");
  ASSERT_EQ(vorn::test::ParseConfigText(*file, "list[] = {\"abc\"};\n"), LSOK);
  Ref<const IParamArrayValue> text;
  {
    const ParamEntryPtr list = file->FindEntry("list");
    text = &list->GetItem(0);
  }
  file->Clear();
  file.reset();

  vorn::test::ParseMessages messages;
  EXPECT_EQ(text->GetInt64(), 0);
  EXPECT_EQ(messages.Lines(), Strings{"Cannot evaluate 'abc' - no file"});
}

// A merge points shared items at the file that takes them; the first file's
// end must leave that link alone.
TEST(ParamArrayTest, ItemsPointedAtAnotherFileKeepItWhenTheirFirstFileGoes) {
  ParamFile global("global.cpp");
  auto addon = std::make_unique<ParamFile>("addon.cpp");
  Ref<IParamArrayValue> shared;
  {
    const ParamEntryPtr list = addon->AddArray("list");
    shared = list->AddArrayValue();
  }
  shared->AddValue("abc");
  addon->SetFile(addon.get());
  shared->SetFile(&global);
  addon.reset();

  vorn::test::ParseMessages messages;
  EXPECT_EQ(shared->GetItem(0)->GetInt(), 0);  // evaluated by the global file's evaluator
  EXPECT_TRUE(messages.Lines().empty());
}

}  // namespace
