// The renderer's way to the material classes: none until the material
// system installs its lookup, and that gap named once.

#include "src/render/pipeline/pipeline_materials.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_links.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace zrn {
namespace {

int Reports(const vorn::test::RecordingFrameFunctions& recorder) {
  int count = 0;
  for (const std::string& text : recorder.Texts(vorn::test::Slot::LstF))
    count += text.find("Find the renderer's material classes: nothing behind this step yet") !=
             std::string::npos;
  return count;
}

TEST(PipelineMaterials, WithoutALookupNoClassIsFoundAndTheGapIsReportedOnce) {
  const vorn::test::ReportLogOpen open;
  const vorn::test::RecordingFrameFunctions recorder;
  ForgetReportedMissingSteps();
  SetMaterialClassLookup(nullptr);
  EXPECT_EQ(FindMaterialClass(kEngineCommonClass), nullptr);
  EXPECT_EQ(FindMaterialClass("MatBasic"), nullptr);
  EXPECT_EQ(Reports(recorder), 1);
}

MaterialClass* AnswerEngineCommon(const char* name) {
  static int storage;
  return std::string(name) == kEngineCommonClass ? reinterpret_cast<MaterialClass*>(&storage)
                                                 : nullptr;
}

TEST(PipelineMaterials, AnInstalledLookupAnswersWithoutAReportAndANullNameFindsNothing) {
  const vorn::test::ReportLogOpen open;
  const vorn::test::RecordingFrameFunctions recorder;
  ForgetReportedMissingSteps();
  SetMaterialClassLookup(&AnswerEngineCommon);
  EXPECT_NE(FindMaterialClass("__EngineCommon__"), nullptr);
  EXPECT_EQ(FindMaterialClass("MatBasic"), nullptr);
  EXPECT_EQ(FindMaterialClass(nullptr), nullptr) << "the lookup is not asked about no name";
  EXPECT_EQ(Reports(recorder), 0);
  SetMaterialClassLookup(nullptr);
}

}  // namespace
}  // namespace zrn
