// The material name tables and the archive helpers with defaults that read
// and write material keys.

#include "textures/material_enums.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "core/math/matrix4.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/tex_material.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A configuration tree parsed from text, and loading archives over it.
class TextTree {
 public:
  // A parse failure is recorded with EXPECT because the ASSERT macros return from the function,
  // which a constructor does not allow. The test then goes on with whatever was parsed.
  explicit TextTree(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_.ParseStream(in), LSOK);
  }
  // The archive's root entry is built on the address of file_, so the TextTree must outlive every
  // archive it hands out.
  std::unique_ptr<ParamArchiveLoadEntry> Loader() {
    return std::make_unique<ParamArchiveLoadEntry>(
        std::make_unique<ParamClassEntry>(ParamEntryPtr(&file_, &file_)));
  }

 private:
  ParamFile file_;
};

// Reaches the class an archive is saving into, to look at the entries directly. The archive's
// current class must be a ParamClassEntry, as the cast's result is used unchecked, and the
// reference should not be kept beyond the archive.
ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

TEST(MaterialEnumsTest, NamesAndNumbersFollowTheTablesOrder) {
  struct Case {
    const EnumName* table;
    const char* name;
    int32_t value;
  };
  // Names match whatever their case, but only as a whole: "Terrain1" is 26, while "Terrain16" is
  // in no row and gives INT_MIN. The numbers are pinned because an inserted or reordered name
  // would move those behind it.
  const Case cases[] = {
      {TextureFilterNames(), "Anizotropic4", 5},
      {TextureFilterNames(), "aNIZOTROPIC4", 5},
      {TextureFilterNames(), "ANIZOTROPIC16", 7},
      {PixelShaderIDNames(), "TerrainGrass15", 83},
      {PixelShaderIDNames(), "Terrain1", 26},
      {PixelShaderIDNames(), "TerrainSimple15", 55},
      {PixelShaderIDNames(), "Crater14", 97},
      {PixelShaderIDNames(), "TerrainSNX", 122},
      {PixelShaderIDNames(), "Planet", 132},
      {PixelShaderIDNames(), "Terrain16", INT_MIN},
      {VertexShaderIDNames(), "TreeAdvTrunk", 32},
      {MainLightNames(), "MoonHaloObject", 8},
      {FogModeNames(), "FogAlpha", 3},
      {UVSourceNames(), "TexShoreAnim", 8},
      {RenderFlagNames(), "NoTiWrite", 11},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnumNameTable::GetValue(c.table, c.name), c.value) << c.name;

  EXPECT_STREQ(PixelShaderIDName(62).CStr(), "Road");
  // 132 is the last shader number, so 133 and -1 lie just outside, and both give an empty name
  // instead of reading past the table.
  EXPECT_STREQ(PixelShaderIDName(133).CStr(), "");
  EXPECT_STREQ(PixelShaderIDName(-1).CStr(), "");
  EXPECT_STREQ(RenderFlagName(6).CStr(), "AddBlend");
  EXPECT_STREQ(RenderFlagName(12).CStr(), "");
  EXPECT_EQ(RenderFlagFromName(RString("Road")), 10);
  EXPECT_EQ(RenderFlagFromName(RString("")), INT_MIN);
  // One letter more than a real name is no match, so there is no prefix search.
  EXPECT_EQ(RenderFlagFromName(RString("Roads")), INT_MIN);
  // Every table is closed by a row of -1 after its last name.
  EXPECT_EQ(PixelShaderIDNames()[kPixelShaderIDCount].value, -1);
  // The closing row sits at index count, which keeps the count constant and the table's length in
  // step.
  EXPECT_EQ(VertexShaderIDNames()[kVertexShaderIDCount].value, -1);
  // The last row's value equals its index; a name missing from the table or a count left unchanged
  // would break this.
  EXPECT_EQ(PixelShaderIDNames()[kPixelShaderIDCount - 1].value, kPixelShaderIDCount - 1);
}

// Each enum has its own fallback: Normal, Basic, Sun and Fog. The values tried lie below zero or
// past the end, and Planet shows that the last valid number passes through unchanged.
TEST(MaterialEnumsTest, StoredNumbersOutsideTheirTablesReadAsTheDefaults) {
  EXPECT_EQ(CheckedPixelShader(static_cast<PixelShaderID>(INT_MIN)), PixelShaderID::Normal);
  EXPECT_EQ(CheckedPixelShader(static_cast<PixelShaderID>(133)), PixelShaderID::Normal);
  EXPECT_EQ(CheckedPixelShader(PixelShaderID::Planet), PixelShaderID::Planet);
  EXPECT_EQ(CheckedVertexShader(static_cast<VertexShaderID>(35)), VertexShaderID::Basic);
  EXPECT_EQ(CheckedMainLight(static_cast<MainLight>(-3)), MainLight::Sun);
  EXPECT_EQ(CheckedFogMode(static_cast<FogMode>(4)), FogMode::Fog);
  // The name function applies the same check, so a wild number reads as "Normal" and not as an
  // empty text.
  EXPECT_STREQ(PixelShaderName(static_cast<PixelShaderID>(5000)).CStr(), "Normal");
}

TEST(MaterialEnumsTest, RenderFlagsSaveAsTheNamesOfTheirBitsInOrder) {
  TexMaterial material(MaterialRequest("flags"), true);
  // Bit 6 is written before bit 1, but the saved array runs from the lowest bit up: NoZWrite
  // first, then AddBlend.
  material.renderFlags = (1u << 6) | (1u << 1);
  ParamArchiveSave archive(1);
  ASSERT_EQ(material.SerializeRenderFlags(archive), LSOK);
  const ParamEntryPtr flags = SavedRoot(archive).FindEntry("renderFlags");
  ASSERT_TRUE(flags);
  ASSERT_EQ(flags->GetSize(), 2);
  EXPECT_STREQ(flags->GetItem(0).GetValue().CStr(), "NoZWrite");
  EXPECT_STREQ(flags->GetItem(1).GetValue().CStr(), "AddBlend");

  // No flag, no array.
  material.renderFlags = 0;
  // A new archive is needed, since the first already holds a renderFlags array that would hide the
  // absence.
  ParamArchiveSave empty(1);
  ASSERT_EQ(material.SerializeRenderFlags(empty), LSOK);
  EXPECT_FALSE(SavedRoot(empty).FindEntry("renderFlags"));
}

TEST(MaterialEnumsTest, AnEnumKeyMissingOrUnknownLoadsAsItsDefault) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // "Terrain16" looks plausible but is in no table, so it takes the path for unknown names.
  TextTree tree(R"(good = "TerrainGrass15"; bad = "Terrain16";)");
  const auto archive = tree.Loader();
  // Glass is neither a stored value nor a default here, so any change to it comes from the load.
  // It is set again before the later loads for the same reason.
  PixelShaderID shader = PixelShaderID::Glass;
  EXPECT_EQ(
      archive->SerializeEnumDef("good", shader, 0, PixelShaderID::Normal, PixelShaderIDNames()),
      LSOK);
  EXPECT_EQ(static_cast<int32_t>(shader), 83);
  // An unknown name is not a failed load: the call still returns LSOK, the value becomes the
  // default, and the name goes to the log.
  EXPECT_EQ(
      archive->SerializeEnumDef("bad", shader, 0, PixelShaderID::Normal, PixelShaderIDNames()),
      LSOK);
  EXPECT_EQ(shader, PixelShaderID::Normal);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Unknown enum value Terrain16"));
  shader = PixelShaderID::Glass;
  EXPECT_EQ(
      archive->SerializeEnumDef("missing", shader, 0, PixelShaderID::Road, PixelShaderIDNames()),
      LSOK);
  EXPECT_EQ(shader, PixelShaderID::Road);
  // Below its minimum version a key is not read: the default.
  shader = PixelShaderID::Glass;
  // The key exists and holds 83, but the third argument asks for version 5, which this archive
  // does not reach, so Road comes back.
  EXPECT_EQ(archive->SerializeEnumDef("good", shader, 5, PixelShaderID::Road, PixelShaderIDNames()),
            LSOK);
  EXPECT_EQ(shader, PixelShaderID::Road);
}

// The saving half shows that a value equal to its default leaves no key; the loading half shows
// that a missing key brings the default back. The two rely on each other, so both sides must pass
// the same default.
TEST(MaterialEnumsTest, CompositeKeysWithDefaultsAreSkippedWhenEqualAndDefaultedWhenMissing) {
  Matrix4 identity;
  identity.SetIdentity();
  const float defaults[4] = {0.0f, 0.0f, 0.3f, 0.99f};
  {
    ParamArchiveSave archive(1);
    Matrix4 same = identity;
    // A separate array with equal numbers, so the key is skipped by comparing values and not
    // addresses.
    float four[4] = {0.0f, 0.0f, 0.3f, 0.99f};
    ASSERT_EQ(archive.SerializeMatrix4Def("uvTransform", same, 0, identity), LSOK);
    ASSERT_EQ(archive.SerializeFloat4Def("plantWind", four, 0, defaults), LSOK);
    EXPECT_FALSE(SavedRoot(archive).FindEntry("uvTransform"));
    EXPECT_FALSE(SavedRoot(archive).FindEntry("plantWind"));
  }
  // The numbers differ from the identity and the default array, so a key that was not read would
  // show.
  TextTree tree(
      R"(class uvTransform { aside[] = {2, 0, 0}; up[] = {0, 3, 0}; dir[] = {0, 0, 1}; pos[] = {1, 2, 3}; };
                   plantWind[] = {1, 2, 3, 4};)");
  const auto archive = tree.Loader();
  Matrix4 transform = identity;
  float four[4] = {};
  ASSERT_EQ(archive->SerializeMatrix4Def("uvTransform", transform, 0, identity), LSOK);
  // The middle element comes from up, {0, 3, 0}, and the position's z from the last number of pos.
  EXPECT_FLOAT_EQ(transform.orientation(1, 1), 3.0f);
  EXPECT_FLOAT_EQ(transform.position.z, 3.0f);
  ASSERT_EQ(archive->SerializeFloat4Def("plantWind", four, 0, defaults), LSOK);
  EXPECT_FLOAT_EQ(four[3], 4.0f);
  // transform still holds the matrix loaded above, so becoming the identity proves that the
  // default is written and the old value not just left alone.
  ASSERT_EQ(archive->SerializeMatrix4Def("missing", transform, 0, identity), LSOK);
  EXPECT_TRUE(transform.IsIdentity());
  ASSERT_EQ(archive->SerializeFloat4Def("missing", four, 0, defaults), LSOK);
  // four[2] was 3 from plantWind and is now the default 0.3.
  EXPECT_FLOAT_EQ(four[2], 0.3f);
}

}  // namespace
