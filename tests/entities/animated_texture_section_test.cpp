// Animated texture sections: the selection resolved level by level, the
// model's texture of each of its sections taken, and the frame a phase
// shows written into the entity's animation context only.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/animation_sections.h"
#include "models/animation_context.h"
#include "models/shape.h"
#include "tests/entities/type_model_fixtures.h"
#include "textures/texture.h"

namespace entities_test {
namespace {

// A texture with frames of its own (a frame is a plain texture).
class FramedTexture final : public Texture {
 public:
  // Frames are named after the texture with their index added, such as "data\flag.0", and each is
  // a separate object, so tests can compare frames by pointer.
  FramedTexture(const char* name, int32_t frames) : Texture(RString(name)) {
    for (int32_t i = 0; i < frames; ++i) {
      frames_.push_back(Ref<Texture>(new Texture(RString((std::string(name) + "." + std::to_string(i)).c_str()))));
    }
  }
  int32_t FrameCount() const override { return static_cast<int32_t>(frames_.size()); }
  // The checked access throws on an index outside the frames, so a wrong frame number fails the
  // test and does not read past the vector.
  Texture* Frame(int32_t index) override { return frames_.at(static_cast<size_t>(index)).Get(); }

 private:
  std::vector<Ref<Texture>> frames_;
};

// The selection is written in capitals while the model's is looked up as "body", so the type must
// match it regardless of case. The 0.5 is the period in seconds that the entity test relies on.
constexpr const char* kFlagConfig = R"(class CfgNonAIVehicles {
  class Flag { simulation = "alwayshide"; model = "test\flag"; animateTextures[] = {"BODY", 0.5}; };
};)";

class AnimatedTextureSectionTest : public TypeModelTest {
 protected:
  AnimatedTextureSectionTest() { UseConfig(kFlagConfig); }

  // The model with the body's section showing a texture of the frames.
  LODShape* FlagModel(int32_t frames) {
    // Returns null when the model cannot be entered, so each test asserts on the result before
    // going further.
    LODShape* const model = EnterModel("test\\flag");
    if (model == nullptr) return nullptr;
    Shape& level = *model->LevelShape(0);
    const int32_t body = level.FindNamedSel("body");
    EXPECT_GE(body, 0);
    framed_ = Ref<FramedTexture>(new FramedTexture("data\\flag", frames));
    bodySection_ = -1;
    for (int32_t i = 0; i < level.Sections().Size(); ++i) {
      // The section to replace is recognised by "body" in its texture's name. Its index is kept in
      // bodySection_, which the tests use to tell the animated section from the others.
      if (level.Sections()[i].texture != nullptr &&
          std::string(level.Sections()[i].texture->GetName().CStr()).find("body") != std::string::npos) {
        // This changes the model itself, so it has to happen before InitLevel or the binding of a
        // type, which take the section's texture from the model.
        level.Sections()[i].texture = framed_;
        bodySection_ = i;
      }
    }
    EXPECT_GE(bodySection_, 0);
    return model;
  }

  Ref<FramedTexture> framed_;
  int32_t bodySection_ = -1;
};

TEST_F(AnimatedTextureSectionTest, APhaseShowsTheNearestFrameTiesToEvenAndNeverPastTheLast) {
  LODShape* const model = FlagModel(4);
  ASSERT_NE(model, nullptr);
  AnimationAnimatedTexture section;
  section.InitNames("Body", nullptr);
  section.InitLevel(*model, 0);
  ASSERT_GE(section.GetSelectionIndex(0), 0);
  struct Case {
    float phase;
    int32_t frame;
  };
  // 0.625 x 4 - 0.5 = 2 exactly; 0.375 x 4 - 0.5 = 1, 0.5 x 4 - 0.5 = 1.5
  // goes to 2, 0.125 x 4 - 0.5 = 0 exactly.
  const Case cases[] = {{0.0f, 0}, {0.3f, 1}, {0.625f, 2}, {0.99f, 3}, {0.5f, 2},
                        {0.125f, 0}, {1.0f, 3}, {7.5f, 3}, {-0.4f, 0}};
  // The remaining rows are held to the range of frames: 1.0 x 4 - 0.5 = 3.5 would round to 4 and
  // stays at 3, 7.5 gives 29.5 and also 3, and -0.4 gives -2.1 and so 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    // A fresh context for each phase makes AnimateLevel copy the sections anew, so no frame from
    // the previous row can remain.
    AnimationContext context;
    section.AnimateLevel(context, *model, 0, c.phase);
    ASSERT_TRUE(context.sectionsCopied);
    EXPECT_EQ(context.sections[bodySection_].texture.Get(), framed_->Frame(c.frame));
  }
  // The shared model keeps its own texture.
  EXPECT_EQ(model->LevelShape(0)->Sections()[bodySection_].texture.Get(), framed_.Get());
}

TEST_F(AnimatedTextureSectionTest, OnlyTheSelectionsSectionsChangeAndTheirOverrideIsCleared) {
  LODShape* const model = FlagModel(4);
  ASSERT_NE(model, nullptr);
  AnimationAnimatedTexture section;
  section.InitNames("body", nullptr);
  section.InitLevel(*model, 0);
  AnimationContext context;
  const Shape& level = *model->LevelShape(0);
  // Copying the sections up front allows them to be marked before animating. AnimateLevel must
  // then work on this copy; making a new one would lose the marks on the other sections.
  context.CopySections(level);
  // A single object marks the extraRef of each section, so it is easy to see afterwards which
  // section was cleared.
  Ref<RefCount> overriding(new RefCount());
  for (ShapeSection& shown : context.sections) shown.extraRef = overriding;
  // The phase 0.3 gives 0.3 x 4 - 0.5 = 0.7 and therefore frame 1.
  section.AnimateLevel(context, *model, 0, 0.3f);
  for (int32_t i = 0; i < context.sections.Size(); ++i) {
    SCOPED_TRACE(i);
    if (i == bodySection_) {
      EXPECT_EQ(context.sections[i].extraRef, nullptr);
      EXPECT_EQ(context.sections[i].texture.Get(), framed_->Frame(1));
    } else {
      EXPECT_EQ(context.sections[i].extraRef.Get(), overriding.Get());
      EXPECT_EQ(context.sections[i].texture, level.Sections()[i].texture);
    }
  }
  // A frame the texture has is selected; one past its last changes nothing.
  section.SelectTextureLevel(context, *model, 0, 3);
  EXPECT_EQ(context.sections[bodySection_].texture.Get(), framed_->Frame(3));
  // Four frames have the indices 0 to 3, so 4 is the first one outside. The section keeps frame 3
  // from the call before.
  section.SelectTextureLevel(context, *model, 0, 4);
  EXPECT_EQ(context.sections[bodySection_].texture.Get(), framed_->Frame(3));
}

TEST_F(AnimatedTextureSectionTest, UnresolvedLevelsAndSingleFrameTexturesChangeNothing) {
  LODShape* const model = FlagModel(1);
  ASSERT_NE(model, nullptr);
  AnimationAnimatedTexture single;
  single.InitNames("body", nullptr);
  single.InitLevel(*model, 0);
  AnimationContext context;
  // With one frame the sections are still copied, but the texture stays the framed one itself and
  // is not exchanged for its frame 0.
  single.AnimateLevel(context, *model, 0, 0.6f);
  ASSERT_TRUE(context.sectionsCopied);
  EXPECT_EQ(context.sections[bodySection_].texture.Get(), framed_.Get());

  AnimationAnimatedTexture missing;
  // No selection of the model has this name, so the level resolves to -1 and animating returns
  // without even copying the sections.
  missing.InitNames("sail", nullptr);
  missing.InitLevel(*model, 0);
  EXPECT_EQ(missing.GetSelectionIndex(0), -1);
  AnimationContext untouched;
  missing.AnimateLevel(untouched, *model, 0, 0.6f);
  EXPECT_FALSE(untouched.sectionsCopied);

  // A level let go of, and levels outside the model's, stay unresolved.
  single.DeinitLevel(0);
  EXPECT_EQ(single.GetSelectionIndex(0), -1);
  AnimationContext after;
  single.AnimateLevel(after, *model, 0, 0.6f);
  EXPECT_FALSE(after.sectionsCopied);
  // These levels lie below and beyond the range. Both InitLevel and GetSelectionIndex must accept
  // them, answering -1 without touching an array out of bounds.
  for (const int32_t level : {-1, 32, 1000}) {
    single.InitLevel(*model, level);
    EXPECT_EQ(single.GetSelectionIndex(level), -1);
  }
}

TEST_F(AnimatedTextureSectionTest, APhaseThatIsNoNumberShowsTheFirstFrame) {
  LODShape* const model = FlagModel(4);
  ASSERT_NE(model, nullptr);
  AnimationAnimatedTexture section;
  section.InitNames("body", nullptr);
  section.InitLevel(*model, 0);
  AnimationContext context;
  // A NaN fails every ordered comparison, so it can slip through a plain range limit, and
  // converting it to an integer is undefined in C++. It therefore needs a defined result, frame 0.
  section.AnimateLevel(context, *model, 0, std::nanf(""));
  EXPECT_EQ(context.sections[bodySection_].texture.Get(), framed_->Frame(0));
  // The first texture comes from the level's section lists: none kept,
  // none answered.
  EXPECT_EQ(section.GetFirstTexture(*model), nullptr);
  Shape& level = *model->LevelShape(0);
  // Computing the section lists is what lets GetFirstTexture succeed; the same call just above
  // answered null on the same model.
  for (int32_t i = 0; i < level.namedSelections.Size(); ++i) level.namedSelections[i].ComputeSections(level);
  EXPECT_EQ(section.GetFirstTexture(*model), framed_.Get());
}

TEST_F(AnimatedTextureSectionTest, HidingAndUnhidingTouchOnlyTheHiddenBitOfTheSelectionsSections) {
  LODShape* const model = FlagModel(1);
  ASSERT_NE(model, nullptr);
  Shape& level = *model->LevelShape(0);
  for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
    // Lists that are already filled are left alone, so the loop completes just what is missing.
    if (level.namedSelections[i].Sections().Empty()) level.namedSelections[i].ComputeSections(level);
  }
  AnimationSection part;
  part.SetSelectionNames("Body", "");
  EXPECT_TRUE(part.IsConfigured());
  // SetSelectionNames merely stores the names. The index for a level exists after FindSelection
  // has run for that level, and hiding depends on it.
  part.FindSelection(*model, 0, part.Name(), part.Alternative());
  ASSERT_GE(part.GetSelectionIndex(0), 0);
  AnimationContext context;
  context.CopySections(level);
  // Bits are set beforehand so that a plain assignment of the flag would show; hiding must add its
  // bit and unhiding must remove that bit alone.
  for (ShapeSection& shown : context.sections) shown.special = 0x11u;
  part.HideLevel(context, *model, 0);
  EXPECT_EQ(context.sections[bodySection_].special, 0x11u | kHiddenSectionFlag);
  for (int32_t i = 0; i < context.sections.Size(); ++i) {
    if (i != bodySection_) {
      EXPECT_EQ(context.sections[i].special, 0x11u) << i;
    }
  }
  part.UnhideLevel(context, *model, 0);
  EXPECT_EQ(context.sections[bodySection_].special, 0x11u);

  // Offsets go to the selection's sections, except on an excluded level.
  LevelSelection digits;
  digits.Init("body");
  digits.InitLevel(*model, 0);
  AnimationContext offsets;
  SetUVOffsetLevel(digits.indices, offsets, *model, 0.25f, 0.5f, 0);
  ASSERT_TRUE(offsets.uvOffsetsMade);
  EXPECT_TRUE(offsets.uvOffsets[bodySection_].set);
  EXPECT_FLOAT_EQ(offsets.uvOffsets[bodySection_].v, 0.5f);
  // The resolution is remembered because the next lines alter the shared model to turn level 0
  // into an excluded one, and it is put back at the end.
  const float resolution = model->resolutions[0];
  model->resolutions[0] = 2e16f;
  AnimationContext excluded;
  // The selection is still resolved here, so the changed resolution is the sole reason why no
  // offsets are made.
  SetUVOffsetLevel(digits.indices, excluded, *model, 0.25f, 0.5f, 0);
  EXPECT_FALSE(excluded.uvOffsetsMade);
  model->resolutions[0] = resolution;
}

// The type resolves its "animateTextures" sections as its model's levels
// load, and an entity shows its own phase of them.
TEST_F(AnimatedTextureSectionTest, AnEntityShowsTheFrameOfItsPhase) {
  // The framed texture must be in the model before the type is bound below, since the type
  // resolves its sections as the levels load.
  ASSERT_NE(FlagModel(4), nullptr);
  // Two entities share one type and one model. Simulating just the first shows that the phase
  // belongs to the entity and not to the type.
  ProbeEntity* const entity = MakeEntity(BoundType("Flag"));
  ProbeEntity* const other = MakeEntity(BoundType("Flag"));
  // A period of 0.5 s: after 0.3 s the phase is 0.6, 2.4 - 0.5 = 1.9.
  entity->Simulate(0.3f, 0);
  AnimationContext context;
  entity->Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.sectionsCopied);
  EXPECT_EQ(context.sections[bodySection_].texture.Get(), framed_->Frame(2));
  AnimationContext still;
  // This entity was never simulated, so its phase is still 0 and it shows frame 0 while its
  // neighbour shows frame 2.
  other->Animate(still, 0, false, nullptr);
  ASSERT_TRUE(still.sectionsCopied);
  EXPECT_EQ(still.sections[bodySection_].texture.Get(), framed_->Frame(0));
}

}  // namespace
}  // namespace entities_test
