// The keys every material file may use beside its class's parameters, and
// how a modifier line's two words find their function.

#include "materials/material_file_options.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/material_system.h"

namespace zrn {
namespace {

// Looks up one choice of a row and returns its value. An unknown name fails the expectation with
// the row and the name in the message, but the test goes on with whatever value holds, which
// starts as -1.
int32_t ChoiceValue(const MaterialVarDef& row, const char* name) {
  int32_t value = -1;
  EXPECT_TRUE(row.FindChoice(name, value)) << row.Name() << " " << name;
  return value;
}

TEST(MaterialFileOptions, AreTheSystemsCommonParametersInOrderWithTheirChoices) {
  IMaterialSystem system(nullptr, nullptr, false);
  const char* const order[] = {"Cull",          "Sort",     "SortBias", "CastShadow",
                               "ReceiveShadow", "Distance", "SurfParm", "PhysMaterial",
                               "PassMask",      "Mirror"};
  // Checking the count first catches a key added at the end, which the loop over the expected
  // names would not notice. The loop then requires each name's index to equal its place in the
  // list.
  ASSERT_EQ(system.GetCommonParameterCount(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(system.FindCommonParameterIndex(order[i]), static_cast<int32_t>(i)) << order[i];
  EXPECT_EQ(system.FindCommonParameter("cull"), nullptr) << "keys are exact";

  const MaterialVarDef& sortBias = *system.FindCommonParameter("SortBias");
  EXPECT_EQ(sortBias.Type(), 8);
  EXPECT_EQ(sortBias.Range(), "-16 15 1");
  // DefaultText gives a pointer, so it is dereferenced to compare the text itself.
  EXPECT_EQ(*sortBias.DefaultText(), "0");
  const MaterialVarDef& sort = *system.FindCommonParameter("Sort");
  EXPECT_EQ(ChoiceValue(sort, "mark"), 2);
  // The same 7 is the sort group that the default simple and font materials report in their own
  // tests.
  EXPECT_EQ(ChoiceValue(sort, "overall"), 7);
  EXPECT_EQ(sort.Choices().size(), 7u);
  const MaterialVarDef& surface = *system.FindCommonParameter("SurfParm");
  EXPECT_EQ(surface.Type(), 13);
  // The two surface values checked are neighbouring single bits, 18 and 19. The pass values below
  // are single bits as well, 4 and 6, so such choices can be combined in one mask without
  // overlapping.
  EXPECT_EQ(ChoiceValue(surface, "nonsolid"), 0x40000);
  EXPECT_EQ(ChoiceValue(surface, "dust"), 0x80000);
  EXPECT_EQ(surface.Choices().size(), 9u);
  const MaterialVarDef& passes = *system.FindCommonParameter("PassMask");
  EXPECT_EQ(ChoiceValue(passes, "noambient"), 0x10);
  EXPECT_EQ(ChoiceValue(passes, "nolight"), 0x40);
  EXPECT_EQ(ChoiceValue(*system.FindCommonParameter("Cull"), "none"), 1);
  EXPECT_EQ(*system.FindCommonParameter("Cull")->DefaultText(), "ccw");
  EXPECT_EQ(ChoiceValue(*system.FindCommonParameter("PhysMaterial"), "DEFAULT"), 0);
  EXPECT_EQ(system.FindCommonParameter("Distance")->Type(), 1);
  EXPECT_EQ(system.FindCommonParameter("Mirror")->Type(), 10);
}

TEST(MaterialModifiers, TheFirstWordIsExactAndTheFunctionNameIgnoresCase) {
  struct Case {
    const char* first;
    const char* second;
    int32_t kind;  // -1: no function
  };
  // The function depends on both words: "scale" is 6 after TCMod and 1 after VCMod, and "shift" is
  // unknown to VCMod. Part of a word is not enough, so "sca", an empty word and "TCMo" find
  // nothing, and neither does a first word with a trailing space.
  const Case cases[] = {
      {"TCMod", "scale", 6},    {"TCMod", "SCALE", 6},   {"TCMod", "shift", 8},
      {"TCMod", "Rotate", 9},   {"TCMod", "scale2", 10}, {"TCMod", "shift2", 12},
      {"TCMod", "rotate2", 13}, {"VCMod", "scale", 1},   {"VCMod", "sin", 2},
      {"VCMod", "xysin", 3},    {"TCMOD", "scale", -1},  {"tcmod", "scale", -1},
      {"VCMod", "shift", -1},   {"TCMod", "sca", -1},    {"TCMod", "", -1},
      {"TCMo", "scale", -1},    {"TCMod ", "scale", -1},
  };
  for (const Case& c : cases) {
    const MaterialModifierDef* const found = FindMaterialModifier(c.first, c.second);
    // A null result is turned into -1, so that found and missing functions go through one
    // comparison.
    EXPECT_EQ(found != nullptr ? found->kind : -1, c.kind) << c.first << " " << c.second;
  }
}

TEST(MaterialModifiers, EachPositionTakesTheValueTypeItsFunctionUses) {
  const MaterialModifierDef* const shift = FindMaterialModifier("TCMod", "shift");
  ASSERT_NE(shift, nullptr);
  // The length is given on both sides because the array contains zero bytes, and a string built
  // without it would stop at the first one. shift uses its first two positions and leaves the rest
  // 0, while rotate2 below uses three.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shift->valueTypes), 4),
            std::string("\1\1\0\0", 4));
  const MaterialModifierDef* const rotate = FindMaterialModifier("TCMod", "rotate2");
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rotate->valueTypes), 4),
            std::string("\1\1\1\0", 4));
  // Compares the text and not the pointers, so the two entries may share one string or hold equal
  // copies.
  EXPECT_STREQ(FindMaterialModifier("TCMod", "scale2")->help,
               FindMaterialModifier("TCMod", "scale")->help);
  // Six TCMod and three VCMod functions, which are the nine different kinds found by the lookup
  // cases in the test before.
  EXPECT_EQ(MaterialModifierTable().size(), 9u);
}

}  // namespace
}  // namespace zrn
