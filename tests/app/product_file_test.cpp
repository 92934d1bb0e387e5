/*
 * Checks how the product configuration is found and what it sets. LoadProductConfig looks below
 * the current folder first and then below the executable's folder, which it is given as an
 * argument, and fills process-wide product values and the mod search list. The tests run in
 * temporary folders, reset the values before a load where old ones could mislead, and read the
 * results back through the getters. Because values, mod list, log silencing and current folder are
 * all shared by the process, the fixture and the scoped helpers restore them afterwards.
 */
#include "app/product_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup_options.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedCurrentFolder;
using vorn::test::Slot;
using vorn::test::TempDir;

// The marker ends up in both profile paths, so the value read back tells which file was loaded.
std::string ProductText(const std::string& marker) {
  return "profilePathDefault = \"" + marker + "\";\n"
         "profilePathCommon = \"" + marker + " Others\";\n"
         "extensionSave = \"sav\";\n"
         "extensionProfile = \"prf\";\n"
         "extensionWizardMission = \"wiz\";\n";
}

// Runs in a fresh current folder with the product values and the mod list
// put back afterwards; report lines are recorded.
class ProductFileTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the saved copies are still there to be
  // written back.
  ~ProductFileTest() override {
    TheProductValues() = product_;
    TheLaunchSettings().modSearchList = mods_;
    SetLogsSilenced(silenced_);
  }

  TempDir start_;
  TempDir executable_;
  // Declared after start_, so the folder exists when it is entered and is left again before it is
  // removed.
  ScopedCurrentFolder current_{start_.Path()};
  RecordingFrameFunctions frames_;

 private:
  // Taken when the fixture is built, before the test body can change the values.
  const ProductValues product_ = TheProductValues();
  const std::string mods_ = TheLaunchSettings().modSearchList;
  const bool silenced_ = LogsSilenced();
};

// The first file found wins: expansion/dta before dta, product.cpp before product.bin, the start
// folder before the executable's. Finding the file below the executable's folder also makes that
// folder the current one.
TEST_F(ProductFileTest, SearchOrder) {
  struct Case {
    const char* what;
    // Files below the start folder ("S/") or the executable's folder ("E/").
    std::vector<std::string> files;
    std::string expected;
    bool movesToExecutable;
  };
  const std::vector<Case> cases = {
      {"expansion/dta wins over dta", {"S/expansion/dta/product.cpp", "S/dta/product.cpp"},
       "S/expansion/dta/product.cpp", false},
      {"dta alone", {"S/dta/product.cpp"}, "S/dta/product.cpp", false},
      {"product.cpp wins over product.bin", {"S/dta/product.bin", "S/dta/product.cpp"},
       "S/dta/product.cpp", false},
      {"product.bin alone", {"S/dta/product.bin"}, "S/dta/product.bin", false},
      {"the start folder wins over the executable's", {"S/dta/product.cpp", "E/dta/product.cpp"},
       "S/dta/product.cpp", false},
      {"the executable's expansion/dta", {"E/expansion/dta/product.cpp", "E/dta/product.cpp"},
       "E/expansion/dta/product.cpp", true},
      {"the executable's dta", {"E/dta/product.cpp"}, "E/dta/product.cpp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir start;
    TempDir executable;
    ScopedCurrentFolder current(start.Path());
    for (const std::string& file : c.files) {
      // "S/dta/product.cpp" gives the start folder and, without its first two characters, the path
      // dta/product.cpp.
      const TempDir& root = file[0] == 'S' ? start : executable;
      const std::string relative = file.substr(2);
      const std::filesystem::path path = root.File(relative);
      std::filesystem::create_directories(path.parent_path());
      // A binary file is made from text: the text is written beside it as product.bin.txt, a name
      // the search does not look for, then parsed and saved in binary form.
      if (path.extension() == ".bin") {
        ParamFile text;
        const auto source = root.Write(relative + ".txt", ProductText(file));
        ASSERT_EQ(text.Parse(source.string().c_str()), LSOK);
        ASSERT_TRUE(text.SaveBin(path.string().c_str()));
      } else {
        root.Write(relative, ProductText(file));
      }
    }
    // Without the reset, a load that found nothing could pass on values left by the case before.
    TheProductValues() = ProductValues();
    LoadProductConfig(executable.Path().string());
    EXPECT_EQ(GetProfilePathDefault(), c.expected);
    EXPECT_EQ(GetProfilePathCommon(), c.expected + " Others");
    EXPECT_EQ(GetExtensionSave(), "sav");
    EXPECT_EQ(GetExtensionProfile(), "prf");
    EXPECT_EQ(GetExtensionWizardMission(), "wiz");
    EXPECT_EQ(std::filesystem::current_path(),
              c.movesToExecutable ? executable.Path() : start.Path());
  }
}

// An empty product file is treated like an absent one: the built-in defaults stay, the report line
// is written and the current folder does not change.
TEST_F(ProductFileTest, WithoutAProductFileTheDefaultsStayAndAReportLineSaysSo) {
  SetLogsSilenced(false);
  const std::vector<std::string> contents = {"<none>", ""};
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    if (content != "<none>") start_.Write("dta/product.cpp", content);
    frames_.Clear();
    TheProductValues() = ProductValues();
    // A mark that must still be there afterwards, since a load without a product file leaves the
    // mod list alone.
    TheLaunchSettings().modSearchList = "kept";
    LoadProductConfig(executable_.Path().string());
    EXPECT_EQ(GetProfilePathDefault(), "Krv Core Engine");
    EXPECT_EQ(GetProfilePathCommon(), "Krv Core Engine Other Profiles");
    EXPECT_EQ(GetExtensionSave(), "fps");
    EXPECT_EQ(GetExtensionProfile(), "cfg");
    EXPECT_EQ(GetExtensionWizardMission(), "par");
    EXPECT_EQ(TheLaunchSettings().modSearchList, "kept");
    EXPECT_TRUE(frames_.Contains(Slot::LstF, "No product.bin found, using defaults for a core engine."));
    EXPECT_EQ(std::filesystem::current_path(), start_.Path());
  }
}

// Once a product file has been found, a key it lacks reads as an empty string and does not fall
// back to the built-in default, such as "fps" for saves.
TEST_F(ProductFileTest, AMissingKeyIsReportedAndReadsEmpty) {
  start_.Write("dta/product.cpp", "profilePathDefault = \"Mine\";\n");
  LoadProductConfig(executable_.Path().string());
  EXPECT_EQ(GetProfilePathDefault(), "Mine");
  EXPECT_EQ(GetProfilePathCommon(), "");
  EXPECT_EQ(GetExtensionSave(), "");
  bool reported = false;
  // Looks for parts of the message and its level, so the rest of the wording may change without
  // breaking the test.
  for (const auto& call : frames_.Calls()) {
    if (call.slot == Slot::ErrorMessageLevel && call.level == 3 &&
        call.text.find("No entry") != std::string::npos &&
        call.text.find("profilePathCommon") != std::string::npos) {
      reported = true;
    }
  }
  EXPECT_TRUE(reported);
}

TEST_F(ProductFileTest, DefaultModsBecomeTheModSearchList) {
  start_.Write("dta/product.cpp", ProductText("P") + "defaultMods = \"@A;@B\";\n");
  // Starts empty, so the value checked below can only come from defaultMods.
  TheLaunchSettings().modSearchList.clear();
  LoadProductConfig(executable_.Path().string());
  EXPECT_EQ(TheLaunchSettings().modSearchList, "@A;@B");
}

// The folder is given without a trailing slash, so callers add their own, as the path below does.
TEST(ExecutableFolderTest, IsTheFolderOfThisTestProgram) {
  const std::string folder = GetExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "/vorn_app_tests"));
}

}  // namespace
