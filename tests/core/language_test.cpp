/*
 * Checks how language names turn into numeric identifiers and how the current language follows
 * from them. The tests put a recorder in place of the frame functions, so the report lines a
 * lookup writes can be counted and compared. Reports must be let through first, which a small
 * scope guard does for the length of a test. The current language is shared state that outlives a
 * test.
 */
#include "core/language.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Lets report-log lines through for one test and puts the switch back.
class LogsOpen {
 public:
  LogsOpen() : wasSilenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~LogsOpen() { SetLogsSilenced(wasSilenced_); }

 private:
  bool wasSilenced_;
};

TEST(LanguageTest, NamesGiveTheirIdentifiersWhateverTheirCase) {
  const struct {
    const char* name;
    int32_t id;
  } cases[] = {
      {"german", 7},  {"GERMAN", 7},         {"English", 9},  {"Chinese", 4},  {"Dutch", 19},
      {"Korean", 18}, {"serbocroatian", 26}, {"Spanish", 10}, {"Turkish", 31}, {"Swedish", 29},
  };
  RecordingFrameFunctions recorder;
  const LogsOpen logs;
  for (const auto& c : cases) EXPECT_EQ(GetLanguageId(c.name), c.id) << c.name;
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
}

TEST(LanguageTest, UnknownNamesAreReportedAndFallBackToEnglish) {
  RecordingFrameFunctions recorder;
  const LogsOpen logs;
  // "Germa" and "Germans" show that a name must match in full: neither a prefix nor a longer word
  // finds "german".
  for (const char* name : {"Klingon", "", "Germa", "Germans"}) {
    // Clearing for each name makes the count of one line below belong to this lookup alone.
    recorder.Clear();
    EXPECT_EQ(GetLanguageId(name), kLanguageEnglish) << name;
    const auto lines = recorder.Texts(Slot::LstF);
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0], std::string("Unsupported language: ") + name);
  }
}

TEST(LanguageTest, SetLanguageChangesTheCurrentIdentifier) {
  const int32_t before = GetLanguage();
  EXPECT_EQ(SetLanguage("Czech"), 5);
  EXPECT_EQ(GetLanguage(), 5);
  RecordingFrameFunctions recorder;
  EXPECT_EQ(SetLanguage("Elvish"), kLanguageEnglish);
  EXPECT_EQ(GetLanguage(), kLanguageEnglish);
  EXPECT_STREQ(CurrentLanguageName().CStr(), "English");
  SetLanguage(before == 5 ? "Czech" : "English");
}

}  // namespace
