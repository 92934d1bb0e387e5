// The server's drawing link makes the core textures and default materials
// of the sample's configuration at start-up and lets them go at shutdown.

#include <gtest/gtest.h>

#include <string>

#include "engine/null_engine/null_drawing_link.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/source_tree.h"
#include "tests/world/global_config_text.h"
#include "textures/core_data.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::ReadSourceFile;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::WithoutLineComments;

std::string SampleConfig() {
  return WithoutLineComments(ReadSourceFile("data/sample/source/bin/config.cpp") +
                             ReadSourceFile("data/sample/models/config.cpp"));
}

TEST(CoreDataLinkTest, TheSampleGivesEveryCoreTextureAndTheShutdownEmptiesTheMaterialCache) {
  const GlobalConfigText config(SampleConfig());
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  NullDrawingLink link;
  link.CreateNullEngine();
  link.InitCoreData(true);
  ASSERT_EQ(CoreTextureCount(), kCoreTextureCount);
  EXPECT_EQ(CoreTexture(0), nullptr);
  for (int i = 1; i < kCoreTextureCount; ++i) {
    ASSERT_NE(CoreTexture(i), nullptr) << i;
    EXPECT_FALSE(CoreTexture(i)->GetName().IsEmpty()) << i;
  }
  // The default texture's extension is added.
  EXPECT_STREQ(DefaultCoreTexture()->GetName().CStr(), "core\\data\\default_co.paa");
  EXPECT_STREQ(CoreTexture(43)->GetName().CStr(), "core\\data\\flare_mask_15_ca.paa");
  for (int i = 0; i < kDefaultMaterialCount; ++i) EXPECT_NE(DefaultMaterial(i), nullptr) << i;
  // Every key the table reads is there.
  for (const Slot slot : {Slot::ErrF, Slot::ErrorMessageLevel, Slot::LstF}) {
    for (const std::string& text : log.Texts(slot))
      EXPECT_EQ(text.find("No entry"), std::string::npos) << text;
  }
  GetMaterialBank().Request("#core_data_link_test");
  link.ReleaseTextures();
  EXPECT_EQ(CoreTextureCount(), 0);
  EXPECT_EQ(DefaultMaterial(0), nullptr);
  EXPECT_EQ(GetMaterialBank().CachedCount(), 0u);
  link.DeleteEngine();
}

}  // namespace
