// A material file's gathered keys applied to its material: class
// parameters by type, the engine-wide options, modifiers, and a material in
// use keeping its uses across the reload.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_file_source.h"
#include "materials/material_system.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/materials/support/test_classes.h"

namespace zrn {
namespace {

using test::FakeMaterialRenderer;
using test::PlainClass;

// Applies hand-made sources to a material, with no file text involved. The fixture binds a source
// to a material of the plain class, a test adds keys in the form a reader would leave them, and
// Apply writes them to the material, which the test then reads back. A reload is a second Bind and
// Apply on the same material, from the same source or a new one. The tests outside the fixture use
// variables by themselves and check the limit on words and the reading of numbers against strtof
// and atof.
class LoadFromSource : public ::testing::Test {
 protected:
  LoadFromSource() : system_(&renderer_, nullptr, false) {
    auto plain = std::make_unique<PlainClass>(system_);
    plain_ = plain.get();
    system_.RegisterClass(std::move(plain));
    material_ = system_.GetOrCreateMaterial(ResourceName::FromName("m/load.emat"));
    material_->SetClass(plain_);
    source_.Bind(material_->GetName(), material_, plain_);
  }
  // A key with its text, typed as the class or the options declare it.
  void Key(const char* name, const char* text) {
    const MaterialVarDef* row = plain_->Parameter(plain_->FindParameterIndex(name));
    // The class's own row comes first, and the engine-wide option is asked for only when the class
    // has none. A name that neither knows gets type 1, so a test can set an unknown key too.
    if (plain_->FindParameterIndex(name) < 0) row = system_.FindCommonParameter(name);
    const int32_t type = row != nullptr ? row->Type() : 1;
    source_.SetVarText(type, name, text, row != nullptr ? &row->Choices() : nullptr);
  }
  void Words(const char* name, std::initializer_list<const char*> words) {
    // GetFlagsVar gives the same variable for the same key each time, so the words gather in one
    // list.
    for (const char* word : words) source_.GetFlagsVar(name).AddWord(word);
  }
  // A value of type 1 without a name, as modifiers take their numbers by position.
  static MaterialSource::MatSrcVar Number(const char* text) {
    MaterialSource::MatSrcVar value(1, std::string());
    value.text = text;
    return value;
  }

  // renderer_ is declared before system_, which is given its address, and so is also destroyed
  // after it.
  FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
  PlainClass* plain_;
  Material* material_;
  MaterialSource source_;
};

// A reload refills the table (in place when no clone shares it), a clone
// reads the reloaded values, and records freed or added after a load are
// packed again without losing the others.
TEST_F(LoadFromSource, ReloadsRefillTheValuesAndLaterChangesKeepTheRest) {
  Key("Scale", "2.5");
  Key("Count", "7");
  ASSERT_TRUE(source_.Apply());
  source_.Bind(material_->GetName(), material_, plain_);
  // The second load has Scale and Label but no Count, so it changes one value, adds one and drops
  // one.
  Key("Scale", "1.5");
  Key("Label", "second");
  ASSERT_TRUE(source_.Apply());
  EXPECT_FLOAT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 1.5f);
  EXPECT_EQ(material_->Value(plain_->intRow), nullptr) << "a key the reload lacks is gone";
  ASSERT_NE(material_->Value(plain_->stringRow), nullptr);

  // Cloned before the next load, and the source is bound to the original alone. The clone can read
  // 0.5 and 3 afterwards only if it shares the original's values instead of holding a copy from
  // this moment.
  Material* const clone = material_->Clone(0);
  source_.Bind(material_->GetName(), material_, plain_);
  Key("Scale", "0.5");
  Key("Count", "3");
  Key("Tint", "0.25 0.5 1");
  ASSERT_TRUE(source_.Apply());
  EXPECT_FLOAT_EQ(clone->GetParamFloat(plain_->floatRow, 0), 0.5f);
  EXPECT_EQ(clone->GetParamInt(plain_->intRow, 0), 3);

  // One record is freed and one added outside a load, then Prepare packs the table. Count and
  // Tint, which were not touched, must come through unchanged.
  material_->FreeValue(plain_->floatRow);
  material_->SetParamBool(plain_->boolRow, 1);
  material_->Prepare();
  EXPECT_EQ(material_->Value(plain_->floatRow), nullptr);
  EXPECT_EQ(material_->GetParamInt(plain_->intRow, 0), 3);
  EXPECT_EQ(material_->GetParamBool(plain_->boolRow), 1);
  float tint[4];
  material_->GetParamColor(tint, plain_->colorRow, {0, 0, 0, 0});
  EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{0.25f, 0.5f, 1, 1}));
  // The clone must still read its values after the original has been packed again.
  EXPECT_EQ(clone->GetParamInt(plain_->intRow, 0), 3);
  clone->Release();
}

TEST_F(LoadFromSource, ClassParametersAreReadByTheirType) {
  Key("Scale", "2.5");
  Key("Tint", "0.25 0.5 1");
  Key("Count", "7");
  Key("Flag", "true");
  Key("Label", "sign");
  Key("Transform", "2 0 0 0 0 3");
  // Neither the class nor the options know this key. Apply passes over it and still succeeds.
  Key("Unknown", "9");
  ASSERT_TRUE(source_.Apply());
  EXPECT_FLOAT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 2.5f);
  float tint[4];
  material_->GetParamColor(tint, plain_->colorRow, {0, 0, 0, 0});
  EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{0.25f, 0.5f, 1, 1}))
      << "read over (0, 0, 0, 1)";
  EXPECT_EQ(material_->GetParamInt(plain_->intRow, 0), 7);
  EXPECT_EQ(material_->GetParamBool(plain_->boolRow), 1);
  float matrix[16];
  // The text "2 0 0 0 0 3" fills the first six of sixteen elements, so index 0 is 2 and index 5 is
  // 3. Index 10 is not reached and keeps its 1.
  material_->GetParamMatrix(matrix, plain_->matrixRow);
  EXPECT_EQ(matrix[0], 2.0f);
  EXPECT_EQ(matrix[5], 3.0f);
  EXPECT_EQ(matrix[10], 1.0f) << "over the identity";
  EXPECT_NE(material_->GetFlags() & kMatPrepared, 0u);
}

TEST_F(LoadFromSource, EngineWideOptionsSetTheMaterialsSettings) {
  Key("SortBias", "300");
  Key("Sort", "mark");
  Key("Cull", "none");
  Key("CastShadow", "true");
  Key("Mirror", "false");
  Key("Distance", "12.7");
  Words("PassMask", {"noambient", "nolight"});
  Words("SurfParm", {"nonsolid", "dust", "bogus"});
  ASSERT_TRUE(source_.Apply());
  // The bias is held to the range of a signed byte: 300 becomes 127 here, and -200 becomes -128 in
  // the reload below.
  EXPECT_EQ(material_->SortBias(), 127);
  EXPECT_EQ(material_->SortGroup(), 2);
  EXPECT_EQ(material_->GetFlags() & kMatSingleSided, 0u);
  EXPECT_NE(material_->GetFlags() & kMatCastShadow, 0u);
  EXPECT_EQ(material_->GetFlags() & kMatMirror, 0u);
  // 12.7 loses its fraction and is not rounded up.
  EXPECT_EQ(material_->Distance(), 12);
  // The mask picks three bits, 0x10, 0x40 and 0x80. The two words clear two of them, which leaves
  // 0x80.
  EXPECT_EQ(material_->PassMask() & 0xD0, 0x80) << "the listed passes are off, the other on";
  // nonsolid and dust give one bit each; bogus adds nothing and does not stop the others.
  EXPECT_EQ(material_->SurfaceFlags(), 0x40000u | 0x80000u);

  // A new source with only two keys, so whatever else the material had must have come from the
  // first load and has to go.
  MaterialSource again;
  again.Bind(material_->GetName(), material_, plain_);
  again.SetVarText(8, "SortBias", "-200", nullptr);
  // The choices are passed along so that the word is looked up. It is not among them, and the
  // group ends as 0.
  again.SetVarText(8, "Sort", "nothing", &system_.FindCommonParameter("Sort")->Choices());
  ASSERT_TRUE(again.Apply());
  EXPECT_EQ(material_->SortBias(), -128);
  EXPECT_EQ(material_->SortGroup(), 0) << "a word that is no choice";
  EXPECT_EQ(material_->SurfaceFlags(), 0u) << "a reload starts from the settings' defaults";
}

TEST_F(LoadFromSource, ModifiersKeepTheirOrderAndAScaleAboutTheOriginNeedsNoCentre) {
  source_.AddModifier(6, {Number("0"), Number("0"), Number("2"), Number("2")});
  source_.AddModifier(6, {Number("0.5"), Number("0.5"), Number("2"), Number("2")});
  source_.AddModifier(10, {Number("0"), Number("0")});
  source_.AddModifier(2, {Number("1")});
  ASSERT_TRUE(source_.Apply());
  ASSERT_EQ(material_->ModifierCount(), 4u);
  // A kind whose centre is (0, 0) becomes the next kind up: 6 turns into 7 and 10 into 11. The
  // scale about (0.5, 0.5) needs its centre and stays 6.
  EXPECT_EQ(material_->Modifiers()[0].kind, 7);
  EXPECT_EQ(material_->Modifiers()[1].kind, 6);
  EXPECT_EQ(material_->Modifiers()[2].kind, 11);
  EXPECT_EQ(material_->Modifiers()[3].kind, 2);
  // Only one value was given, so the second is marked absent instead of being read as 0.
  EXPECT_FALSE(material_->Modifiers()[3].present[1]);
  EXPECT_NE(material_->GetFlags() & kMatTexCoordModifiers, 0u);
  EXPECT_NE(material_->GetFlags() & kMatVertexModifiers, 0u);
}

TEST_F(LoadFromSource, AMaterialInUseKeepsItsUsesAndABoundValueReadsItsSource) {
  material_->AcquireUse();
  material_->AcquireUse();
  // The binding reads through this local's address, so it must stay in scope until the last read
  // from the material.
  float shared = 4.0f;
  ValueSource global;
  global.storage = &shared;
  source_.SetVarSource(1, "Scale", &global);
  ASSERT_TRUE(source_.Apply());
  EXPECT_EQ(material_->UseCount(), 2);
  EXPECT_FLOAT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 4.0f);
  // Changed without another Apply. The material has to fetch the number at each read; a copy made
  // during the load would still give 4.
  shared = 5.0f;
  EXPECT_FLOAT_EQ(material_->GetParamFloat(plain_->floatRow, 0), 5.0f);
  material_->ReleaseUse();
  material_->ReleaseUse();
}

TEST(MaterialSourceVars, RepeatedKeysAndWordListsStayBounded) {
  MaterialSource source;
  source.SetVarText(1, "Scale", "2", nullptr);
  source.SetVarText(1, "Scale", "", nullptr);
  ASSERT_EQ(source.Vars().size(), 1u);
  EXPECT_EQ(source.Vars()[0]->text, "2") << "an empty text keeps the old one";
  MaterialSource::MatSrcVarFlags& flags = source.GetFlagsVar("SurfParm");
  // 40 calls with 35 different words, more than the list may hold, so it stops growing at
  // kMaxWords.
  for (int i = 0; i < 40; ++i) flags.AddWord("w" + std::to_string(i % 35));
  EXPECT_EQ(flags.words.size(), MaterialSource::kMaxWords);
  // The result says whether the word is in the list, not whether it was added, so a full list
  // still answers true for a word it holds.
  EXPECT_TRUE(flags.AddWord("w3")) << "a word held already";
  EXPECT_FALSE(flags.AddWord("new"));
  EXPECT_EQ(&source.GetFlagsVar("SurfParm"), &flags) << "one variable per key";
  MaterialSource::MatSrcVar vector(4, "v");
  vector.text = "1 x 3";
  float out[4];
  vector.ToVector(out);
  // The 1 is read and x ends the reading, so the 3 behind it is never used. The remaining parts
  // keep their starting values 0, 0 and 1.
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 0, 0, 1}))
      << "reading stops at the first token that is no number";
  EXPECT_FALSE(source.Apply()) << "nothing bound";
}

// The values read what the C library reads from the same text, bit for bit:
// plain decimals, and the forms it alone takes (a plus sign, hexadecimal,
// inf, nan, out of range, leading blanks).
TEST(MaterialSourceVars, NumbersReadAsTheCLibraryReadsThem) {
  const char* const texts[] = {
      "0.2510 0.5020 1.0000",
      "1 0.9 0.8 1",
      "-0.5 .25 5. 1e3",
      "3.4028236e38 1e-46 -0 7",
      "+2 0x1p3 0X10 inf",
      "nan -inf 1e 2",
      "  \t\n4\v5\f6\r7",
      "- 1",
      ".",
      "0x 1",
      "123456789012345678901234567890 0.1000000000000000055511151231257827 1.17549435e-38",
      "1e+5 2E-3 -.5e1 9",
      // Around the widths a short decimal is read exactly in.
      "16777216 16777217 0.0000000001 0.00000000001",
      "9007199254740993 0.1234567890123 123456789012345678 1234567890123456789",
      "1.2.3 -0.0000 12345678.9 007.50",
      // A letter right behind the digits, and nothing but white space.
      "00x1 1.x 1x 2",
      "-0x10 3",
      " \t ",
      "",
  };
  for (const char* const text : texts) {
    // The same starting values as ToVector: parts the text does not reach stay 0, and the fourth
    // stays 1.
    float expected[4] = {0, 0, 0, 1};
    const char* at = text;
    for (float& value : expected) {
      char* end = nullptr;
      const float read = std::strtof(at, &end);
      // strtof leaves end at the start when it finds no number, which is how both empty text and a
      // stray letter stop the loop.
      if (end == at) break;
      value = read;
      at = end;
    }
    MaterialSource::MatSrcVar var(4, "v");
    var.text = text;
    float out[4];
    var.ToVector(out);
    // Compared as bits, since == would take -0 for 0 and would never match a nan with itself.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected[i]))
          << "'" << text << "' value " << i;
    // ToFloat is held to atof narrowed to float, not to strtof. Rounding to double first and then
    // to float can differ in the last bit from a direct conversion, so the two expectations are
    // not interchangeable.
    EXPECT_EQ(std::bit_cast<uint32_t>(var.ToFloat()),
              std::bit_cast<uint32_t>(static_cast<float>(std::atof(text))))
        << "'" << text << "'";
  }
}

// Every decimal of up to four places below 10, and the same scaled far
// down, read bit for bit as strtof and atof read them.
TEST(MaterialSourceVars, ShortDecimalsRoundAsAFullConversion) {
  for (int scaled = 0; scaled < 100000; ++scaled) {
    char texts[2][32];
    // For scaled = 12345 the two texts are 1.2345 and -0.000012345. The %04d keeps the leading
    // zeros, without which 1.0005 would be written as 1.5.
    std::snprintf(texts[0], sizeof texts[0], "%d.%04d", scaled / 10000, scaled % 10000);
    std::snprintf(texts[1], sizeof texts[1], "-0.0000%d%04d", scaled / 10000, scaled % 10000);
    for (const char* const text : texts) {
      MaterialSource::MatSrcVar var(4, "v");
      var.text = text;
      float out[4];
      var.ToVector(out);
      // ASSERT stops at the first mismatch; the loops make 400000 comparisons, and one wrong
      // rounding rule could otherwise fill the log.
      ASSERT_EQ(std::bit_cast<uint32_t>(out[0]),
                std::bit_cast<uint32_t>(std::strtof(text, nullptr)))
          << text;
      ASSERT_EQ(std::bit_cast<uint32_t>(var.ToFloat()),
                std::bit_cast<uint32_t>(static_cast<float>(std::atof(text))))
          << text;
    }
  }
}

}  // namespace
}  // namespace zrn
