// Lines of sight through the small world, the terrain, the walkable
// surface and the sea at a place, as scripts ask them.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bindings/commands/handlers/line_queries.h"
#include "landscape/scenery.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace vorn::test {
namespace {

using Names = std::vector<std::string>;

// Adds a model with a selectable set of geometries to the shared small world, so a test can tell
// which geometry a line command looks at. Script points are x, z and then height; much of the
// ground lies at 10, so lines at 10.5 pass half a metre above it and meet objects standing there.
class LineQueriesTest : public WorldQueriesTest {
 protected:
  // A model of two boxes side by side along x, each a component of every
  // geometry, or only of the view geometry.
  Ref<LODShape> TwoBoxes(bool viewOnly) {
    // Two boxes from x = -3 to -1 and from 1 to 3, with a gap of 2 m between them. The same text
    // serves each level, so the geometries differ only in being present or absent.
    const std::string boxes =
        R"("boxes": [{"min": [-3, 0, -1], "max": [-1, 2, 1], "selection": "component01"},
                     {"min": [1, 0, -1], "max": [3, 2, 1], "selection": "component02"}])";
    std::string levels = R"({"resolution": 1, )" + boxes + R"(}, {"resolution": "viewgeometry", )" + boxes + "}";
    // Without these two levels the model can be met through its view geometry but not through the
    // fire geometry.
    if (!viewOnly) {
      levels += R"(, {"resolution": "geometry", )" + boxes + R"(}, {"resolution": "firegeometry", )" + boxes + "}";
    }
    return Model(R"({"levels": [)" + levels + "]}", viewOnly ? "structures\\screen.p3d" : "structures\\pair.p3d");
  }
};

TEST_F(LineQueriesTest, TheGroundCutsALineBeforeItsObjectsAreTested) {
  // The test depends on this slope: the ground rises from 10 at x = 240 to 60 at x = 300, so a
  // level line at 10.5 runs into the hill between the two.
  ASSERT_NEAR(landscape_->SurfaceY(240, 200), 10.0f, 1e-3f);
  ASSERT_NEAR(landscape_->SurfaceY(300, 200), 60.0f, 1e-3f);
  PlaceObject("before", OnGround(240, 200));
  // Beyond the hill, at the line's height.
  PlaceObject("behind", OnGround(380, 200));
  EXPECT_EQ(Listed("lineIntersectsWith [[200, 200, 10.5], [400, 200, 10.5]]"), Names{"before"});
  // Starting past the hill, the same height does reach the second object. So it was the ground
  // that hid it from the longer line, not its own shape or place.
  EXPECT_EQ(Listed("lineIntersectsWith [[340, 200, 10.5], [400, 200, 10.5]]"), Names{"behind"});
  EXPECT_EQ(Text("lineIntersects [[250, 200, 10.5], [400, 200, 10.5]]"), "false");
  // Above the hill nothing stands in the way.
  EXPECT_EQ(Text("lineIntersects [[250, 200, 70], [400, 200, 70]]"), "false");
}

TEST_F(LineQueriesTest, IgnoredObjectsAreLeftOutAndSortingPutsTheFarthestFirst) {
  PlaceObject("near", OnGround(220, 250));
  PlaceObject("far", OnGround(240, 250));
  PlaceObject("pair", OnGround(200, 300), TwoBoxes(false).Get());
  struct Case {
    const char* script;
    Names found;
  };
  // Distance counts from the line's start. From x = 200, near is 20 m and far 40 m away, so far
  // comes first; from x = 260 the distances swap and so does the order. The third and fourth
  // operands are each an object to leave out.
  const Case cases[] = {
      {"lineIntersectsWith [[200, 250, 10.5], [260, 250, 10.5], objNull, objNull, true]", {"far", "near"}},
      {"lineIntersectsWith [[200, 250, 10.5], [260, 250, 10.5], far]", {"near"}},
      {"lineIntersectsWith [[200, 250, 10.5], [260, 250, 10.5], near, far]", {}},
      {"lineIntersectsWith [[260, 250, 10.5], [200, 250, 10.5], objNull, objNull, true]", {"near", "far"}},
      // Both boxes of the pair are met: the object is listed once.
      {"lineIntersectsWith [[190, 300, 10.5], [210, 300, 10.5]]", {"pair"}},
      {"lineIntersectsWith [[190, 300, 10.5], [210, 300, 10.5], objNull, objNull, true, \"GEOM\"]", {"pair"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(c.script), c.found) << c.script;
  // The object is ignored in either of the two places, and the last call shows that it does block
  // the line otherwise.
  EXPECT_EQ(Text("lineIntersects [[200, 250, 10.5], [230, 250, 10.5], near]"), "false");
  EXPECT_EQ(Text("lineIntersects [[200, 250, 10.5], [230, 250, 10.5], objNull, near]"), "false");
  EXPECT_EQ(Text("lineIntersects [[200, 250, 10.5], [230, 250, 10.5]]"), "true");
}

TEST_F(LineQueriesTest, LineHitTestsTheFireGeometryUnlessTold) {
  PlaceObject("screen", OnGround(200, 300), TwoBoxes(true).Get());
  PlaceObject("box", OnGround(300, 350));
  // The screen has no fire geometry, so the default test finds nothing, while lineIntersects does
  // meet it on the same line.
  EXPECT_EQ(Text("lineHit [[190, 300, 10.5], [210, 300, 10.5]]"), "[]");
  EXPECT_EQ(Text("lineIntersects [[190, 300, 10.5], [210, 300, 10.5]]"), "true");
  const GameValue hit = Run("lineHit [[190, 300, 10.5], [210, 300, 10.5], \"view\"]");
  ASSERT_EQ(hit.GetArray().Size(), 3) << hit.GetText().CStr();
  EXPECT_EQ(NameOf(GameValueToWorldObject(hit.GetArray()[0])), "screen");
  // The nearer box is the first component, entered on its west face.
  const GameArrayType& at = hit.GetArray()[2].GetArray();
  // The screen stands at x = 200 and its first box begins 3 m before that, so a line coming from x
  // = 190 enters at 197.
  EXPECT_NEAR(at[0].GetScalar(), 197.0f, 1e-3f);
  EXPECT_NEAR(at[1].GetScalar(), 300.0f, 1e-3f);
  EXPECT_NEAR(at[2].GetScalar(), 10.5f, 1e-3f);
  const GameValue fire = Run("lineHit [[290, 350, 10.5], [310, 350, 10.5]]");
  ASSERT_EQ(fire.GetArray().Size(), 3) << fire.GetText().CStr();
  EXPECT_EQ(NameOf(GameValueToWorldObject(fire.GetArray()[0])), "box");
  // Naming the fire geometry while ignoring the box leaves nothing to hit, and the answer is an
  // empty array, not nil.
  EXPECT_EQ(Text("lineHit [[290, 350, 10.5], [310, 350, 10.5], \"Fire\", box]"), "[]");
}

TEST_F(LineQueriesTest, SegmentOperandsThatCannotBeReadAnswerNil) {
  struct Case {
    const char* script;
    EvalError error;
  };
  const Case cases[] = {
      {"lineIntersects [[1, 2, 3]]", EvalDim},
      {"lineIntersects [[1, 2], [3, 4, 5]]", EvalDim},
      {"lineIntersects [[1, 2, 3], [3, 4, 5], 7]", EvalType},
      {"lineIntersectsWith [[1, 2, 3], [3, 4, 5], objNull, objNull, 1]", EvalType},
      {"lineIntersectsWith [[1, 2, 3], [3, 4, 5], objNull, objNull, true, 2]", EvalType},
      {"lineHit [[1, 2, 3], [3, 4, 5], 2]", EvalType},
      {"lineHit [[1, 2, 3], [3, 4, 5], \"Fire\", objNull, objNull, \"wide\"]", EvalType},
      {"terrainIntersect [[1, 2]]", EvalDim},
      {"terrainIntersectASL [[1, 2], [1, 2, 3]]", EvalDim},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script << ": " << ErrorText();
  }
  // Clears the error left by the last case, so that the handler can be called directly and its
  // returned value examined, which the loop above does not do.
  State().SetError(EvalOK, SourceDocPos());
  EXPECT_TRUE(LineIntersects(&State(), Run("[[1, 2, 3]]")).IsNilOrEmpty());
  // Ends that are not finite test nothing.
  GameValue segment = Run("[[100, 100, 10.5], [120, 100, 10.5]]");
  // The infinity is written into the parsed array, into the x of the second point, so the handlers
  // receive the right shape and types with an unusable number.
  segment.GetArray()[1].GetArray()[0] = GameValue(std::numeric_limits<float>::infinity());
  PlaceObject("box", OnGround(110, 100));
  EXPECT_TRUE(LineIntersectsWith(&State(), segment).IsNilOrEmpty());
  // Either nil or false is accepted here; what matters is that no hit is claimed and, as checked
  // below, no error is raised.
  EXPECT_TRUE(TerrainIntersectASL(&State(), segment).IsNilOrEmpty() ||
              !TerrainIntersectASL(&State(), segment).GetBool());
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(LineQueriesTest, IntersectNamesItsLevelsInAnyCaseAndNeedsASkeleton) {
  PlaceObject("box", OnGround(200, 100));
  struct Case {
    const char* level;
    bool unknown;
  };
  // A known level gets as far as the skeleton check and an unknown one stops before it. Each case
  // therefore expects exactly one of the two messages, with an empty answer either way.
  const Case cases[] = {{"FIRE", false}, {"view", false}, {"Geom", false}, {"ifire", false}, {"IFire", false},
                        {"memory", true}, {"", true}};
  for (const Case& c : cases) {
    // The report gathers messages across rounds, so without this an earlier case's message would
    // satisfy a later check.
    report_.Clear();
    const std::string script =
        std::string("[box, \"") + c.level + "\"] intersect [[190, 100, 1], [210, 100, 1]]";
    EXPECT_EQ(Text(script.c_str()), "[]") << script;
    EXPECT_EQ(report_.Contains(Slot::LstF, "Unknown geometry LOD"), c.unknown) << script;
    EXPECT_EQ(report_.Contains(Slot::LstF, "Cannot intersect with structures\\box.p3d - missing skeleton"),
              !c.unknown)
        << script;
  }
  Run("[box] intersect [[190, 100, 1], [210, 100, 1]]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_EQ(Text("[objNull, \"FIRE\"] intersect [[190, 100, 1], [210, 100, 1]]"), "[]");
}

TEST_F(LineQueriesTest, TerrainIntersectionsStartHalfAMetreAlong) {
  struct Case {
    const char* script;
    const char* answer;
  };
  // In the first command heights count from the surface. The 0.4 m line ends before the half metre
  // where testing starts, so it finds nothing even under the ground, while the 10 m line does. In
  // the ASL form the ground is at 10, so going from 20 to 0 crosses it and stopping at 10.5 does
  // not.
  const Case cases[] = {
      // Over the surface: through the hill, beside it, and 0.4 m apart
      // under the ground.
      {"terrainIntersect [[200, 200, 5], [400, 200, 5]]", "true"},
      {"terrainIntersect [[200, 100, 5], [400, 100, 5]]", "false"},
      {"terrainIntersect [[100, 100, -5], [100.4, 100, -5]]", "false"},
      {"terrainIntersect [[100, 100, -5], [110, 100, -5]]", "true"},
      // Above sea level.
      {"terrainIntersectASL [[100, 100, 20], [100, 100, 0]]", "true"},
      {"terrainIntersectASL [[100, 100, 20], [100, 100, 10.5]]", "false"},
      {"terrainIntersect [[100, 100, 5], [\"a\", 100, 5]]", "<null>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    EXPECT_EQ(Error(), EvalOK) << c.script;
  }
}

TEST_F(LineQueriesTest, TerrainHeightNormalAndWater) {
  struct Case {
    const char* script;
    const char* answer;
  };
  // A height query with too few numbers answers 0 without an error, unlike surfaceNormal below,
  // which reports a size error for one number.
  const Case cases[] = {
      {"getTerrainHeightASL [100, 100]", "10"},
      {"getTerrainHeightASL [300, 200]", "60"},
      {"getTerrainHeightASL [5]", "0"},
      {"getTerrainHeightASL []", "0"},
      {"surfaceNormal [100, 100]", "[0,0,1]"},
      {"surfaceIsWater [10, 200]", "true"},
      {"surfaceIsWater [100, 200]", "false"},
      {"surfaceType [100, 100]", "\"\""},
      {"isOnRoad [100, 100]", "false"},
      {"getElevationOffset", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    EXPECT_EQ(Error(), EvalOK) << c.script;
  }
  Run("surfaceNormal [1]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_NE(ErrorText().find('2'), std::string::npos) << ErrorText();
  State().SetError(EvalOK, SourceDocPos());
  // Called directly, the handler returns a zero vector along with the error, where flat ground
  // gives [0,0,1].
  EXPECT_EQ(std::string(TerrainSurfaceNormal(&State(), Run("[1]")).GetText().CStr()), "[0,0,0]");
  Run("surfaceIsWater [1, \"a\"]");
  EXPECT_EQ(Error(), EvalType);
}

TEST_F(LineQueriesTest, SurfacesAboveSeaLevelFindDecksAndTheSea) {
  // A slab from 4 to 5 m with a roadway along its top, so there is a walkable surface with open
  // space below it.
  const Ref<LODShape> deck = Model(
      R"({"levels": [{"resolution": 1, "boxes": [{"min": [-5, 4, -5], "max": [5, 5, 5]}]},
                     {"resolution": "geometry", "boxes": [{"min": [-5, 4, -5], "max": [5, 5, 5], "selection": "component01"}]},
                     {"resolution": "roadway", "quads": [{"corners": [[-5, 5, -5], [-5, 5, 5], [5, 5, 5], [5, 5, -5]]}]}]})",
      "structures\\deck.p3d");
  // Its deck 5 m above the ground.
  PlaceObject("deck", OnGround(150, 300, 4.5f), deck.Get());
  struct Case {
    const char* script;
    const char* answer;
  };
  // The deck is at 10 + 5 = 15 above sea level. A point at 17 is 2 above the deck; a point at 12
  // is below the deck, so it is measured from the ground at 10 and again gives 2.
  const Case cases[] = {
      {"surfaceHeightASL [150, 300, 17]", "2"},
      {"surfaceHeightASL [150, 300, 12]", "2"},
      {"surfaceHeightASL [100, 100, 12]", "2"},
      {"surfaceTypeASL [10, 200, 0]", "\"sea\""},
      {"surfaceTypeASL [100, 100, 10]", "\"\""},
      {"roadWayNormalAsl [150, 300, 15]", "[0,0,1]"},
  };
  for (const Case& c : cases) {
    const std::string answer = Run(c.script).GetText().CStr();
    EXPECT_EQ(answer, c.answer) << c.script;
  }
  // Operands that are too short give 0 and an empty name when the handlers are called directly.
  EXPECT_EQ(SurfaceHeightASL(&State(), Run("[1]")).GetScalar(), 0.0f);
  EXPECT_EQ(std::string(SurfaceTypeASL(&State(), Run("[1]")).GetString().CStr()), "");
}

// A terrain layer's texture that names its surface.
class NamedSurface final : public Texture {
 public:
  explicit NamedSurface(const char* name) : Texture(name) { info_.name = name; }
  // The pointer leads into this object, so it is valid for as long as the texture itself.
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

TEST_F(LineQueriesTest, SurfaceTypeNamesTheTexturedGroundUnlessARoadwayLiesAbove) {
  // Land cell (2, 2), 100 to 150 m each way, gets a material whose first
  // layer is grass; its terrain cells of 12.5 m use that layer.
  const Ref<Texture> grass(new NamedSurface("grass"));
  Scenery& scenery = landscape_->GetScenery();
  TerrainTextureEntry field("field");
  field.material = new TexMaterial(MaterialRequest("field"), true);
  field.material->lastStage = 14;
  field.material->stages[3].texture = grass;
  scenery._textures.push_back(field);
  // Points land cell (2, 2) at the entry just added, which is the last one, so the push has to
  // come first.
  scenery._texIndex.Set(2, 2, static_cast<uint16_t>(scenery._textures.size() - 1));
  // The land cell's 100 to 150 m divided by 12.5 gives terrain cells 8 to 11 each way; 0 selects
  // the material's first layer for them.
  for (int x = 8; x < 12; ++x) {
    for (int z = 8; z < 12; ++z) landscape_->_cellLayer(x, z) = 0;
  }
  // A deck whose roadway, 5 m above the grass, has no surface of its own.
  const Ref<LODShape> deck = Model(
      R"({"levels": [{"resolution": 1, "boxes": [{"min": [-5, 4, -5], "max": [5, 5, 5]}]},
                     {"resolution": "geometry", "boxes": [{"min": [-5, 4, -5], "max": [5, 5, 5], "selection": "component01"}]},
                     {"resolution": "roadway", "quads": [{"corners": [[-5, 5, -5], [-5, 5, 5], [5, 5, 5], [5, 5, -5]]}]}]})",
      "structures\\deck.p3d");
  // The deck reaches 5 m each way from 140, so x = 130 is beside it and x = 140 is on it. Both
  // points lie in the grass cell, so an empty name at 140 can only come from the roadway above.
  PlaceObject("deck", OnGround(140, 140, 4.5f), deck.Get());
  struct Case {
    const char* script;
    const char* answer;
  };
  // The point at x = 160 is outside the textured cell, which ends at 150, and has no surface name.
  const Case cases[] = {
      {"surfaceType [110, 110]", "\"grass\""},
      {"surfaceType [110, 110, 3]", "\"grass\""},
      {"surfaceType [160, 110]", "\"\""},
      // Beside the deck the grass, on it the roadway's (no) surface.
      {"surfaceType [130, 140]", "\"grass\""},
      {"surfaceType [140, 140]", "\"\""},
      // From a point on the ground the grass is met at once.
      {"surfaceTypeASL [110, 110, 10]", "\"grass\""},
  };
  for (const Case& c : cases) {
    const std::string answer = Run(c.script).GetText().CStr();
    EXPECT_EQ(answer, c.answer) << c.script;
  }
  Run("surfaceType [110]");
  EXPECT_EQ(Error(), EvalDim);
  // The handler itself returns an empty name for the short array, besides the size error the
  // script reports.
  EXPECT_EQ(std::string(TerrainSurfaceType(&State(), Run("[110]")).GetString().CStr()), "");
}

}  // namespace
}  // namespace vorn::test
