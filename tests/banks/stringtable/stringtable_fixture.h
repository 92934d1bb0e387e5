#pragma once
// What string table tests share: the program's tables emptied before and
// after each test, the current language and the report-log switch restored,
// and the funnels recorded.

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {

class StringtableTest : public ::testing::Test {
 protected:
  StringtableTest() : language_(CurrentLanguage()), silenced_(LogsSilenced()) {
    ClearStringtables();
    SetCurrentLanguage(RString("English"));
    SetLogsSilenced(false);
  }
  ~StringtableTest() override {
    ClearStringtables();
    SetCurrentLanguage(language_);
    SetLogsSilenced(silenced_);
  }

  // Reads the data into the named table.
  static bool LoadData(const char* table, const std::string& data, float priority, bool clear,
                       StringtableForm form = StringtableForm::Text) {
    QIStrStream in(data.data(), static_cast<int32_t>(data.size()));
    return TheStringtables().Load(table, in, priority, clear, form);
  }

  // The text the tables give the key, or "<none>".
  static std::string Text(const char* key) {
    return IsLocalized(key) ? FindLocalizedText(key).CStr() : "<none>";
  }

  RecordingFrameFunctions recorder_;

 private:
  RString language_;
  bool silenced_;
};

}  // namespace vorn::test
