// The player preview's character: made anew from the source's type with
// the source's model, linked to the source through the source's own
// tracker, and set up from the inventory display's "Soldier" class.

#include "ui/preview/player_preview.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/world/global_config_text.h"
#include "tools/model_builder/model_builder.h"

namespace {

// A configured AI class whose entities are plain AI entities of itself.
class PreviewedType final : public EntityAIType {
 public:
  explicit PreviewedType(const ParamEntryPtr& entry) : EntityAIType(entry) {}
  bool IsGenericType() const override { return false; }
  Object* CreateEntity(bool) override {
    ++made;
    return new EntityAI(nullptr, this, CreationRecord{});
  }
  int made = 0;
};

class PlayerPreviewTest : public ::testing::Test {
 protected:
  PlayerPreviewTest() {
    entities_test::ParseConfig(types_, "class CfgVehicles { class Survivor { scope = 2; }; };");
    type_ =
        Ref<PreviewedType>(new PreviewedType(types_.GetEntry("CfgVehicles").GetEntry("Survivor")));
    std::string error;
    model_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [0, 0, 0], "max": [1, 2, 1]}]}]})",
        "survivor.p3d", error);
    EXPECT_NE(model_, nullptr) << error;
    source_ = Ref<EntityAI>(new EntityAI(model_.Get(), type_.Get(), CreationRecord{}));
  }
  // A type whose last use goes waits in the type bank's cache: it leaves
  // before the configuration it was read from.
  ~PlayerPreviewTest() override {
    source_ = Ref<EntityAI>();
    type_ = Ref<PreviewedType>();
    GVehicleTypeBank().ReleaseCache();
  }

  const vorn::test::GlobalConfigText config_{
      R"(class RscDisplayInventory { class Objects { class Soldier {
           animSpeed = 0.5; boneHead = "head"; boneLEye = "eye_l"; }; }; };)"};
  ParamFile types_;
  Ref<PreviewedType> type_;
  Ref<LODShape> model_;
  Ref<EntityAI> source_;
};

TEST_F(PlayerPreviewTest, NothingIsSetUpWithoutASourceAndAMoveBeforeOneChangesNothing) {
  PlayerPreview preview;
  preview.SwitchMove("AmovPercMstpSnonWnonDnon");
  preview.SetPlayer(nullptr);
  EXPECT_EQ(preview.Character(), nullptr);
  EXPECT_EQ(preview.Model(), nullptr);
  EXPECT_EQ(preview.AnimationSpeed(), 0.0f);
  EXPECT_EQ(type_->made, 0);
}

TEST_F(PlayerPreviewTest, ACharacterOfTheSourcesTypeSharesItsModelAndLinksToIt) {
  PlayerPreview preview;
  preview.SetPlayer(source_.Get());
  ASSERT_NE(preview.Character(), nullptr);
  EXPECT_NE(preview.Character(), source_.Get());
  EXPECT_EQ(preview.Character()->GetEntityType(), type_.Get());
  EXPECT_EQ(preview.Model(), model_.Get());
  EXPECT_FLOAT_EQ(preview.AnimationSpeed(), 0.5f);
  EXPECT_EQ(preview.AnimationTime(), 0.0f);
  // The model has no skeleton: every bone is unknown.
  EXPECT_EQ(preview.Bone(PreviewBone::Head), -1);
  EXPECT_EQ(preview.Bone(PreviewBone::RightPupil), -1);
  // The link goes through the source's own tracker, which the source keeps.
  EXPECT_EQ(preview.Source(), source_.Get());
  ASSERT_NE(source_->NetworkObject::Tracker(), nullptr);
  const TrackSoftLinks* const tracker = source_->NetworkObject::Tracker();
  preview.SetPlayer(source_.Get());
  EXPECT_EQ(source_->NetworkObject::Tracker(), tracker) << "a tracker the source has is reused";
}

TEST_F(PlayerPreviewTest, ANewSourceReplacesTheCharacterAndReleasesThePrevious) {
  PlayerPreview preview;
  preview.SetPlayer(source_.Get());
  const Ref<EntityAI> first(preview.Character());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->RefCounter(), 2);
  preview.SetPlayer(source_.Get());
  EXPECT_NE(preview.Character(), first.Get());
  EXPECT_EQ(first->RefCounter(), 1);
  EXPECT_EQ(type_->made, 2);
}

}  // namespace
