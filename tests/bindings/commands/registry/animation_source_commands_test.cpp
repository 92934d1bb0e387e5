// "animate" and "animationPhase" over the entities' own animation sources:
// a type whose model has a direct source "lid" and a door animation, loaded
// through the type bank.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/entity_animation_sources.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "models/shape_bank.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace vorn::test {
namespace {

// Builds a one-box model with two named animations, enters it in the shape bank and makes an
// entity type that uses it, so the tests need no model file. The tests then create entities of
// that type and reach their animations through scripts or directly through the animation sources.
// Construction runs from the config to the model to the type, and destruction goes the other way.
// A failed step leaves the type null, which the tests check before they use it.
class LidBoxType {
 public:
  LidBoxType() {
    constexpr const char* kConfig = R"(class CfgNonAIVehicles {
  class LidBox { simulation = "alwayshide"; model = "test\lidboxanim"; };
};)";
    const std::string text(kConfig);
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // The result is kept for the test to assert, because a fatal assertion cannot be used in a
    // constructor.
    parsed = config_.ParseStream(in) == LSOK;
    bank_.SetConfig(&config_);
    std::string error;
    model_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "lid"}]}]})",
        "test\\lidboxanim.p3d", error);
    if (model_ == nullptr) return;
    // Name and flags must be set before the model is added to the bank; the destructor removes it
    // by the same pair.
    model_->bankName = InternedString("test\\lidboxanim.p3d");
    model_->bankFlags = 2;
    auto holder = std::make_unique<AnimationHolder>();
    // The order gives the indices the second test expects: "Lid" is 0 and "Door_Left" is 1. Both
    // move the selection "lid", the only one the model has.
    for (const char* name : {"Lid", "Door_Left"}) {
      holder->animations.Add(animation_type_text::MakeNamed(name, "lid"));
    }
    model_->animationHolder = std::move(holder);
    GShapeBank().Names().Add(model_.Get());
    type_ = bank_.New("LidBox");
    if (type_ != nullptr) type_->AddShapeUse();
  }
  ~LidBoxType() {
    // The type goes before its bank is cleared, and the model leaves the shape bank while its name
    // and flags can still be read.
    type_.Free();
    bank_.ReleaseCache();
    bank_.Clear();
    if (model_ != nullptr) GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  // A copy's bank would still point at the first object's config, and both destructors would
  // remove the same bank entry.
  LidBoxType(const LidBoxType&) = delete;
  LidBoxType& operator=(const LidBoxType&) = delete;

  EntityType* Type() const { return type_.Get(); }
  bool parsed = false;

 private:
  ParamFile config_;
  VehicleTypeBank bank_;
  Ref<LODShape> model_;
  Ref<EntityType> type_;
};

class AnimationSourceCommandsTest : public GameCommandsTest {
 protected:
  // The sources installed before are remembered, so that TearDown can put them back and no pointer
  // to this fixture's member stays installed.
  void SetUp() override { previous_ = InstallScriptAnimationSources(&sources_); }
  void TearDown() override {
    State().VarSet("box", GameValue(), false, false, &DefaultNamespace());
    InstallScriptAnimationSources(previous_);
    GameCommandsTest::TearDown();
  }

  EntityAnimationSources sources_;
  ScriptAnimationSources* previous_ = nullptr;
  WorldScriptObjects objects_;
};

TEST_F(AnimationSourceCommandsTest, AnimateSetsTheSourceThatAnimationPhaseReadsBack) {
  LidBoxType lidBox;
  ASSERT_TRUE(lidBox.parsed);
  ASSERT_NE(lidBox.Type(), nullptr);
  const Ref<Entity> box(new Entity(lidBox.Type()->GetShape(), lidBox.Type(), CreationRecord{}));
  State().VarSet("box", GameValueFromWorldObject(box.Get()), false, false, &DefaultNamespace());
  struct Case {
    const char* script;
    float phase;
  };
  // The source's name in any case; a name no source has reads 0.
  const Case cases[] = {
      {"box animate [\"lid\", 0.5]; box animationPhase \"lid\"", 0.5f},
      {"box animate [\"LID\", 0.75]; box animationPhase \"Lid\"", 0.75f},
      {"box animate [\"hinge\", 1]; box animationPhase \"lid\"", 0.75f},
      {"box animationPhase \"hinge\"", 0.0f},
  };
  // The cases share one box and run in order: the third sets "hinge", which no source has, and
  // "lid" still reads the 0.75 left by the second.
  for (const Case& c : cases) {
    const GameValue value = Run(c.script);
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
    EXPECT_FLOAT_EQ(value.GetScalar(), c.phase) << c.script;
  }
}

TEST_F(AnimationSourceCommandsTest, ModelAnimationsAreFoundByNameInAnyCase) {
  LidBoxType lidBox;
  ASSERT_NE(lidBox.Type(), nullptr);
  const Ref<Entity> box(new Entity(lidBox.Type()->GetShape(), lidBox.Type(), CreationRecord{}));
  EXPECT_EQ(sources_.ModelAnimation(*box, "door_left"), 1);
  EXPECT_EQ(sources_.ModelAnimation(*box, "Lid"), 0);
  EXPECT_EQ(sources_.ModelAnimation(*box, "door_right"), -1);
  // An entity with neither shape nor type has no animations to search, so the answer is -1, as for
  // an unknown name.
  const Ref<Entity> bare(new Entity(nullptr, nullptr, CreationRecord{}));
  EXPECT_EQ(sources_.ModelAnimation(*bare, "lid"), -1);
}

}  // namespace
}  // namespace vorn::test
