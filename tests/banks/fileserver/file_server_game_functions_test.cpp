// How a failed read reaches the admin: the report line, and for a fatal one
// the system's message or else the localized read-error text.

#include "banks/fileserver/file_server_game_functions.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "platform/system_error.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Each test gets fresh functions_ and reads what they wrote through frames_, which is never passed
// to them.
class ReadErrorTest : public ::testing::Test {
 protected:
  // The initializer saves the silenced flag before the body clears it; with logs silenced, the
  // report line might not be recorded. The destructor puts the saved value back, since the flag
  // outlives the fixture.
  ReadErrorTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ReadErrorTest() override { SetLogsSilenced(silenced_); }

  RecordingFrameFunctions frames_;
  FileServerGameFunctions functions_;

 private:
  bool silenced_;
};

TEST_F(ReadErrorTest, ANonFatalErrorOnlyWritesTheReportLine) {
  functions_.OnReadError(platform::kErrorAccessDenied, "data/a.pbo", false);
  EXPECT_EQ(frames_.Texts(Slot::LstF),
            std::vector<std::string>{"Error 5 reading file 'data/a.pbo'"});
  EXPECT_TRUE(frames_.Texts(Slot::ErrorMessage).empty());
}

TEST_F(ReadErrorTest, AFatalErrorCarriesTheSystemsMessage) {
  functions_.OnReadError(platform::kErrorAccessDenied, "data/a.pbo", true);
  EXPECT_EQ(frames_.Texts(Slot::LstF),
            std::vector<std::string>{"Error 5 reading file 'data/a.pbo'"});
  EXPECT_EQ(frames_.Texts(Slot::ErrorMessage), std::vector<std::string>{"Permission denied"});
}

TEST_F(ReadErrorTest, ACodeWithoutSystemTextTakesTheReadErrorText) {
  // This is the precondition for the fallback: with a system text for this code, the read-error
  // text would not be used.
  EXPECT_TRUE(platform::SystemErrorMessage(0x1234).empty());
  functions_.OnReadError(0x1234, "data/b.pbo", true);
  // The code is printed in hexadecimal: 0x1234 gives 1234, where decimal would give 4660.
  EXPECT_EQ(frames_.Texts(Slot::LstF).front(), "Error 1234 reading file 'data/b.pbo'");
  EXPECT_EQ(frames_.Texts(Slot::ErrorMessage),
            std::vector<std::string>{functions_.GetReadErrorText()});
  // Without this check, the comparison above would also pass on an empty message.
  EXPECT_FALSE(functions_.GetReadErrorText().empty());
}

}  // namespace
