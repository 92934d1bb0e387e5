/*
 * Checks that both view lookups give null while nothing is installed and that repeated lookups add
 * no further report lines, then puts back the views found at the start.
 */
#include <gtest/gtest.h>

#include "models/model_stand_ins.h"
#include "models/scene_view.h"
#include "models/surface_heights.h"
#include "tests/support/recording_frame_functions.h"

namespace {

TEST(ModelViews, WithNoneInstalledTheyAnswerNoneAndSaySoOnce) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  ForgetReportedModelStandIns();
  const SurfaceHeights* heights = InstalledSurfaceHeights();
  const SceneView* view = InstalledSceneView();
  InstallSurfaceHeights(nullptr);
  InstallSceneView(nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(InstalledSurfaceHeights(), nullptr);
    EXPECT_EQ(InstalledSceneView(), nullptr);
  }
  // Six lookups, three per view, leave two lines: one for each view.
  EXPECT_EQ(log.Texts(Slot::LstF).size(), 2u);
  InstallSurfaceHeights(heights);
  InstallSceneView(view);
  ForgetReportedModelStandIns();
}

}  // namespace
