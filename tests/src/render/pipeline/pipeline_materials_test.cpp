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

// Checks the two ways the renderer reaches material code: a lookup by class name, and a
// replaceable PipelineMaterials object whose base class answers while nothing is installed. Both
// are set for the whole process, so a test that installs one takes it out again before it ends.
// Tests that count reports first open the log, start a recorder and forget earlier reports, then
// make their calls and search the recorded texts for the step's wording.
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
  // A missing step is reported once until forgotten. Without this, an earlier test could have used
  // up the report and the count would be 0.
  ForgetReportedMissingSteps();
  SetMaterialClassLookup(nullptr);
  EXPECT_EQ(FindMaterialClass(kEngineCommonClass), nullptr);
  EXPECT_EQ(FindMaterialClass("MatBasic"), nullptr);
  // Two different names were asked for, so the single report belongs to the step and not to each
  // name.
  EXPECT_EQ(Reports(recorder), 1);
}

// The address of a static int serves as a class that is not null; the tests compare it but never
// read through it. Building a std::string from a null name is undefined, so FindMaterialClass must
// stop null before it calls this.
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
  // A name the lookup does not know is an ordinary miss, unlike a missing lookup, and must not be
  // reported.
  EXPECT_EQ(FindMaterialClass("MatBasic"), nullptr);
  EXPECT_EQ(FindMaterialClass(nullptr), nullptr) << "the lookup is not asked about no name";
  EXPECT_EQ(Reports(recorder), 0);
  SetMaterialClassLookup(nullptr);
}

// Counts the other gap, that of the view operations, which has its own wording and is reported
// separately from the lookup's.
int ViewReports(const vorn::test::RecordingFrameFunctions& recorder) {
  int count = 0;
  for (const std::string& text : recorder.Texts(vorn::test::Slot::LstF))
    count += text.find(
                 "Draw the render pipeline's views through the material system: nothing "
                 "behind this step yet") != std::string::npos;
  return count;
}

TEST(PipelineMaterials, TheBaseKeepsGlobalParametersWithoutAReport) {
  const vorn::test::ReportLogOpen open;
  const vorn::test::RecordingFrameFunctions recorder;
  ForgetReportedMissingSteps();
  PipelineMaterials base;
  base.SetGlobalFloat(global_float::kViewDistance, 1600.0f);
  base.SetGlobalVector(global_vector::kRenderOrigin, {1, 2, 3, 4});
  // kGlobalCount is one past the last slot. The write must be dropped, and the later reads show
  // that it neither sticks nor disturbs a neighbour.
  base.SetGlobalFloat(PipelineMaterials::kGlobalCount, 5.0f);
  EXPECT_EQ(base.GetGlobalFloat(global_float::kViewDistance), 1600.0f);
  // A parameter that was never set reads as zero.
  EXPECT_EQ(base.GetGlobalFloat(global_float::kShadowDistance), 0.0f);
  EXPECT_EQ(base.GetGlobalVector(global_vector::kRenderOrigin), (GlobalVector{1, 2, 3, 4}));
  EXPECT_EQ(base.GetGlobalFloat(PipelineMaterials::kGlobalCount), 0.0f) << "out of range";
  EXPECT_EQ(ViewReports(recorder), 0);
}

TEST(PipelineMaterials, TheBasesViewOperationsDoNothingAndTheFirstIsReportedOnce) {
  const vorn::test::ReportLogOpen open;
  const vorn::test::RecordingFrameFunctions recorder;
  ForgetReportedMissingSteps();
  PipelineMaterials base;
  base.StartView(ViewCamera{}, 1);
  EXPECT_FALSE(base.PushViewport(PassView{})) << "nothing was pushed";
  EXPECT_FALSE(base.PushView(PassView{}));
  EXPECT_EQ(base.GrabSceneColour(), nullptr);
  base.SetDepthBias(0, -1.0f);
  base.EndView();
  // Six operations were called, but the report made by the first one covers them all.
  EXPECT_EQ(ViewReports(recorder), 1);
}

// Overrides a single operation, so its counter shows that a call through the current object
// reached the installed side.
class CountingMaterials final : public PipelineMaterials {
 public:
  void StartView(const ViewCamera&, int32_t) override { ++starts; }
  int starts = 0;
};

TEST(PipelineMaterials, TheInstalledSideAnswersUntilTakenBackOut) {
  CountingMaterials installed;
  // Taken before the installation, so that the end of the test can tell whether the very same
  // object is back.
  PipelineMaterials& base = CurrentPipelineMaterials();
  SetPipelineMaterials(&installed);
  EXPECT_EQ(&CurrentPipelineMaterials(), &installed);
  CurrentPipelineMaterials().StartView(ViewCamera{}, 2);
  EXPECT_EQ(installed.starts, 1);
  // The installed object is a local, so it has to be taken out before it goes out of scope.
  SetPipelineMaterials(nullptr);
  EXPECT_EQ(&CurrentPipelineMaterials(), &base);
}

}  // namespace
}  // namespace zrn
