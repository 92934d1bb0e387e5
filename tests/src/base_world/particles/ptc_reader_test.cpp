/*
 * Checks how particle effect text becomes a tree of containers, by reading literal snippets into a
 * ParticleSystem and asserting on the properties that come out. Two syntaxes are covered: a
 * line-based keyword form, whose values are renamed and converted on the way in, and a brace form
 * opened by EffectDef, whose values arrive as written. Snippets go through ReadText, or through
 * ReadEmitor when one emitter is enough, and OnlyEmitor then picks that emitter from the result.
 * The keyword tests also separate two kinds of failure: a syntax error keeps what was read before
 * it, while some exceeded limits give no effect at all.
 */
#include "src/base_world/particles/ptc_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/src/base_world/particles/particle_fixtures.h"

namespace zrn {
namespace {

using particle_test::Emitors;
using particle_test::ParseErrors;
using particle_test::ReadText;

// The one emitter of a keyword file made of the lines after its
// declaration.
ContainerPtr ReadEmitor(ParticleSystem& system, const std::string& lines,
                        ParseErrors* errors = nullptr) {
  return ReadText(system, "EmitorDef \"e\"\n" + lines, errors);
}

// Returns a reference to a container of the effect, so callers keep the effect alive while they
// use it. A wrong count is only recorded by EXPECT_EQ and the function goes on; with no emitters
// at all, at(0) then throws instead of reading past the end.
BaseContainer& OnlyEmitor(const ContainerPtr& effect) {
  const std::vector<BaseContainer*> emitors = Emitors(*effect);
  EXPECT_EQ(emitors.size(), 1u);
  return *emitors.at(0);
}

TEST(PtcKeywordForm, ValuesAreConvertedIntoTheContainerUnits) {
  ParticleSystem system;
  // VelAffection stands before the first emitter and so lands on the effect itself. The lone $ in
  // front of EmitorDef must not hide the declaration.
  const ContainerPtr effect = ReadText(system,
                                       "VelAffection \"0.5\"\n"
                                       "$ EmitorDef \"smoke\"\n"
                                       "ShapeSize \"32 64 96\"\n"
                                       "offset \"-32 0 16\"\n"
                                       "ConeAngle \"90 10 5\"\n"
                                       "Velocity \"64\"\n"
                                       "StretchMultiplier \"48\"\n"
                                       "LifeTime \"2.5\"\n"
                                       "MaxNum \"99999999999\"\n"
                                       "RandFrame \"1\"\n"
                                       "Repeat \"0\"\n"
                                       "Shader \"fx/smoke.ptc\"\n"
                                       "TilesX \"4\" and anything else\n"
                                       "UnknownKeyword \"1\"\n");
  // ASSERT rather than EXPECT, because the lines below dereference the pointer and must not run on
  // null.
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetFloat("VelAffect"), 0.5f);
  BaseContainer& emitor = OnlyEmitor(effect);
  EXPECT_EQ(emitor.Name(), "smoke");
  // 32 64 96 divided by 32 is 1 2 3, and swapping y and z gives 1 3 2. Offset takes the same path,
  // from -32 0 16 to -1 0.5 0, while ConeAngle is neither scaled nor swapped.
  EXPECT_EQ(emitor.GetVector3("ShapeSize"), (PropertyVector3{1, 3, 2})) << "y and z swap, / 32";
  EXPECT_EQ(emitor.GetVector3("Offset"), (PropertyVector3{-1, 0.5f, 0})) << "keywords ignore case";
  EXPECT_EQ(emitor.GetVector3("ConeAngle"), (PropertyVector3{90, 10, 5}));
  // Lengths are divided by 32, so 64 becomes 2 and 48 becomes 1.5; LifeTime is left unscaled.
  // These results are exact in binary floating point, which is why plain EXPECT_EQ is enough.
  EXPECT_EQ(emitor.GetFloat("Velocity"), 2);
  EXPECT_EQ(emitor.GetFloat("StretchMultiplier"), 1.5f);
  EXPECT_EQ(emitor.GetFloat("LifeTime"), 2.5f);
  EXPECT_EQ(emitor.GetInt("MaxNum"), INT32_MAX) << "saturated, not wrapped";
  EXPECT_TRUE(emitor.GetBool("RandomFrame"));
  EXPECT_FALSE(emitor.GetBool("Repeat"));
  // The keyword Shader fills the property Material, and the extension .ptc is replaced by .emat.
  EXPECT_STREQ(emitor.GetResourceName("Material").Name(), "fx/smoke.emat");
}

TEST(PtcKeywordForm, ShapeTypesMapThroughTheOldTable) {
  // Numbers outside 0 to 3, negative ones included, end up as the ellipse, the same as 3.
  const std::pair<const char*, int32_t> cases[] = {
      {"0", kShapePoint}, {"1", kShapeBox},     {"2", kShapeSphere},
      {"3", kShapeEllipse}, {"-1", kShapeEllipse}, {"77", kShapeEllipse}};
  for (const auto& [text, shape] : cases) {
    ParticleSystem system;
    const ContainerPtr effect = ReadEmitor(system, std::string("ShapeType \"") + text + "\"\n");
    EXPECT_EQ(OnlyEmitor(effect).GetInt("ShapeType"), shape) << text;
  }
}

TEST(PtcKeywordForm, CollisionsOnlyEverSetTheRestitution) {
  ParticleSystem system;
  // The temporary effect lives until the end of the full expression, so the reference from
  // OnlyEmitor is still valid when GetFloat runs.
  EXPECT_FLOAT_EQ(OnlyEmitor(ReadEmitor(system, "Collisions \"1\"\n")).GetFloat("Restitution"),
                  0.7f);
  // Restitution comes first on purpose: a Collisions "0" that wrote any value of its own would
  // overwrite the 0.25.
  const ContainerPtr off = ReadEmitor(system, "Restitution \"0.25\"\nCollisions \"0\"\n");
  EXPECT_FLOAT_EQ(OnlyEmitor(off).GetFloat("Restitution"), 0.25f);
}

TEST(PtcKeywordForm, CurvesBecomeKeysAndConstantOnesCollapse) {
  ParticleSystem system;
  // A curve is a keyword with an unquoted point count, then one line of time and value per point.
  // The points of both stretch curves have to be consumed although they are dropped, or BRateMast
  // would not be reached in the right place.
  const ContainerPtr effect = ReadEmitor(system,
                                         "Alpha 3\n0 0.5\n0.5 0.5\n1 0.5\n"
                                         "Size 3\n0 0\n0.5 1\n1 0.25\n"
                                         "Stretch 2\n0 1\n1 2\n"
                                         "StretchMast 2\n0 1\n1 2\n"
                                         "BRateMast 2\n0 1\n-1 0\n");
  BaseContainer& emitor = OnlyEmitor(effect);
  const std::span<const CurveKey2> alpha = CurveKeys2(emitor.GetVector2Array("Alpha"));
  ASSERT_EQ(alpha.size(), 1u) << "all values 0.5: the first key alone";
  EXPECT_EQ(alpha[0], (CurveKey2{0, 0.5f}));
  const std::span<const CurveKey2> size = CurveKeys2(emitor.GetVector2Array("Size"));
  ASSERT_EQ(size.size(), 3u);
  EXPECT_EQ(size[2], (CurveKey2{1, 0.25f}));
  EXPECT_EQ(CurveKeys2(emitor.GetVector2Array("BRateMast")).size(), 2u)
      << "reading goes on after the dropped stretch points";
  // The time -1 after 0 is kept as it stands: keys are neither sorted nor limited to the range 0
  // to 1.
  EXPECT_EQ(CurveKeys2(emitor.GetVector2Array("BRateMast"))[1], (CurveKey2{-1, 0}));
}

TEST(PtcKeywordForm, ColoursMergeTheTimesOfTheirThreeLists) {
  ParticleSystem system;
  const ContainerPtr effect = ReadEmitor(system,
                                         "ColorR 2\n0 1\n1 0\n"
                                         "ColorG 2\n0 0\n0.5 1\n"
                                         "ColorB 2\n0 0.5\n1 0.5\n");
  // A key holds the time first, then red, green and blue.
  const std::span<const CurveKey4> colour =
      CurveKeys4(OnlyEmitor(effect).GetVector4Array("Color"));
  ASSERT_EQ(colour.size(), 3u) << "times 0, 0.5 and 1 once each";
  EXPECT_EQ(colour[0], (CurveKey4{0, 1, 0, 0.5f}));
  // Two points blend linearly in x whatever their times.
  EXPECT_EQ(colour[1], (CurveKey4{0.5f, 0.5f, 0.5f, 0.5f}));
  // Green shows the blend best. Its points are (0, 0) and (0.5, 1), yet it gives 0.5 at time 0.5
  // and reaches 1 only at time 1, because the time itself is the blend factor.
  EXPECT_EQ(colour[2], (CurveKey4{1, 0, 1, 0.5f}));

  // Blue first: red and green are empty and evaluate to 0.
  ParticleSystem second;
  const ContainerPtr blueOnly = ReadEmitor(second, "ColorBMast 2\n0 1\n1 0\n");
  const std::span<const CurveKey4> master =
      CurveKeys4(OnlyEmitor(blueOnly).GetVector4Array("ColorMast"));
  ASSERT_EQ(master.size(), 2u);
  EXPECT_EQ(master[0], (CurveKey4{0, 0, 0, 1}));
  EXPECT_EQ(master[1], (CurveKey4{1, 0, 0, 0}));

  // A constant colour collapses to its first key.
  ParticleSystem third;
  // The lists hold four different times, 0, 0.3, 0.7 and 1, so only the collapse can bring the
  // result down to one key. It also needs a list with a single point to give that value at every
  // time.
  const ContainerPtr grey =
      ReadEmitor(third, "ColorR 2\n0 0.5\n1 0.5\nColorG 1\n0.3 0.5\nColorB 1\n0.7 0.5\n");
  EXPECT_EQ(CurveKeys4(OnlyEmitor(grey).GetVector4Array("Color")).size(), 1u);
}

TEST(PtcKeywordForm, ColourListsCarryOverToTheNextEmitter) {
  ParticleSystem system;
  const ContainerPtr effect = ReadText(system,
                                       "EmitorDef \"a\"\nColorR 1\n0 1\nColorG 1\n0 1\n"
                                       "ColorB 1\n0 1\n"
                                       "EmitorDef \"b\"\nColorB 1\n0 0\n");
  // Emitter b names blue alone, but its key is still built from all three lists: blue is its own
  // 0, red and green are the 1 left by a.
  const std::vector<BaseContainer*> emitors = Emitors(*effect);
  ASSERT_EQ(emitors.size(), 2u);
  const std::span<const CurveKey4> b = CurveKeys4(emitors[1]->GetVector4Array("Color"));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], (CurveKey4{0, 1, 1, 0})) << "red and green as the previous emitter left them";
}

// One malformed text with the single error expected from it. The message is compared whole,
// including the line number, which counts from 1, and emitors is the number of emitters that
// remain on the effect.
struct StopCase {
  const char* what;
  const char* text;
  const char* message;
  size_t emitors;
};

TEST(PtcKeywordForm, ErrorsStopTheReadingAndKeepWhatCameBefore) {
  const StopCase cases[] = {
      {"a statement before any emitter", "VelAffection \"2\"\nVelocity \"64\"\nEmitorDef \"a\"\n",
       "fx.ptc(2): Out of sequence", 0},
      {"an unquoted value", "EmitorDef \"a\"\nLifeTime \"4\"\nVelocity 2\nEmitorDef \"b\"\n",
       "fx.ptc(3): Expected quoted string type, got '2'", 1},
      {"a value missing", "EmitorDef \"a\"\nVelocity\nEmitorDef \"b\"\n",
       "fx.ptc(2): Unexpected end of line", 1},
      {"an unquoted emitter name", "EmitorDef \"a\"\nEmitorDef b\n",
       "fx.ptc(2): Expected quoted string type, got 'b'", 1},
      {"a quoted curve count", "EmitorDef \"a\"\nAlpha \"2\"\n0 1\n",
       "fx.ptc(2): Expected number type, got '2'", 1},
      {"a curve cut short by a statement", "EmitorDef \"a\"\nAlpha 2\n0 1\nEmitorDef \"b\"\n",
       "fx.ptc(4): Expected number type, got 'EmitorDef'", 1},
  };
  for (const StopCase& c : cases) {
    ParticleSystem system;
    ParseErrors errors;
    const ContainerPtr effect = ReadText(system, c.text, &errors);
    // A syntax error still returns an effect, unlike the limits tested in
    // FilesBeyondTheCapsAreRefused that return null.
    ASSERT_NE(effect, nullptr) << c.what;
    ASSERT_EQ(errors.messages.size(), 1u) << c.what;
    EXPECT_EQ(errors.messages[0], c.message) << c.what;
    EXPECT_EQ(Emitors(*effect).size(), c.emitors) << c.what;
  }
  ParticleSystem system;
  const ContainerPtr effect =
      ReadText(system, "VelAffection \"2\"\nVelocity \"64\"\n", nullptr);
  EXPECT_EQ(effect->GetFloat("VelAffect"), 2) << "what came before the error stays";
  ParseErrors errors;
  // Within an emitter too, properties set before the bad line stay.
  const ContainerPtr unquoted = ReadText(system, "EmitorDef \"a\"\nLifeTime \"4\"\nVelocity 2\n", &errors);
  EXPECT_EQ(OnlyEmitor(unquoted).GetFloat("LifeTime"), 4);
}

TEST(PtcKeywordForm, FilesBeyondTheCapsAreRefused) {
  ParticleSystem system;
  ParseErrors errors;
  std::string longCurve = "EmitorDef \"a\"\nAlpha 33\n";
  // All 33 announced points are supplied, so the count is the only thing to object to.
  for (int i = 0; i < 33; ++i) longCurve += "0 1\n";
  EXPECT_EQ(ReadText(system, longCurve, &errors), nullptr);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("33 points"), std::string::npos) << errors.messages[0];

  // The same collector serves several reads, so it is emptied before each one to keep the counts
  // separate.
  errors.messages.clear();
  EXPECT_EQ(ReadText(system, "EmitorDef \"a\"\nAlpha -1\n", &errors), nullptr);

  errors.messages.clear();
  const ContainerPtr included = ReadText(system, "#include \"/etc/passwd\"\nEmitorDef \"a\"\n", &errors);
  // Either a null effect or one without emitters is accepted, but emitter a behind the include
  // must not appear and an error must be reported.
  EXPECT_TRUE(included == nullptr || Emitors(*included).empty()) << "includes are never read";
  EXPECT_FALSE(errors.messages.empty());

  std::string many;
  // The <= writes one declaration more than the limit. Here the file is not refused: the emitters
  // up to the limit stay and the surplus one costs a single message.
  for (uint32_t i = 0; i <= kMaxParticleFileEmitors; ++i) many += "EmitorDef \"e\"\n";
  errors.messages.clear();
  const ContainerPtr crowded = ReadText(system, many, &errors);
  ASSERT_NE(crowded, nullptr);
  EXPECT_EQ(Emitors(*crowded).size(), kMaxParticleFileEmitors);
  EXPECT_EQ(errors.messages.size(), 1u);

  particle_test::LogLines log;
  // One byte over the limit, and all spaces, so no statement in it can cause a different error.
  // The report is looked for in the log, as no collector is passed.
  const std::string huge(kMaxParticleFileBytes + 1, ' ');
  EXPECT_EQ(ReadText(system, huge), nullptr);
  EXPECT_EQ(log.Count("fx.ptc: error: the file is larger than"), 1u);
}

TEST(PtcContainerForm, EffectDefFilesAreReadAsContainerTextOnly) {
  ParticleSystem system;
  // Names and values are those of the containers, without conversion: VelAffect instead of
  // VelAffection, Sphere instead of 2, and Velocity 3 stays 3 rather than being divided by 32. The
  // flat list 0 1 1 0 makes two keys, (0, 1) and (1, 0). The block of class Unknown must not count
  // as an emitter.
  const ContainerPtr effect = ReadText(system,
                                       "EffectDef {\n"
                                       " VelAffect 0.25\n"
                                       " Emitors {\n"
                                       "  EmitorDef \"spark\" { ShapeType Sphere Velocity 3 "
                                       "Alpha { 0 1 1 0 } }\n"
                                       "  Unknown \"x\" { }\n"
                                       " }\n"
                                       "}\n");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetFloat("VelAffect"), 0.25f);
  BaseContainer& spark = OnlyEmitor(effect);
  EXPECT_EQ(spark.Name(), "spark");
  EXPECT_EQ(spark.GetInt("ShapeType"), kShapeSphere);
  EXPECT_EQ(spark.GetFloat("Velocity"), 3);
  EXPECT_EQ(CurveKeys2(spark.GetVector2Array("Alpha")).size(), 2u);

  // Keyword text behind the mark is not keyword text.
  ParseErrors errors;
  // The first word alone selects the syntax, so the valid keyword lines after it must not produce
  // an emitter.
  const ContainerPtr keywords =
      ReadText(system, "EffectDef\nEmitorDef \"a\"\nVelocity \"64\"\n", &errors);
  EXPECT_TRUE(keywords == nullptr || Emitors(*keywords).empty());
  // A root of a class the particle system does not have gives nothing.
  EXPECT_EQ(ReadText(system, "EffectDefX { }"), nullptr);
}

}  // namespace
}  // namespace zrn
