/*
 * Checks that configuration texts starting with $STR are looked up in the global string tables,
 * and that the functions doing the lookup can be replaced and restored.
 */
#include "config/stringtable_localize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_value.h"

namespace {

class StringtableLocalizeTest : public ::testing::Test {
 protected:
  // The tables are global, so they are emptied on both sides of a test to keep its entries from
  // reaching another.
  StringtableLocalizeTest() { ClearStringtables(); }
  ~StringtableLocalizeTest() override { ClearStringtables(); }

  static void LoadGlobal(const std::string& data) {
    QIStrStream in(data.data(), static_cast<int32_t>(data.size()));
    ASSERT_TRUE(TheStringtables().Load("Global", in, 0, false, StringtableForm::Text));
  }
};

TEST_F(StringtableLocalizeTest, ConfigurationTextsReadTheStringTables) {
  EXPECT_EQ(&ConfigLocalizeFunctions(), &ConfigStringtableFunctions());
  LoadGlobal("LANGUAGE,English\nSTR_DOOR,Open the door\n");
  const ParamValueText value("displayName", "$STR_DOOR");
  EXPECT_STREQ(value.GetValueText().CStr(), "Open the door");
  EXPECT_STREQ(ParamValueText("v", "$str_door").GetValueText().CStr(), "$str_door")
      << "only the exact prefix is localised";
}

TEST_F(StringtableLocalizeTest, InstallingNullRestoresTheStringTables) {
  LocalizeStringFunctions passThrough;
  LocalizeStringFunctions* const previous = InstallConfigLocalizeFunctions(&passThrough);
  // The plain base functions know no tables: the text reads as its key without the dollar sign.
  EXPECT_STREQ(ParamValueText("v", "$STR_DOOR").GetValueText().CStr(), "STR_DOOR");
  // passThrough is a local object, so it must be uninstalled before the test returns.
  InstallConfigLocalizeFunctions(nullptr);
  EXPECT_EQ(&ConfigLocalizeFunctions(), &ConfigStringtableFunctions());
  InstallConfigLocalizeFunctions(previous);
}

}  // namespace
