/*
 * Checks the text for each error code, and that a code without one still yields a usable string
 * but is also reported through the ErrF slot of the recorder.
 */
#include "banks/streams/load_save_error.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

TEST(LoadSaveErrorTextTest, EveryCodeHasItsText) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "No error"},           {1, "No such file"},       {2, "Bad file (CRC, ...)"},
      {3, "Bad file structure"}, {4, "Unsupported format"}, {5, "Version is too new"},
      {6, "Version is too old"}, {7, "Disk is full"},       {8, "Access denied"},
      {9, "Disk error"},         {10, "No entry"},          {12, "Unknown error"},
  };
  RecordingFrameFunctions recorder;
  for (const auto& test : cases) {
    EXPECT_STREQ(LoadSaveErrorText(static_cast<LSError>(test.code)), test.text) << test.code;
  }
  // Code 12 has the text "Unknown error" of its own, so reading it must not count as a report.
  EXPECT_TRUE(recorder.Texts(Slot::ErrF).empty());
}

TEST(LoadSaveErrorTextTest, UnknownCodesAreReportedAndReadAsUnknownError) {
  // 11 is the gap between the known codes 10 and 12; the others lie outside the range on either
  // side.
  for (const int32_t code : {11, 13, -1, 0x7FFFFFFF}) {
    RecordingFrameFunctions recorder;
    EXPECT_STREQ(LoadSaveErrorText(static_cast<LSError>(code)), "Unknown error") << code;
    EXPECT_TRUE(recorder.Contains(Slot::ErrF, "LSError")) << code;
  }
}

}  // namespace
