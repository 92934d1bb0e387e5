// Model titles: a model shown in front of the camera for a while.

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "models/lod_shape.h"
#include "objects/object_variants.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/shape_caches_cleared.h"
#include "world/title_effect.h"

namespace title_object_test {
namespace {

// The default speed is 2 so that a title which takes it can be told from one created with speed 1.
// The shown time comes from each entry's duration.
TitleSettings Settings() {
  TitleSettings settings;
  settings.defaultIn = 0.5f;
  settings.defaultOut = 1.0f;
  settings.defaultSpeed = 2.0f;
  return settings;
}

class TitleObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entities_test::ParseConfig(config_,
                               "class Logo { model = \"\\data\\Logo\"; camera[] = {0.5, -1, 4}; duration = 3; };"
                               "class NoModel { duration = 2; };"
                               "class ShortCamera { model = \"data\\logo.p3d\"; camera[] = {7}; duration = 1; };");
  }
  // The name must be a class parsed in SetUp, since the found entry is dereferenced unchecked. The
  // reference points into config_ and is valid only within the test.
  const ParamEntry& Title(const char* name) const { return *config_.FindEntry(name); }

  vorn::test::ShapeCachesCleared cachesCleared_;
  ParamFile config_;
};

TEST_F(TitleObjectTest, TheModelIsTheBanksModelShownAtTheCameraPositionForTheDuration) {
  const Ref<TitleEffectBasic> title = CreateTitleObject(0, Title("Logo"), 0.0f, false, Settings());
  ASSERT_FALSE(title.IsNull());
  ObjectColored* const model = title->ModelObject();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->GetShape(), nullptr);
  EXPECT_STREQ(model->GetShape()->name.CStr(), "data\\logo.p3d") << "one leading '\\' dropped, the extension added, lower case";
  // Comparing with the mask itself demands all three of its bits; a plain truth test would pass
  // with one.
  EXPECT_EQ(model->GetShape()->special & 0x280100u, 0x280100u);
  EXPECT_EQ(title->ModelPosition(), (Vector3{0.5f, -1.0f, 4.0f}));
  // The time left reads 3 s although the speed is 2: speed is kept beside the phase times and not
  // multiplied into them at creation.
  EXPECT_FLOAT_EQ(title->TimeLeft(), 3.0f);
  EXPECT_FLOAT_EQ(title->FadeInTotal(), 0.5f) << "a plain title keeps the configured fades";
  EXPECT_FLOAT_EQ(title->Speed(), 2.0f) << "speed 0 takes the default";
  EXPECT_FALSE(title->IsDrawnInMap());
  EXPECT_TRUE(title->IsReady()) << "a model that could not be read has nothing to wait for";
}

TEST_F(TitleObjectTest, MissingEntriesAndUnknownTypesShowNothingOrAnEmptyModel) {
  // The entry is a valid one, so the null result comes from the type index alone.
  EXPECT_TRUE(CreateTitleObject(kTitleTypeCount, Title("Logo"), 1.0f, true, Settings()).IsNull());
  EXPECT_TRUE(CreateTitleObject(-1, Title("Logo"), 1.0f, true, Settings()).IsNull());

  const Ref<TitleEffectBasic> bare = CreateTitleObject(5, Title("NoModel"), 1.0f, true, Settings());
  ASSERT_FALSE(bare.IsNull()) << "a fade without a model is still a fade";
  // The model object exists even without a model, and only its shape is null, so code that draws
  // it has to check both.
  ASSERT_NE(bare->ModelObject(), nullptr);
  EXPECT_EQ(bare->ModelObject()->GetShape(), nullptr);
  EXPECT_TRUE(bare->IsReady());

  const Ref<TitleEffectBasic> short_ = CreateTitleObject(0, Title("ShortCamera"), 1.0f, true, Settings());
  ASSERT_FALSE(short_.IsNull());
  EXPECT_EQ(short_->ModelPosition(), (Vector3{7.0f, 0.0f, 0.0f})) << "missing numbers stay 0";
}

}  // namespace
}  // namespace title_object_test
