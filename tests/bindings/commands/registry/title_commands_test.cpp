// Title and cut effects put into a small World's title and layers: the
// description's checks, the type names without case, what an empty plain
// text and a missing class do, the layers a number names, the fade-outs
// and the preload answers.

#include "bindings/commands/handlers/title_commands.h"

#include <gtest/gtest.h>

#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "world/title_effect.h"
#include "world/title_effect_layers.h"

namespace vorn::test {
namespace title_commands_test {
namespace {

class TitleCommandsTest : public WorldQueriesTest {
 protected:
  // The configuration text is set in the constructor because that runs before SetUp. Badge serves
  // the object titles and Splash the resource titles.
  TitleCommandsTest() {
    extraConfig_ =
        "class CfgTitles {\n"
        "  defaultIn = 0.5; defaultOut = 0.5; defaultTime = 5; defaultSpeed = 1;\n"
        "  class Badge { model = \"\"; camera[] = {0, 0, 1}; duration = 3; };\n"
        "};\n"
        "class RscTitles {\n"
        "  class Splash { duration = 4; fadeIn = 1; fadeOut = 2; };\n"
        "};\n";
  }
  TitleEffectLayers& Titles() { return world_->Titles(); }
  // The cast gives null both when there is no title and when the effect is of another kind, so
  // tests that want to know there is none ask Titles() directly.
  const TitleEffectBasic* Title() { return dynamic_cast<const TitleEffectBasic*>(Titles().GetTitleEffect()); }
  const TitleEffectBasic* Cut(int32_t layer) {
    return dynamic_cast<const TitleEffectBasic*>(Titles().GetCutEffect(layer));
  }
};

TEST_F(TitleCommandsTest, AnEmptyPlainTextClearsTheTitleWhileAnEmptyFadeStillFades) {
  Run("titleText [\"Welcome\", \"PLAIN\"]");
  ASSERT_NE(Title(), nullptr);
  EXPECT_STREQ(Title()->Text().CStr(), "Welcome");
  Run("titleText [\"\", \"PLAIN\"]");
  EXPECT_EQ(Titles().GetTitleEffect(), nullptr);
  // The fade needs no words: the effect is made with an empty text, where the plain type removed
  // the title.
  Run("titleText [\"\", \"BLACK OUT\"]");
  ASSERT_NE(dynamic_cast<const TitleEffectColorOut*>(Title()), nullptr);
  EXPECT_TRUE(Title()->Text().IsEmpty());
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(TitleCommandsTest, TypeNamesIgnoreCaseAndAnUnknownNameChangesNothingWithoutAnError) {
  Run("cutText [\"night falls\", \"black faded\"]");
  ASSERT_NE(dynamic_cast<const TitleEffectBlack*>(Cut(0)), nullptr);
  // The pointer is kept to show that the same effect stays, not an equal one put in its place. The
  // cut commands without a number, titleCut among them, act on layer 0.
  const TitleEffect* const shown = Titles().GetCutEffect(0);
  for (const char* script : {"cutText [\"x\", \"GREY OUT\"]", "titleCut [\"x\", \"\"]", "0 cutText [\"x\", \"plainer\"]",
                             "cutRsc [\"Splash\", \"no such type\"]"}) {
    SCOPED_TRACE(script);
    Run(script);
    EXPECT_EQ(Error(), EvalOK);
    EXPECT_EQ(Titles().GetCutEffect(0), shown);
  }
}

// A description has two to four items: text or class name, type name, speed and map flag. A wrong
// count gives EvalDim; with a right count, an item of the wrong type gives EvalType.
TEST_F(TitleCommandsTest, TheDescriptionIsCheckedItemByItem) {
  struct Case {
    const char* script;
    EvalError error;
  };
  const Case cases[] = {
      {"cutText [\"a\"]", EvalDim},
      {"cutText [\"a\", \"PLAIN\", 1, true, 5]", EvalDim},
      {"titleText []", EvalDim},
      {"titleText [1, \"PLAIN\"]", EvalType},
      {"titleText [\"a\", 1]", EvalType},
      {"titleText [\"a\", \"PLAIN\", \"fast\"]", EvalType},
      {"titleText [\"a\", \"PLAIN\", 1, 1]", EvalType},
      {"2 cutObj [\"Badge\", \"PLAIN\", 1, 1]", EvalType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(Titles().GetTitleEffect(), nullptr);
    // The count stays 0 even for the case that names layer 2, so a refused description does not
    // lengthen the list.
    EXPECT_EQ(Titles().CutLayerCount(), 0u);
  }
  // A preload of a description that is none answers nil.
  EXPECT_TRUE(Run("preloadTitleRsc [\"Splash\"]").IsNull());
  EXPECT_EQ(Error(), EvalDim);
}

TEST_F(TitleCommandsTest, TheSpeedAndTheMapFlagAreTakenFromTheOptionalItems) {
  Run("titleText [\"a\", \"PLAIN\", 2, false]");
  ASSERT_NE(Title(), nullptr);
  EXPECT_FLOAT_EQ(Title()->Speed(), 2.0f);
  EXPECT_FALSE(Title()->IsDrawnInMap());
  // The second title gives neither item and gets speed 1 and the map flag true, which shows that
  // nothing is carried over from the title before it.
  Run("titleText [\"a\", \"PLAIN\"]");
  EXPECT_FLOAT_EQ(Title()->Speed(), 1.0f);
  EXPECT_TRUE(Title()->IsDrawnInMap());
}

TEST_F(TitleCommandsTest, ALayerIsTheNearestIntegerAndFadingOutALayerBeyondTheListDoesNothing) {
  // 2.6 goes to layer 3 and makes the list four long, 0 to 3. Layer 1 is never given an effect.
  Run("2.6 cutText [\"three\", \"PLAIN\"]; 0 cutText [\"zero\", \"PLAIN\"]; 2 cutText [\"two\", \"PLAIN\"]");
  ASSERT_EQ(Titles().CutLayerCount(), 4u);
  ASSERT_NE(Cut(3), nullptr);
  EXPECT_STREQ(Cut(3)->Text().CStr(), "three");
  // Both 7 and -1 lie outside the list and are passed over without an error.
  Run("7 cutFadeOut 1; -1 cutFadeOut 1");
  EXPECT_EQ(Error(), EvalOK);
  // Layer 1 is left out because it has no effect to ask.
  for (int32_t layer : {0, 2, 3}) EXPECT_FALSE(Titles().GetCutEffect(layer)->IsTerminated()) << layer;
  Run("3 cutFadeOut 0.25");
  // The fade-out ends the showing time at once and leaves the length given, 0.25, to fade; layer 2
  // keeps its time.
  EXPECT_FLOAT_EQ(Cut(3)->FadeOutLeft(), 0.25f);
  EXPECT_FLOAT_EQ(Cut(3)->TimeLeft(), 0.0f);
  EXPECT_GT(Cut(2)->TimeLeft(), 0.0f);
  // A layer past the most a script may name is refused.
  Run("1000 cutText [\"far\", \"PLAIN\"]");
  EXPECT_EQ(Titles().CutLayerCount(), 4u);

  Run("titleText [\"t\", \"PLAIN\"]; titleFadeOut 0.5");
  EXPECT_FLOAT_EQ(Title()->FadeOutLeft(), 0.5f);
  // This command writes to cut layer 0, so it replaces the text zero there and not the title.
  Run("titleCut [\"layer zero\", \"PLAIN\"]");
  EXPECT_STREQ(Cut(0)->Text().CStr(), "layer zero");
}

TEST_F(TitleCommandsTest, ResourceAndObjectTitlesComeFromTheirClassesAndAMissingResourceChangesNothing) {
  Run("titleRsc [\"Splash\", \"PLAIN\"]");
  ASSERT_NE(Title(), nullptr);
  // The 1 is the fadeIn of Splash; the defaults in CfgTitles have 0.5.
  EXPECT_FLOAT_EQ(Title()->FadeInTotal(), 1.0f);
  const TitleEffect* const splash = Titles().GetTitleEffect();
  Run("titleRsc [\"NoSuchResource\", \"PLAIN\"]; cutRsc [\"NoSuchResource\", \"PLAIN\"]");
  EXPECT_EQ(Error(), EvalOK);
  // A missing resource keeps the title that is shown and adds no cut layer. A missing object
  // title, at the end of this test, removes the title instead.
  EXPECT_EQ(Titles().GetTitleEffect(), splash);
  EXPECT_EQ(Titles().CutLayerCount(), 0u);
  Run("1 cutRsc [\"Splash\", \"BLACK IN\"]");
  EXPECT_NE(dynamic_cast<const TitleEffectColorIn*>(Cut(1)), nullptr);

  Run("titleObj [\"Badge\", \"PLAIN\"]");
  ASSERT_NE(Title(), nullptr);
  // The old pointer is just compared and must not be followed, since its effect has been replaced.
  EXPECT_NE(Titles().GetTitleEffect(), splash);
  Run("cutObj [\"Badge\", \"PLAIN\"]");
  EXPECT_NE(Cut(0), nullptr);
  // An object title without its class makes no effect.
  Run("titleObj [\"NoSuchTitle\", \"PLAIN\"]");
  EXPECT_EQ(Titles().GetTitleEffect(), nullptr);
}

// A script that waits for a preload would wait forever on a false that cannot change, so a missing
// class or an unknown type name also answers true.
TEST_F(TitleCommandsTest, APreloadAnswersReadinessAndTrueWhenNothingCouldBeMade) {
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"preloadTitleRsc [\"Splash\", \"PLAIN\"]", "true"},
      {"preloadTitleRsc [\"NoSuchResource\", \"PLAIN\"]", "true"},
      {"preloadTitleRsc [\"Splash\", \"no such type\"]", "true"},
      {"preloadTitleObj [\"Badge\", \"PLAIN\"]", "true"},
      {"preloadTitleObj [\"NoSuchTitle\", \"PLAIN\"]", "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
  }
  // A preload shows nothing.
  EXPECT_EQ(Titles().GetTitleEffect(), nullptr);
  // Neither the title nor a cut layer is touched, even by the preloads whose class exists.
  EXPECT_EQ(Titles().CutLayerCount(), 0u);
}

}  // namespace
}  // namespace title_commands_test
}  // namespace vorn::test
