// Updates of the global configuration by an addon's configuration: what is
// added, replaced, re-linked and deleted at each access level, and which
// classes keep the addon's file as their source.

#include "config/param_update.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/class_streaming.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_owner.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "tests/config/binarized_fixture.h"
#include "tests/config/config_text.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::DescribeTree;
using vorn::test::LoggedMessages;
using vorn::test::Slot;
using vorn::test::TempDir;

void Parse(ParamFile& file, const char* text) {
  ASSERT_EQ(vorn::test::ParseConfigText(file, text), LSOK) << text;
}

struct MergeCase {
  const char* what;
  const char* global;
  const char* addon;
  const char* merged;              // DescribeTree of the global file afterwards
  std::vector<std::string> lines;  // report-log lines
};

TEST(ParamUpdateTest, MergeTable) {
  const MergeCase cases[] = {
      {"a read-only class is left alone",
       "class X { access = 2; a = 1; };",
       "class X { a = 2; b = 3; arr[] = {1}; class N {}; };",
       "class X [access 2] {\n  i access = 2\n  i a = 1\n}\n",
       {}},
      {"a new base re-links at level 0",
       "class Y {}; class Z {}; class X : Z { a = 1; };",
       "class Y {}; class Z {}; class X : Y {};",
       "class Y {\n}\nclass Z {\n}\nclass X : Y {\n  i a = 1\n}\n",
       {"Updating base class Z->Y, by addon.cpp/X/"}},
      {"an add-only class keeps its base",
       "class Y {}; class Z { access = 1; }; class X : Z {};",
       "class Y {}; class X : Y {};",
       "class Y {\n}\nclass Z [access 1] {\n  i access = 1\n}\nclass X : Z [access 1] {\n}\n",
       {"Updating base class Z->Y, by addon.cpp/X/"}},
      {"a base dropped by the addon",
       "class Z {}; class X : Z {};",
       "class X {};",
       "class Z {\n}\nclass X {\n}\n",
       {"Updating base class Z->, by addon.cpp/X/"}},
      {"values take the addon's value and kind, replaced ones move last",
       "class X { a = 1; b = \"t\"; };",
       "class X { a = \"one\"; c = 2.5; };",
       "class X {\n  t b = \"t\"\n  t a = \"one\"\n  f c = 2.5\n}\n",
       {}},
      {"values of an add-only class are neither replaced nor added",
       "class X { access = 1; a = 1; };",
       "class X { a = 2; n = 3; };",
       "class X [access 1] {\n  i access = 1\n  i a = 1\n}\n",
       {}},
      {"a delete statement removes the class",
       "class A { x = 1; }; class K {};",
       "delete A;",
       "class K {\n}\n",
       {}},
      {"a class used as a base is not deleted",
       "class A {}; class K : A {};",
       "delete A;",
       "class A {\n}\nclass K : A {\n}\n",
       {"Cannot delete class A, it is referenced somewhere (used as a base class probably)."}},
      {"an array at level 0 is replaced whole",
       "class X { arr[] = {1, 2, 3}; };",
       "class X { arr[] = {\"a\"}; };",
       "class X {\n  a arr = {t \"a\"}\n}\n",
       {}},
      {"an add-only class takes new arrays and stops at an existing one",
       "class X { access = 1; arr[] = {1}; };",
       "class X { extra[] = {3}; arr[] = {2}; more[] = {4}; };",
       "class X [access 1] {\n  i access = 1\n  a arr = {i 1}\n  a extra = {i 3}\n}\n",
       {}},
      {"a read-only class keeps its arrays",
       "class X { access = 2; arr[] = {1}; };",
       "class X { arr[] = {2}; };",
       "class X [access 2] {\n  i access = 2\n  a arr = {i 1}\n}\n",
       {}},
      {"a new class is added with its base and without a base message",
       "class B { v = 1; };",
       "class B { v = 1; }; class N : B { w = 2; };",
       "class B {\n  i v = 1\n}\nclass N : B {\n  i w = 2\n}\n",
       {}},
      {"an array over a value stops the update",
       "class X { a = 1; };",
       "class X { a[] = {1}; b = 2; };",
       "class X {\n  i a = 1\n}\n",
       {"addon.cpp/X.a: Cannot update non array from array"}},
      {"a known forward declaration is skipped",
       "class X { a = 1; };",
       "class X;",
       "class X {\n  i a = 1\n}\n",
       {}},
      {"a base that derives from the class is refused",
       "class A {}; class B : A { access = 1; };",
       "class B {}; class A : B {};",
       "class A {\n}\nclass B : A [access 1] {\n  i access = 1\n}\n",
       {"Updating base class A->, by addon.cpp/B/",
        "global.cpp/A/: base class 'B' given by addon.cpp/A/ derives from it, kept ''"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParamFile global("global.cpp");
    Parse(global, c.global);
    ParamFile addon("addon.cpp");
    Parse(addon, c.addon);
    LoggedMessages messages;
    global.Update(addon);
    EXPECT_EQ(DescribeTree(global), c.merged);
    EXPECT_EQ(messages.Texts(Slot::LstF), c.lines);
    EXPECT_TRUE(messages.Texts(Slot::ErrorMessage).empty());
  }
}

TEST(ParamUpdateTest, ResultTellsWhetherTheClassIsNowTheAddons) {
  struct Case {
    const char* global;
    const char* addon;
    bool exact;
  };
  const Case cases[] = {
      {"", "class A { x = 1; }; arr[] = {1};", true},
      {"class A { x = 1; };", "class A { x = 2; };", true},
      {"class A { x = 1; y = 1; };", "class A { x = 2; };", false},
      {"class A { access = 2; };", "class A {};", false},
      {"class B {}; class A : B {};", "class B {}; class A {};", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.global) + " | " + c.addon);
    ParamFile global("global.cpp");
    Parse(global, c.global);
    ParamFile addon("addon.cpp");
    Parse(addon, c.addon);
    LoggedMessages messages;
    EXPECT_EQ(global.Update(addon), c.exact);
  }
}

TEST(ParamUpdateTest, UpdatedForwardDeclarationBecomesADefinedClass) {
  ParamFile global("global.cpp");
  Parse(global, "class X; class Y : X {}; class Z {};");
  ParamFile addon("addon.cpp");
  Parse(addon, "class X { a = 1; class In {}; };");
  LoggedMessages messages;
  global.Update(addon);
  EXPECT_EQ(messages.Texts(Slot::LstF),
            std::vector<std::string>{"Cannot update undefined class X"});

  const ParamEntryPtr x = global.GetEntryByIndex(0);
  ASSERT_NE(x->GetClassInterface(), nullptr);
  EXPECT_STREQ(x->GetName().CStr(), "X");
  EXPECT_TRUE(x->IsDefined());
  EXPECT_EQ(x->GetEntryCount(), 2);
  // The class that derived from the declaration derives from the definition.
  const ParamEntryPtr y = global.FindClassByPath("Y");
  EXPECT_EQ(y->GetClassInterface()->GetBaseClass(), x.GetClass());
  EXPECT_EQ(y->GetEntry("a")->GetInt(), 1);
  EXPECT_EQ(DescribeTree(global),
            "class X {\n  i a = 1\n  class In {\n  }\n}\nclass Y : X {\n}\nclass Z {\n}\n");
  EXPECT_TRUE(messages.Texts(Slot::ErrorMessageLevel).empty());
}

TEST(ParamUpdateTest, MisfitsStopTheUpdate) {
  {
    LoggedMessages messages;
    ParamFile global("global.cpp");
    Parse(global, "x = 1; y = 1;");
    ParamFile addon("addon.cpp");
    Parse(addon, "class x {}; y = 2;");
    EXPECT_FALSE(global.Update(addon));
    EXPECT_EQ(messages.Texts(Slot::ErrF),
              std::vector<std::string>{"Cannot update non class from class addon.cpp/x/"});
    EXPECT_EQ(DescribeTree(global), "i x = 1\ni y = 1\n");
  }
  {
    // The base is found in the addon through a class the global file keeps
    // read-only, so the global file has no such class.
    LoggedMessages messages;
    ParamFile global("global.cpp");
    Parse(global, "class Base { access = 2; }; class D : Base { access = 0; };");
    ParamFile addon("addon.cpp");
    Parse(addon, "class Base { class Inner {}; }; class D : Base { class X : Inner {}; };");
    EXPECT_FALSE(global.Update(addon));
    EXPECT_EQ(messages.Texts(Slot::LstF),
              std::vector<std::string>{
                  "Error updating 'global.cpp/D/X/' by 'addon.cpp/D/X/', base 'Inner'"});
    EXPECT_EQ(messages.Texts(Slot::ErrorMessage),
              std::vector<std::string>{"global.cpp/D/X/: Cannot find base class 'Inner'"});
  }
}

// Classes of many members are merged through a member index; what a merge
// does must not depend on it.
TEST(ParamUpdateTest, LargeClassesMergeMemberByMemberAsSmallOnes) {
  std::string text = "class X {\n";
  for (int i = 0; i < 40; ++i) {
    text += "v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    text += "class K" + std::to_string(i) + " { k = " + std::to_string(i) + "; };\n";
  }
  text += "};\n";
  ParamFile global("global.cpp");
  Parse(global, text.c_str());
  ParamFile first("first.cpp");
  Parse(first,
        "class X { v5 = 500; V6 = 600; w = 1; delete K3; class k7 { z = 1; }; "
        "class K8; class New : K8 {}; };");
  ParamFile second("second.cpp");
  Parse(second, "class X { W = 2; class K7 { z = 2; }; delete new; };");
  global.Update(first);
  global.Update(second);

  const ParamEntryPtr x = global.FindClassByPath("X");
  EXPECT_EQ(x->GetEntryCount(), 80 - 1 + 1);  // K3 deleted, w added, New added and deleted
  EXPECT_EQ(x->GetEntry("v5")->GetInt(), 500);
  EXPECT_EQ(x->GetEntry("v6")->GetInt(), 600);
  EXPECT_EQ(x->GetEntry("v7")->GetInt(), 7);
  EXPECT_EQ(x->GetEntry("w")->GetInt(), 2);
  EXPECT_FALSE(x->FindEntry("K3"));
  EXPECT_FALSE(x->FindEntry("New"));
  // The base of the deleted class lost the lock it held.
  EXPECT_EQ(x->GetEntry("K8")->GetClassInterface()->GetLockCount(),
            global.FindClassByPath("X/K9")->GetClassInterface()->GetLockCount());
  EXPECT_EQ(x->GetEntry("K7")->GetEntry("z")->GetInt(), 2);
  EXPECT_EQ(x->GetEntry("K7")->GetEntry("k")->GetInt(), 7);
  // Replaced values move to the end, in the addon's spelling.
  const ParamEntryPtr last = x->GetEntryByIndex(x->GetEntryCount() - 1);
  EXPECT_STREQ(last->GetName().CStr(), "W");
  for (int i = 0; i < 40; ++i) {
    if (i == 3) continue;
    const std::string name = "K" + std::to_string(i);
    EXPECT_EQ(x->GetEntry(name.c_str())->GetEntry("k")->GetInt(), i) << name;
  }
}

// Array items are shared with the addon they came from, and stay readable
// (and changeable) after the addon's file is gone, on any thread.
TEST(ParamUpdateTest, MergedItemsOutliveTheAddonFile) {
  ParamFile global("global.cpp");
  Parse(global, "class X { l[] = {0}; };");
  auto addon = std::make_unique<ParamFile>("addon.cpp");
  Parse(*addon, "class X { l[] = {1, \"two\", {3, \"four\"}}; m[] = {5.5}; };");
  global.Update(*addon);
  ParamEntryPtr list = global.FindClassByPath("X")->GetEntry("l");
  EXPECT_EQ(&list->GetItem(1), &addon->FindClassByPath("X")->GetEntry("l")->GetItem(1));
  addon.reset();

  ASSERT_EQ(list->GetSize(), 3);
  EXPECT_EQ(list->GetItem(0).GetInt(), 1);
  EXPECT_STREQ(list->GetItem(1).GetValueRaw().CStr(), "two");
  EXPECT_STREQ(list->GetItem(2).GetItem(1)->GetValueRaw().CStr(), "four");
  list->SetValue(1, "TWO");
  EXPECT_STREQ(list->GetItem(1).GetValueRaw().CStr(), "TWO");
  EXPECT_EQ(global.FindClassByPath("X")->GetEntry("m")->GetItem(0).GetFloat(), 5.5f);
  list.Free();

  // The last of the addon's items goes on another thread.
  std::thread([&global] { global.Clear(); }).join();
  EXPECT_EQ(global.GetEntryCount(), 0);
}

// A merged array shares its items with the addon's; a value set in one of
// the two arrays afterwards stays in that array.
TEST(ParamUpdateTest, AValueSetInAMergedArrayStaysInThatArray) {
  ParamFile global("global.cpp");
  Parse(global, "class X { l[] = {0}; };");
  ParamFile addon("addon.cpp");
  Parse(addon, "class X { l[] = {1, \"two\"}; };");
  global.Update(addon);
  const ParamEntryPtr merged = global.FindClassByPath("X")->GetEntry("l");
  const ParamEntryPtr own = addon.FindClassByPath("X")->GetEntry("l");
  ASSERT_EQ(&merged->GetItem(1), &own->GetItem(1));

  merged->SetValue(1, "TWO");
  own->SetValue(0, 5);
  EXPECT_STREQ(merged->GetItem(1).GetValueRaw().CStr(), "TWO");
  EXPECT_STREQ(own->GetItem(1).GetValueRaw().CStr(), "two");
  EXPECT_EQ(merged->GetItem(0).GetInt(), 1);
  EXPECT_EQ(own->GetItem(0).GetInt(), 5);
}

TEST(ParamUpdateTest, DeletionStopsTheClassFromStreaming) {
  ParamFile global("global.cpp");
  Parse(global, "class X { class A {}; class B {}; };");
  const Ref<IParamClassSource> source(new ParamClassOwnerNoUnload("base"));
  global.SetSource(source.Get(), true);
  ParamFile addon("addon.cpp");
  Parse(addon, "class X { delete A; };");
  global.Update(addon);
  const ParamEntryPtr x = global.FindClassByPath("X");
  EXPECT_EQ(x->GetClassInterface()->GetSource(), nullptr);
  EXPECT_EQ(global.FindClassByPath("X/B")->GetClassInterface()->GetSource(), source.Get());
  EXPECT_EQ(DescribeTree(global), "class X {\n  class B {\n  }\n}\n");
}

// Addons loaded from binarized files with file sources, merged one after
// the other: a class that came whole from one file can be unloaded and read
// back from it; a class merged from two files never is.
TEST(ParamUpdateTest, MergedClassesKeepTheFileTheyCanBeReadFrom) {
  TempDir dir;
  const auto save = [&](const char* name, const char* text) {
    ParamFile file(name);
    Parse(file, text);
    const std::string path = dir.File(name).string();
    EXPECT_TRUE(file.SaveBin(path.c_str()));
    return path;
  };
  const std::string first = save(
      "first.bin", "class A { class Inner { v = 1; }; }; class B { w = 1; }; class M { m = 1; };");
  const std::string second = save("second.bin",
                                  "class A { class Inner { v = 2; }; }; class C { c[] = {1, 2}; }; "
                                  "class M { n = 2; };");

  ParamFile global("global");
  const Ref<IParamClassSource> firstSource(
      new ParamClassOwnerFilename("first", first.c_str(), &global));
  const Ref<IParamClassSource> secondSource(
      new ParamClassOwnerFilename("second", second.c_str(), &global));
  {
    ParamFile addon;
    ASSERT_EQ(addon.LoadBin(first.c_str(), firstSource.Get()), LSOK);
    EXPECT_TRUE(MergeAddonConfig(global, addon));
    // A new class takes the addon class's place in its file.
    const ParamClass* const from = addon.FindClassByPath("B")->GetClassInterface();
    const ParamClass* const into = global.FindClassByPath("B")->GetClassInterface();
    EXPECT_EQ(into->GetSource(), firstSource.Get());
    EXPECT_EQ(into->GetSourceOffset(), from->GetSourceOffset());
    EXPECT_EQ(into->GetSourceSize(), from->GetSourceSize());
  }
  {
    ParamFile addon;
    ASSERT_EQ(addon.LoadBin(second.c_str(), secondSource.Get()), LSOK);
    MergeAddonConfig(global, addon);
  }
  const std::string merged = DescribeTree(global);
  EXPECT_EQ(merged,
            "class A {\n  class Inner {\n    i v = 2\n  }\n}\n"
            "class B {\n  i w = 1\n}\n"
            "class M {\n  i m = 1\n  i n = 2\n}\n"
            "class C {\n  a c = {i 1, i 2}\n}\n");

  // A and its Inner are now exactly the second file's.
  EXPECT_EQ(global.FindClassByPath("A")->GetClassInterface()->GetSource(), secondSource.Get());
  EXPECT_EQ(global.FindClassByPath("A/Inner")->GetClassInterface()->GetSource(),
            secondSource.Get());
  EXPECT_EQ(global.FindClassByPath("B")->GetClassInterface()->GetSource(), firstSource.Get());
  const IParamClassSource* const mixed =
      global.FindClassByPath("M")->GetClassInterface()->GetSource();
  ASSERT_NE(mixed, nullptr);
  EXPECT_FALSE(mixed->CanUnload());
  EXPECT_STREQ(mixed->GetOwnerName().CStr(), "first");

  // Unloading everything that can go and reading it back gives the same
  // merged tree.
  int released = 0;
  while (global.ReleaseOneClass() != 0 && released < 100) ++released;
  EXPECT_GT(released, 0);
  EXPECT_EQ(DescribeTree(global), merged);
}

// A class of a parsed text keeps no source region of its own; merged from a
// binarized addon, it takes the addon class's region all the same, and an
// unloaded class reads back from there.
TEST(ParamUpdateTest, ParsedClassesTakeTheRegionOfTheAddonClassTheyBecome) {
  TempDir dir;
  ParamFile saved("first.bin");
  Parse(saved, "class B { w = 1; class Inner { v = 1; }; }; class E { e = 1; };");
  const std::string path = dir.File("first.bin").string();
  ASSERT_TRUE(saved.SaveBin(path.c_str()));

  ParamFile global("global.cpp");
  Parse(global, "class B {}; class E { e = 1; };");
  EXPECT_EQ(global.FindClassByPath("B")->GetClassInterface()->GetSourceOffset(), -1);
  EXPECT_EQ(global.FindClassByPath("B")->GetClassInterface()->GetSourceSize(), 0u);
  const Ref<IParamClassSource> source(new ParamClassOwnerFilename("first", path.c_str(), &global));
  {
    ParamFile addon;
    ASSERT_EQ(addon.LoadBin(path.c_str(), source.Get()), LSOK);
    MergeAddonConfig(global, addon);
    for (const char* name : {"B", "E"}) {
      SCOPED_TRACE(name);
      const ParamClass* const from = addon.FindClassByPath(name)->GetClassInterface();
      const ParamClass* const into = global.FindClassByPath(name)->GetClassInterface();
      EXPECT_EQ(into->GetSource(), source.Get());
      EXPECT_GT(from->GetSourceOffset(), 0);
      EXPECT_EQ(into->GetSourceOffset(), from->GetSourceOffset());
      EXPECT_EQ(into->GetSourceSize(), from->GetSourceSize());
    }
  }
  const std::string merged = DescribeTree(global);
  int released = 0;
  while (global.ReleaseOneClass() != 0 && released < 100) ++released;
  EXPECT_GT(released, 0);
  EXPECT_EQ(DescribeTree(global), merged);
}

TEST(ParamUpdateTest, OwnerListShowsListedAndUnownedEntries) {
  ParamFile file("owners.cpp");
  Parse(file, "class Mine { v = 1; }; class Theirs { v = 2; }; class Nobody {}; x = 3;");
  const Ref<IParamClassSource> mine(new ParamClassOwnerNoUnload("mine"));
  const Ref<IParamClassSource> theirs(new ParamClassOwnerNoUnload("theirs"));
  file.FindClassByPath("Mine")->SetSource(mine.Get(), true);
  file.FindClassByPath("Theirs")->SetSource(theirs.Get(), true);
  file.FindClassByPath("Nobody")->DisableStreaming(false);

  ParamOwnerList list;
  list.Add("mine");
  struct Case {
    const char* name;
    bool visible;
  };
  for (const Case& c : {Case{"Mine", true}, Case{"Theirs", false}, Case{"Nobody", true}}) {
    SCOPED_TRACE(c.name);
    const ParamEntryPtr entry = file.FindClassByPath(c.name);
    EXPECT_EQ(list.IsRootVisible(*entry->GetClassInterface()), c.visible);
    EXPECT_EQ(static_cast<bool>(file.FindEntry(c.name, list)), c.visible);
  }
  // Inside a class, the class's own owner is always seen, and values are.
  const ParamClass& theirsClass = *file.FindClassByPath("Theirs")->GetClassInterface();
  EXPECT_TRUE(list.IsVisible(theirsClass, theirsClass));
  EXPECT_EQ(theirsClass.FindEntry("v", list)->GetInt(), 2);
  EXPECT_TRUE(static_cast<bool>(file.FindEntry("x", list)));
}

}  // namespace
