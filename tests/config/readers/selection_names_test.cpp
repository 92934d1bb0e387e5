/*
 * Gives SelectionNamesFromConfig one config entry of each shape and checks the two strings it
 * returns, where a part the entry does not supply reads as an empty string.
 */
#include "config/readers/selection_names.h"

#include <gtest/gtest.h>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"

namespace {

TEST(SelectionNamesTest, ATextNamesOneAnArrayItsFirstTwoAndAClassNone) {
  ParamFile file;
  file.Add("text", "face");
  ParamEntryPtr pair = file.AddArray("pair");
  pair->AddValue("wound");
  pair->AddValue("wound_alt");
  // A third item must have no effect: the pair case below still expects just wound and wound_alt.
  pair->AddValue("ignored");
  ParamEntryPtr single = file.AddArray("single");
  single->AddValue("only");
  file.AddArray("empty");
  file.AddClass("cls");
  struct Case {
    const char* key;
    const char* name;
    const char* alternative;
  };
  for (const Case& c : {Case{"text", "face", ""}, Case{"pair", "wound", "wound_alt"}, Case{"single", "only", ""},
                        Case{"empty", "", ""}, Case{"cls", "", ""}}) {
    const SelectionNames names = SelectionNamesFromConfig(*file.FindEntry(c.key));
    EXPECT_STREQ(names.name.CStr(), c.name) << c.key;
    EXPECT_STREQ(names.alternative.CStr(), c.alternative) << c.key;
  }
}

}  // namespace
