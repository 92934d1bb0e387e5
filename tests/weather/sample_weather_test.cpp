// The sample's "Weather" class loaded as the server loads it, with the
// thunderbolt models built from their descriptions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/param_file.h"
#include "models/lod_shape.h"
#include "models/model_editing.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "tests/support/source_tree.h"
#include "tests/weather/weather_config_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace weather_test {
namespace {

class SampleWeatherTest : public WeatherConfigTest {
 protected:
  void SetUp() override {
    for (const char* name : {"thunderbolt", "thunderbolt_heavy"}) {
      const std::string bankName = std::string("structures\\") + name + ".p3d";
      std::string error;
      Ref<LODShape> model = model_builder::BuildModel(
          vorn::test::ReadSourceFile(std::string("data/sample/models/") + name + ".json"), bankName.c_str(), error);
      ASSERT_TRUE(model) << error;
      model->bankName = InternedString(bankName.c_str());
      model->bankFlags = 0;
      GShapeBank().Names().Add(model.Get());
      models_.push_back(model);
    }
  }
  void TearDown() override {
    // The weather lets go of the models before the bank forgets them.
    weather_ = nullptr;
    // Out of the bank and without a bank name, the last reference deletes
    // the model instead of parking it in the bank's cache.
    for (const Ref<LODShape>& model : models_) {
      GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
      model->bankName = InternedString();
    }
    models_.clear();
  }

  std::vector<Ref<LODShape>> models_;
};

TEST_F(SampleWeatherTest, TheSampleWeatherLoadsWithoutAReportAndFlagsTheBoltFaces) {
  ParamFile config;
  const std::filesystem::path source = vorn::test::SourceTree() / "data/sample/source/bin/config.cpp";
  ASSERT_EQ(config.Parse(source.string().c_str()), LSOK);
  recorder_.Clear();
  const ParamEntryPtr weatherClass = config.GetEntry("CfgWorlds")->GetEntry("DefaultWorld")->GetEntry("Weather");
  weather_->LoadConfig(*weatherClass);
  EXPECT_TRUE(Reports().empty()) << ::testing::PrintToString(Reports());
  EXPECT_TRUE(recorder_.Texts(vorn::test::Slot::ErrorMessageLevel).empty());
  EXPECT_EQ(weather_->Tables().overcast.size(), 3u);
  EXPECT_EQ(weather_->Tables().lighting.size(), 2u);
  EXPECT_EQ(weather_->Temperature().dayMax.Values().size(), 12u);
  EXPECT_STREQ(weather_->ThunderboltNorm().soundNear.name.CStr(), "sound\\thunder_near.wss");
  for (const ThunderboltType* bolt : {&weather_->ThunderboltNorm(), &weather_->ThunderboltHeavy()}) {
    ASSERT_TRUE(bolt->model);
    Shape* const level = model_editing::FirstLevel(*bolt->model);
    ASSERT_NE(level, nullptr);
    ASSERT_GT(level->Sections().Size(), 0);
    for (const ShapeSection& section : level->Sections()) EXPECT_EQ(section.special, 0x803Du);
    EXPECT_EQ(level->special, 0x803Du);
  }
}

}  // namespace
}  // namespace weather_test
