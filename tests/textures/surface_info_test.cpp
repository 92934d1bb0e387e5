// Surfaces read from "CfgSurfaces", the clutter tables of their characters,
// and the choice of a texture's surface by its file name.

#include "textures/surface_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_frame_functions.h"
#include "tests/world/global_config_text.h"
#include "textures/texture.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A raw string, so the backslashes in the pattern of Road reach the config parser as written. Each
// surface class is there for a particular case: Plain leaves out the optional keys, Both carries
// two penetrability keys and a hit sound that is not known, and Three has three probabilities but
// two names. Fallback matters by its files value, "material/default", not by its class name.
constexpr const char* kSurfaces = R"(
class CfgSurfaceCharacters {
  class Five { probability[] = {0.1, 0.1, 0.1, 0.1, 0.1}; };
  class FiveNamed { probability[] = {0.1, 0.1, 0.1, 0.1, 0.1}; names[] = {"A", "b", "c", "d", "e"}; };
  class Three { probability[] = {0.2, 0.3, 0.5}; names[] = {"Grass", "Moss"}; };
};
class CfgSurfaces {
  class Plain { files = "plain_*"; rough = 0.1; dust = 0.2; soundEnviron = "Hallway"; impact = "hit_plain"; isWater = 0; };
  class Shot { files = "shot_*"; rough = 0; dust = 0; soundEnviron = "water"; impact = "x"; isWater = 1;
    bulletPenetrability = 500; thickness = 250; soundHit = "Metal_Plate"; isStairs = 1; };
  class Both { files = "both_*"; rough = 0; dust = 0; soundEnviron = "road"; impact = "x"; isWater = 0;
    bulletPenetrabilityWithThickness = 250; bulletPenetrability = 500; soundHit = "Squeak";
    terrainClutterFactor = 0.5; class Visible { PRONE = 0.3; }; };
  class Grass { files = "gr_*"; rough = 0; dust = 0; soundEnviron = "drygrass"; impact = "x"; isWater = 0; character = "Three"; };
  class Many { files = "many_*"; rough = 0; dust = 0; soundEnviron = "x"; impact = "x"; isWater = 0; character = "Five"; };
  class ManyNamed { files = "named_*"; rough = 0; dust = 0; soundEnviron = "x"; impact = "x"; isWater = 0; character = "FiveNamed"; };
  class Road { pattern = "*\roads\*"; rough = 0; dust = 0; soundEnviron = "road"; impact = "x"; isWater = 0; };
  class Fallback { files = "material/default"; rough = 0.7; dust = 0; soundEnviron = "x"; impact = "x"; isWater = 0; };
};
)";

// Builds a fresh registry from kSurfaces for each test.
class SurfaceInfoTest : public ::testing::Test {
 protected:
  // InitFromConfig takes no argument, so the config text has to be in place first. Members are
  // built in declaration order, which makes config_ ready before this body runs and keeps it alive
  // until registry_ is gone.
  SurfaceInfoTest() : config_(kSurfaces) { registry_.InitFromConfig(); }

  // Returns the registry's own entry by reference. The name is the class name after a "#", in any
  // letter case, as "#SHOT" for class Shot shows.
  const SurfaceInfo& Named(const char* name) { return registry_.NewSurfaceInfo(name); }

  GlobalConfigText config_;
  SurfaceRegistry registry_;
};

TEST_F(SurfaceInfoTest, AClassGivesItsKeysAndTheDefaultsOfTheOptionalOnes) {
  const SurfaceInfo& plain = Named("#plain");
  EXPECT_FLOAT_EQ(plain.rough, 0.1f);
  EXPECT_FLOAT_EQ(plain.dust, 0.2f);
  EXPECT_EQ(plain.impact, "hit_plain");
  EXPECT_EQ(plain.impactIndex, 0);
  // A negative thickness stands for a class without that key, so it can be told from a real
  // thickness of 0.
  EXPECT_FLOAT_EQ(plain.thickness, -1.0f);
  EXPECT_FLOAT_EQ(plain.penetrationFactor, 0.0f);
  EXPECT_FLOAT_EQ(plain.terrainClutterFactor, 0.0f);
  EXPECT_FLOAT_EQ(plain.audibility, 1.0f);
  EXPECT_FALSE(plain.isStairs);
  EXPECT_TRUE(plain.clutter.empty());
  EXPECT_STREQ(plain.files.CStr(), "plain_*");

  const SurfaceInfo& shot = Named("#SHOT");
  // Both penetrability keys fit 1000000 / value: 500 gives 2000 here, and 250 gives 4000 in the
  // next test. Thickness is divided by 1000, so 250 becomes 0.25.
  EXPECT_FLOAT_EQ(shot.penetrationFactor, 2000.0f);
  EXPECT_FLOAT_EQ(shot.thickness, 0.25f);
  EXPECT_EQ(shot.impactIndex, 4);
  EXPECT_TRUE(shot.isWater);
  EXPECT_TRUE(shot.isStairs);
  // Water grows its terrain clutter factor unless told otherwise.
  EXPECT_FLOAT_EQ(shot.terrainClutterFactor, 1.0f);
}

TEST_F(SurfaceInfoTest, ThePenetrabilityWithThicknessWinsAndAnUnknownHitSoundIsReported) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // Built directly instead of through registry_, because the fixture had read the class before log
  // existed. Reading it again here puts the report into this log.
  SurfaceInfo both("#both");
  // 4000 comes from the value 250 of bulletPenetrabilityWithThickness. The plain key's 500 would
  // have given 2000.
  EXPECT_FLOAT_EQ(both.penetrationFactor, 4000.0f);
  EXPECT_EQ(both.impactIndex, 0);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Unknown hit sound type in"));
  EXPECT_FLOAT_EQ(both.terrainClutterFactor, 0.5f);
  // The Visible class sets only PRONE, so the other three stances keep their default of 1.
  EXPECT_FLOAT_EQ(both.visibleProne, 0.3f);
  EXPECT_FLOAT_EQ(both.visibleStand, 1.0f);
  EXPECT_FLOAT_EQ(both.visibleKneel, 1.0f);
  EXPECT_FLOAT_EQ(both.visibleDown, 1.0f);
}

// The whole text must match once lower-cased: "metal " with its trailing space gives 0, the same
// result as an empty text.
TEST(SurfaceHitSound, TextsAreComparedLowerCased) {
  const struct {
    const char* text;
    int32_t kind;
  } cases[] = {{"soft_ground", 1}, {"Metal_Plate", 4}, {"METAL", 4}, {"rubber", 13}, {"glass_armored", 10},
               {"", 0},           {"metal ", 0}};
  for (const auto& c : cases) EXPECT_EQ(HitSoundTypeOf(c.text), c.kind) << c.text;
}

// The result is one weight per kind, 1 for the kind named and 0 elsewhere. The rows with -1 equal
// no index k, so for them the inner loop demands that every weight is 0. Several names may share a
// kind, as "drygrass" and "forest" do, but a near match such as "roads" gets none.
TEST(SurfaceKinds, TheSoundEnvironmentNamesOneKind) {
  const struct {
    const char* environ;
    int kind;  // -1: none
  } cases[] = {{"Hallway", 1}, {"road", 5},     {"GRAVEL", 4}, {"drygrass", 0}, {"forest", 0},
               {"mud", 3},     {"water", -1},   {"normalExt", -1}, {"roads", -1}, {"", -1}};
  for (const auto& c : cases) {
    const std::array<float, kSurfaceKindCount> weights = SurfaceKindWeights(c.environ);
    for (int k = 0; k < kSurfaceKindCount; ++k) {
      EXPECT_FLOAT_EQ(weights[static_cast<size_t>(k)], k == c.kind ? 1.0f : 0.0f) << c.environ << " kind " << k;
    }
  }
}

TEST_F(SurfaceInfoTest, ClutterProbabilitiesAddUpAndNamesAreInternedLowerCased) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  SurfaceInfo grass("#grass");
  ASSERT_EQ(grass.clutter.size(), 3u);
  // The stored values are running sums: 0.2, then 0.2 + 0.3 = 0.5, then 0.5 + 0.5 = 1.
  EXPECT_FLOAT_EQ(grass.clutter[0].probability, 0.2f);
  EXPECT_FLOAT_EQ(grass.clutter[1].probability, 0.5f);
  EXPECT_FLOAT_EQ(grass.clutter[2].probability, 1.0f);
  EXPECT_EQ(grass.clutter[0].name, InternedString("grass"));
  EXPECT_EQ(grass.clutter[1].name, InternedString("moss"));
  // The third has no name: it resolves to no clutter type.
  EXPECT_TRUE(grass.clutter[2].name.IsEmpty());
  for (const SurfaceClutter& entry : grass.clutter) EXPECT_EQ(entry.index, -1);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Clutter names value count different in"));
  // The count of names comes first in the report, the count of probabilities second.
  EXPECT_TRUE(log.Contains(Slot::LstF, "(2!=3)"));
}

// The limit of four holds only when the class gives no names. Five loses its fifth entry and
// reports it, while FiveNamed has the same probabilities and keeps all five.
TEST_F(SurfaceInfoTest, WithoutNamesAtMostFourDefaultNamesAreKept) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  SurfaceInfo many("#many");
  ASSERT_EQ(many.clutter.size(), 4u);
  EXPECT_EQ(many.clutter[0].name, InternedString("type1"));
  EXPECT_EQ(many.clutter[3].name, InternedString("type4"));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Too many clutter types in"));
  EXPECT_TRUE(log.Contains(Slot::LstF, "(5>4)"));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Default clutter names TypeX used for"));

  SurfaceInfo named("#manynamed");
  ASSERT_EQ(named.clutter.size(), 5u);
  EXPECT_EQ(named.clutter[0].name, InternedString("a"));
  // Five times 0.1 adds up to 0.5, so the sums are not scaled to end at 1.
  EXPECT_FLOAT_EQ(named.clutter[4].probability, 0.5f);
}

TEST(SurfaceFiles, TheBaseNameMatchesCaseSensitively) {
  const struct {
    const char* name;
    const char* files;
    bool match;
  } cases[] = {
      {"gr_grass_co", "gr_*", true},       {"gr_grass_co", "GR_*", false},     {"gr_grass_co", "gr_grass_co", true},
      {"gr_grass_co", "gr_grass_c?", true}, {"gr_grass_c", "gr_grass_c?", false}, {"gr_grass_cox", "gr_grass_co", false},
      {"abc", "abc??????", true},          {"abcd", "abc??????", false},       {"abc", "abc?????", false},
      {"", "*", true},                     {"x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchSurfaceFiles(c.name, c.files), c.match) << c.name << " / " << c.files;
}

// The files key is compared with the name stripped of folder and extension, the pattern key with
// the full path. The second texture would match both "gr_*" and "*\roads\*", so getting "#road"
// proves the order.
TEST_F(SurfaceInfoTest, ATextureFindsItsSurfaceByPatternThenFilesThenTheDefaultMaterial) {
  EXPECT_EQ(registry_.GetSurfaceInfo("data\\gr_grass_co.paa").name, RString("#grass"));
  // The whole name against the pattern comes first.
  EXPECT_EQ(registry_.GetSurfaceInfo("data\\roads\\gr_grass_co.paa").name, RString("#road"));
  // Nothing matches: the surface of "material/default".
  EXPECT_EQ(registry_.GetSurfaceInfo("data\\rock_co.paa").name, RString("#fallback"));
}

TEST(SurfaceRegistryDefault, ATextureMatchingNothingGetsTheDefaultSurface) {
  const GlobalConfigText config(
      "class CfgSurfaces { class Grass { files = \"gr_*\"; rough = 0; dust = 0; soundEnviron = \"x\"; impact = \"x\"; "
      "isWater = 0; }; };");
  SurfaceRegistry registry;
  registry.InitFromConfig();
  // This config has no surface for "material/default", so the last resort is the shared default
  // object. Comparing addresses shows that it is that very object and not a copy.
  EXPECT_EQ(&registry.GetSurfaceInfo("data\\rock_co.paa"), &DefaultSurface());
  // Without a "CfgSurfaces" nothing is read and nothing matches.
  const GlobalConfigText empty("class Other {};");
  SurfaceRegistry none;
  none.InitFromConfig();
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_EQ(&none.GetSurfaceInfo("gr_x.paa"), &DefaultSurface());
}

TEST_F(SurfaceInfoTest, ReadingTheSurfacesAgainKeepsEachOneWhereTexturesPointAtIt) {
  // Textures keep plain pointers to surfaces, so a second read must refill each entry at its old
  // address. The clutter count staying at 3 also shows that the old entries are replaced, since
  // appending would give 6.
  const SurfaceInfo* const before = &registry_.GetSurfaceInfo("gr_x.paa");
  const size_t count = registry_.Count();
  registry_.InitFromConfig();
  EXPECT_EQ(registry_.Count(), count);
  EXPECT_EQ(&registry_.GetSurfaceInfo("gr_x.paa"), before);
  EXPECT_EQ(before->clutter.size(), 3u);
}

TEST_F(SurfaceInfoTest, TheBankGivesEachTextureTheSurfaceOfItsName) {
  TextBankDummy bank;
  // The surface is chosen when a texture is loaded. This one comes before InitSurfaces and so gets
  // the default.
  Ref<Texture> early = bank.Load("data\\gr_grass_co.paa");
  EXPECT_EQ(early->Surface(), &DefaultSurface());
  bank.InitSurfaces();
  // MatchSurfaceFiles respects letter case, yet "GR_" finds "gr_*", so the name has been
  // lower-cased before the match.
  Ref<Texture> grass = bank.Load("data\\GR_grass_nohq.paa");
  ASSERT_NE(grass->Surface(), nullptr);
  EXPECT_EQ(grass->Surface()->name, RString("#grass"));
  EXPECT_EQ(&bank.NewSurfaceInfo("#GRASS"), grass->Surface());
}

// Names without "#" are taken as files. A parent folder, a rooted path, a drive letter and a file
// that is absent all end alike, with a report and the defaults kept. The log is shared by the
// loop, so each check looks for its own name in the text.
TEST(SurfaceFile, ANameOutsideTheDataIsNotRead) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  for (const char* name : {"..\\outside.cfg", "/etc/passwd", "c:\\surface.cfg", "missing\\surface.cfg"}) {
    SurfaceInfo surface(name);
    EXPECT_FLOAT_EQ(surface.rough, 0.0f) << name;
    EXPECT_TRUE(log.Contains(Slot::LstF, std::string("Cannot load surface info ") + name)) << name;
  }
}

}  // namespace
