// Selecting a material for an animated selection by its index in the
// level's material list: the list the model file keeps (distinct names in
// section order, unnamed materials left out), written into the object's
// animation context only.

#include <string>

#include <gtest/gtest.h>

#include "core/strings/c_string.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/tex_material.h"
#include "textures/texture.h"
#include "tools/model_builder/model_builder.h"

namespace section_material_test {
namespace {

// Four boxes of four textures; the flash selection covers two of them.
constexpr const char* kFlashModel = R"({
  "levels": [
    {"resolution": 1.0, "texture": "data\\body.pac", "boxes": [
      {"min": [0, 0, 0], "max": [1, 1, 1], "selection": "body"},
      {"min": [1, 0, 0], "max": [2, 1, 1], "texture": "data\\flash_a.pac", "selection": "flash"},
      {"min": [2, 0, 0], "max": [3, 1, 1], "texture": "data\\flash_b.pac", "selection": "flash"},
      {"min": [3, 0, 0], "max": [4, 1, 1], "texture": "data\\grip.pac", "selection": "grip"}]}
  ]
})";

bool TextureNamed(const ShapeSection& section, const char* part) {
  return section.texture != nullptr && std::string(section.texture->GetName().CStr()).find(part) != std::string::npos;
}

class SectionMaterialTest : public testing::Test {
 protected:
  SectionMaterialTest() {
    std::string error;
    model_ = model_builder::BuildModel(kFlashModel, "flash.p3d", error);
    EXPECT_TRUE(model_) << error;
    if (!model_) return;
    // The body and the grip share a material under two spellings of its
    // name; the first flash box has an unnamed one.
    for (ShapeSection& section : model_->LevelShape(0)->Sections()) {
      if (TextureNamed(section, "body")) section.material = body_;
      if (TextureNamed(section, "grip")) section.material = bodyAgain_;
      if (TextureNamed(section, "flash_a")) section.material = unnamed_;
      if (TextureNamed(section, "flash_b")) section.material = flash_;
    }
    // The model's configuration lists the flash among its sections.
    Shape& level = *model_->LevelShape(0);
    const int32_t selection = level.FindNamedSel("flash");
    EXPECT_GE(selection, 0);
    if (selection >= 0) level.namedSelections[selection].ComputeSections(level);
    flash.FindSelection(*model_, 0, InternedString("flash"), InternedString());
  }

  Ref<LODShape> model_;
  Ref<TexMaterial> body_{new TexMaterial(MaterialRequest(RString("m\\body")), true)};
  Ref<TexMaterial> bodyAgain_{new TexMaterial(MaterialRequest(RString("M\\BODY")), true)};
  Ref<TexMaterial> unnamed_{new TexMaterial(MaterialRequest(RString()), true)};
  Ref<TexMaterial> flash_{new TexMaterial(MaterialRequest(RString("m\\flash")), true)};
  AnimationSection flash;
};

TEST_F(SectionMaterialTest, AnIndexNamesTheLevelsDistinctNamedMaterialsInSectionOrder) {
  ASSERT_TRUE(model_);
  ASSERT_GE(flash.GetSelectionIndex(0), 0);
  const Shape& level = *model_->LevelShape(0);
  // The list is {body, flash}: the unnamed material and the second
  // spelling of the body's add nothing.
  const struct {
    int32_t index;
    const char* expectedName;
  } cases[] = {{0, "m\\body"}, {1, "m\\flash"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    AnimationContext context;
    flash.SelectMaterialLevel(context, *model_, 0, c.index);
    ASSERT_TRUE(context.sectionsCopied);
    for (int32_t i = 0; i < level.Sections().Size(); ++i) {
      const ShapeSection& shown = context.sections[i];
      if (TextureNamed(level.Sections()[i], "flash")) {
        ASSERT_NE(shown.material, nullptr);
        EXPECT_EQ(StrICmp(shown.material->GetName().CStr(), c.expectedName), 0);
      } else {
        EXPECT_EQ(shown.material, level.Sections()[i].material);
      }
    }
  }
  // The shared model keeps its own materials.
  for (const ShapeSection& section : level.Sections()) {
    if (TextureNamed(section, "flash_a")) {
      EXPECT_EQ(section.material, unnamed_);
    }
  }
}

TEST_F(SectionMaterialTest, AnIndexOutsideTheListOrALevelTheModelLacksChangesNothing) {
  ASSERT_TRUE(model_);
  for (const int32_t index : {2, -1, 40}) {
    SCOPED_TRACE(index);
    AnimationContext context;
    flash.SelectMaterialLevel(context, *model_, 0, index);
    EXPECT_FALSE(context.sectionsCopied);
  }
  AnimationContext context;
  flash.SelectMaterialLevel(context, *model_, 7, 0);
  EXPECT_FALSE(context.sectionsCopied);
}

}  // namespace
}  // namespace section_material_test
