/*
 * Defines the engine-wide options and the texture and vertex modifiers a material file can use.
 * RegisterMaterialFileOptions hands each option to the material system as a common parameter, from
 * where MaterialFileKeys picks it up by name. Modifiers stay in their own table and are looked up
 * by the two words of their name. All tables are constants that live as long as the program, so
 * pointers and spans into them remain valid.
 */
#include "materials/material_file_options.h"

#include <strings.h>

#include <cstring>

#include "core/zrn/generic_class.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

constexpr int32_t kFloatType = 1;
constexpr int32_t kIntegerType = 8;
constexpr int32_t kBoolType = 10;
constexpr int32_t kFlagsType = 13;

constexpr const char* kScaleHelp = "scales U,V around center (CenterU, CenterV, ScaleU, ScaleV)";
constexpr const char* kShiftHelp = "shifts U,V (OffsetU, OffsetV)";
constexpr const char* kRotateHelp = "rotates U,V (Angle, CenterU, CenterV)";

// Each name is a five-letter word, one space and a second word. FindMaterialModifier cuts at these
// fixed positions, so a new entry must keep that form.
constexpr MaterialModifierDef kModifiers[] = {
    {"TCMod scale", 6, {1, 1, 1, 1}, kScaleHelp},
    {"TCMod shift", 8, {1, 1, 0, 0}, kShiftHelp},
    {"TCMod rotate", 9, {1, 1, 1, 0}, kRotateHelp},
    {"TCMod scale2", 10, {1, 1, 1, 1}, kScaleHelp},
    {"TCMod shift2", 12, {1, 1, 0, 0}, kShiftHelp},
    {"TCMod rotate2", 13, {1, 1, 1, 0}, kRotateHelp},
    {"VCMod scale", 1, {1, 0, 0, 0}, "moves vertex on normal axis"},
    {"VCMod sin", 2, {1, 1, 1, 1}, "waves with mesh in U,V plane"},
    {"VCMod xysin", 3, {1, 1, 1, 1}, "waves with mesh in X,Y plane"},
};

// Choice tables end with an entry without a name.
constexpr PropertyChoice kCull[] = {
    {"ccw", "Visible only from one side. Default", 0},
    {"none", "Visible from both sides", 1},
    {nullptr, nullptr, 0},
};
// The number is the value of the choice, not its place in the list: "translucent" is second but
// stands for 4. Reordering the entries is harmless, renumbering is not.
constexpr PropertyChoice kSort[] = {
    {"opaque", "non-translucent geometry, or alpha-masked", 0},
    {"translucent", "translucent geometry, water, glass etc.", 4},
    {"decal", "Dynamic decals", 3},
    {"mark", "Static decals, scratches, signs, writings, blood marks etc", 2},
    {"near", "near camera effects. Bloodspurts", 5},
    {"overlay", "sorted behind framebuffer copy. Used for refract effects that need current view",
     6},
    {"overall", "sorted behind all, and after zbuffer clear. Used for firstperson weapons etc.", 7},
    {nullptr, nullptr, 0},
};
// The nonzero values are separate single bits and can be combined: nodraw with nomarks is 0x80 |
// 0x20 = 0xA0. Names with 0 are accepted words that add no bit.
constexpr PropertyChoice kSurfParm[] = {
    {"solid", nullptr, 0},
    {"nonsolid", nullptr, 0x40000},
    {"nodamage", nullptr, 0},
    {"nocastshadow", nullptr, 0},
    {"areaportal", nullptr, 0},
    {"nodraw", nullptr, 0x80},
    {"noimpact", "geometry do not make any impact sounds or effects", 0x10},
    {"nomarks", "geometry will not receive any decals nor visible damage", 0x20},
    {"dust", "geometry will be dusty when collides", 0x80000},
    {nullptr, nullptr, 0},
};
// These bits are a set of their own; 0x10 here is unrelated to the 0x10 of kSurfParm.
constexpr PropertyChoice kPassMask[] = {
    {"noambient", "switches off ambient lightning and is full-bright as original texture", 0x10},
    {"nolight", "switches off lights.", 0x40},
    {nullptr, nullptr, 0},
};
constexpr PropertyChoice kPhysMaterial[] = {
    {"DEFAULT", "DEFAULT", 0},
    {nullptr, nullptr, 0},
};

struct Option {
  int32_t type;
  const char* name;
  const char* widget;
  const char* range;
  // Text, not a value: for Cull it is "ccw", the name of a choice in kCull whose value is 0.
  const char* defaultText;
  const char* tooltip;
  // Null for an option without a fixed list of choices.
  const PropertyChoice* choices;
};

// Each name must be spelled exactly as in MaterialOptionOf. Otherwise the key is still found, but
// carries kNone instead of the option it sets.
constexpr Option kOptions[] = {
    {kIntegerType, "Cull", "combobox", nullptr, "ccw", "Enables doubleside material", kCull},
    {kIntegerType, "Sort", "combobox", nullptr, "opaque", "Defines sorting group", kSort},
    {kIntegerType, "SortBias", "slider", "-16 15 1", "0", "Fine defines sorting bias", nullptr},
    {kBoolType, "CastShadow", "checkbox", nullptr, "false", "Casts shadows", nullptr},
    {kBoolType, "ReceiveShadow", "checkbox", nullptr, "false", "Receive shadow", nullptr},
    {kFloatType, "Distance", "editbox", nullptr, "-1",
     "Distance until material is not rendered. Default is -1, infinity.", nullptr},
    {kFlagsType, "SurfParm", "flags", nullptr, "", "Surface parameters", kSurfParm},
    {kIntegerType, "PhysMaterial", "combobox", nullptr, "default",
     "Physical material. Surfaces with certain material sounds and behave like:", kPhysMaterial},
    {kFlagsType, "PassMask", "flags", nullptr, "", "Switches on/off render passes", kPassMask},
    {kBoolType, "Mirror", "checkbox", nullptr, "false", "Surface is mirroring", nullptr},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so "scale" does not match "scale2" and strncasecmp stays inside both
  // views, which need not end in a null.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::span<const MaterialModifierDef> MaterialModifierTable() {
  return kModifiers;
}

// The first word must match in case, the second need not: "TCMod" with "SCALE" finds "TCMod
// scale", while "tcmod" finds nothing and gives null.
const MaterialModifierDef* FindMaterialModifier(std::string_view first, std::string_view second) {
  for (const MaterialModifierDef& modifier : kModifiers) {
    const std::string_view name = modifier.name;
    if (first != name.substr(0, 5)) continue;
    // Position 6 skips the space, leaving "scale2" of "TCMod scale2".
    if (EqualNoCase(second, name.substr(6))) return &modifier;
  }
  return nullptr;
}

// Has to run before a class first asks for its FileKeys, since that table reads the common
// parameters once and does not see later ones.
void RegisterMaterialFileOptions(IMaterialSystem& system) {
  for (const Option& option : kOptions)
    system.AddCommonParameter(MaterialVarDef(option.type, 0, option.name, 0, option.defaultText,
                                             option.widget, option.range, option.tooltip,
                                             option.choices));
}

}  // namespace zrn
