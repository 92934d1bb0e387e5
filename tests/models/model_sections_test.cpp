// A model description's "sections": the named selections that drawing
// changes section by section keep their section lists; the others keep
// none, and a name the level lacks is refused with the field at fault.

#include <string>

#include <gtest/gtest.h>

#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "tools/model_builder/model_builder.h"

namespace model_sections_test {
namespace {

std::string Described(const char* sections) {
  return std::string(R"({"levels": [{"resolution": 1.0, "boxes": [
      {"min": [0, 0, 0], "max": [1, 1, 1], "texture": "data\\face.pac", "selection": ["head", "face"]},
      {"min": [1, 0, 0], "max": [2, 1, 1], "texture": "data\\hair.pac", "selection": "head"}])") +
         sections + "}]}";
}

TEST(ModelSections, ListedSelectionsKeepTheirSectionsAndAnUnknownNameIsRefused) {
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(Described(R"(, "sections": ["face"])"), "test\\head.p3d", error);
  ASSERT_TRUE(model) << error;
  const Shape* const level = model->LevelShape(0);
  const int32_t face = level->FindNamedSel("face");
  const int32_t head = level->FindNamedSel("head");
  ASSERT_GE(face, 0);
  ASSERT_GE(head, 0);
  ASSERT_EQ(level->namedSelections[face].Sections().Size(), 1) << "the face's one texture";
  EXPECT_EQ(level->Sections()[level->namedSelections[face].Sections()[0]].texture->GetName(),
            RString("data\\face.pac"));
  EXPECT_EQ(level->namedSelections[head].Sections().Size(), 0) << "not listed";

  const Ref<LODShape> refused =
      model_builder::BuildModel(Described(R"(, "sections": ["beard"])"), "test\\head.p3d", error);
  EXPECT_FALSE(refused);
  EXPECT_NE(error.find("sections"), std::string::npos) << error;
  EXPECT_NE(error.find("beard"), std::string::npos) << error;
}

}  // namespace
}  // namespace model_sections_test
