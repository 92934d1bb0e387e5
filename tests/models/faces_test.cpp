/*
 * Checks what a level does with its faces: cutting them into sections, merging and sorting those,
 * and deriving wrap flags, colours, texel densities, vertex neighbours and exported polygons. The
 * tests mostly fill a Shape through a LevelBuilder, which appends vertices and faces to the
 * level's polygon store, and then call one level method and read the result back from the level.
 * Faces lie end to end as variable-length records, so section bounds and face offsets are byte
 * offsets, not face numbers. A triangle takes 8 bytes, which is the unit behind many expected
 * values. Tests that expect or rule out a report record the log and silence its output.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "models/shape.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;
using models_test::Surface;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The first vertex of every face of the store, in store order.
std::vector<int> FirstVertices(const FaceData& faces) {
  // The records have no fixed length, so the walk asks NextFace for each following offset and
  // stops at the store's byte length. An empty store gives an empty list.
  std::vector<int> firsts;
  for (int32_t offset = 0; offset < faces.ByteLength(); offset = faces.NextFace(offset)) {
    firsts.push_back(faces.VertexAt(offset, 0));
  }
  return firsts;
}

// The twelve vertices are enough for four triangles that share none, starting at 0, 3, 6 and 9.
// The level is declared before the builder because the builder is constructed on it.
class SectionsTest : public ::testing::Test {
 protected:
  SectionsTest() : builder(level) {
    for (int i = 0; i < 12; ++i) builder.Vertex({static_cast<float>(i), 0.0f, 0.0f});
  }
  void Triangle(uint16_t first) { builder.Face({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}); }

  Shape level;
  LevelBuilder builder;
  const Ref<Texture> wood = LoadTexture("sections\\wood.paa");
  const Ref<Texture> stone = LoadTexture("sections\\stone.paa");
};

// A section covers the faces added since the last close, so a close with nothing new adds no
// section, whatever surface it names.
TEST_F(SectionsTest, ClosingJoinsFacesOfOneSurfaceAndIgnoresAnEmptyClose) {
  PolygonStore& store = level.polygons;
  store.CloseSection(Surface(wood.Get()));
  EXPECT_TRUE(level.Sections().Empty());

  Triangle(0);
  store.CloseSection(Surface(wood.Get()));
  // Nothing was added since the wood close, so stone leaves no trace. The next wood triangle can
  // therefore still join the first wood section.
  store.CloseSection(Surface(stone.Get()));
  ASSERT_EQ(level.Sections().Size(), 1);

  Triangle(3);
  store.CloseSection(Surface(wood.Get()));
  ASSERT_EQ(level.Sections().Size(), 1);
  // Two triangles of 8 bytes each, closed with the same surface, make one section from 0 to 16.
  EXPECT_EQ(level.Sections()[0].begin, 0);
  EXPECT_EQ(level.Sections()[0].end, 16);

  Triangle(6);
  store.CloseSection(Surface(wood.Get(), nullptr, 0x10));
  Triangle(9);
  // The surface equals the one just closed, and without the last argument the two would join.
  // Passing true keeps the section apart, giving 16 to 24 and 24 to 32.
  store.CloseSection(Surface(wood.Get(), nullptr, 0x10), true);
  ASSERT_EQ(level.Sections().Size(), 3);
  EXPECT_EQ(level.Sections()[1].begin, 16);
  EXPECT_EQ(level.Sections()[2].begin, 24);
  EXPECT_EQ(level.Sections()[2].end, 32);
}

// Four one-triangle sections, wood, wood, wood and stone, are kept apart by the forced close.
// Merging from index 1 joins the second and third into 8 to 24. The first stays 0 to 8 although
// its surface is the same, because it lies before the start index.
TEST_F(SectionsTest, MergingFromAnIndexNeverReachesBackBeforeIt) {
  PolygonStore& store = level.polygons;
  for (int i = 0; i < 4; ++i) {
    Triangle(static_cast<uint16_t>(3 * i));
    store.CloseSection(Surface(i == 3 ? stone.Get() : wood.Get()), true);
  }
  store.MergeSectionsFrom(1);
  const PolygonStore::Sections& sections = level.Sections();
  ASSERT_EQ(sections.Size(), 3);
  EXPECT_EQ(sections[0].end, 8);
  EXPECT_EQ(sections[1].begin, 8);
  EXPECT_EQ(sections[1].end, 24);
  EXPECT_EQ(sections[2].texture, stone);
  EXPECT_EQ(sections[2].begin, 24);
}

TEST_F(SectionsTest, TheDrawOrderPutsInputOrderedSectionsLastAndGroupsTheRest) {
  struct Entry {
    uint32_t special;
    int expectedPosition;
  };
  // Sections in store order with the place the draw order gives them.
  const Entry entries[] = {
      {0x20000, 4},   // kept in input order, after all others
      {0x10, 3},      // group 4
      {0x100000, 0},  // group 0
      {0x20010, 5},   // kept in input order, second
      {0x80, 1},      // group 2
      {0x40000, 2},   // group 3 (group 1 is none of the bits)
  };
  PolygonStore& store = level.polygons;
  for (int i = 0; i < 6; ++i) {
    // Face i starts at vertex i, so after sorting the first vertex of a record tells which entry
    // it came from. The faces share vertices, which does not matter here.
    builder.Face({static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    store.CloseSection(Surface(wood.Get(), nullptr, entries[i].special), true);
  }
  level.SortSections(SectionOrderDraw);

  const PolygonStore::Sections& sections = level.Sections();
  ASSERT_EQ(sections.Size(), 6);
  // Inverts the table: expectedFirsts[position] is the entry that belongs there. With the
  // positions 4, 3, 0, 5, 1, 2 it becomes 2, 4, 5, 1, 0, 3.
  std::vector<int> expectedFirsts(6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(sections[entries[i].expectedPosition].special, entries[i].special) << i;
    expectedFirsts[entries[i].expectedPosition] = i;
  }
  // The face records themselves must move with their sections, since a section only names a byte
  // range.
  EXPECT_EQ(FirstVertices(*level.Faces()), expectedFirsts);
  EXPECT_EQ(level.FaceCount(), 6);
  // The cached face offsets follow the faces.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(level.Faces()->VertexAt(level.FaceOffsets()[i], 0), expectedFirsts[i]);
  }
  // After the move the sections must again cover the store from its first byte to its last.
  EXPECT_EQ(sections[0].begin, 0);
  EXPECT_EQ(sections[5].end, level.Faces()->ByteLength());
}

// Wood and stone alternate, so no two neighbours could merge before the sort. Sorting brings equal
// surfaces together, and the four sections of 8 bytes become two of 16.
TEST_F(SectionsTest, SortingJoinsSectionsThatEndUpNeighbours) {
  const uint16_t firsts[] = {0, 3, 6, 9};
  Texture* const textures[] = {wood.Get(), stone.Get(), wood.Get(), stone.Get()};
  for (int i = 0; i < 4; ++i) {
    Triangle(firsts[i]);
    level.polygons.CloseSection(Surface(textures[i]), true);
  }
  level.SortSections(SectionOrderFlags);
  const PolygonStore::Sections& sections = level.Sections();
  ASSERT_EQ(sections.Size(), 2);
  EXPECT_EQ(sections[0].end - sections[0].begin, 16);
  EXPECT_EQ(sections[1].end, 32);
  const std::vector<int> order = FirstVertices(*level.Faces());
  EXPECT_EQ(order.size(), 4u);
  // Which texture sorts first is left open, so the check follows whichever came second. Wood's
  // triangles start at 0 and 6 and stone's at 3 and 9, so the remainder by 6 is 0 for wood and 3
  // for stone.
  EXPECT_EQ(level.Faces()->VertexAt(sections[1].begin, 0) % 6, sections[1].texture == wood ? 0 : 3);
}

// The two materials have different names but compare equal at first, so CompareMaterials itself
// does not look at the name or the object.
TEST(SectionOrderTest, MaterialsCompareByShadersThenStageTexturesThenIdentity) {
  const Ref<TexMaterial> a = new TexMaterial(MaterialRequest(RString("a")), true);
  const Ref<TexMaterial> b = new TexMaterial(MaterialRequest(RString("b")), true);
  EXPECT_EQ(CompareMaterials(a.Get(), b.Get()), 0);
  EXPECT_TRUE(a->IsLoaded());
  b->pixelShaderID = PixelShaderID::NormalMapDiffuse;
  EXPECT_LT(CompareMaterials(a.Get(), b.Get()), 0);
  // The pixel shaders still put a before b, yet the result turns positive: the vertex shader is
  // compared first and outweighs them.
  a->vertexShaderID = VertexShaderID::Sprite;
  EXPECT_GT(CompareMaterials(a.Get(), b.Get()), 0);
  a->vertexShaderID = VertexShaderID::Basic;
  a->pixelShaderID = PixelShaderID::NormalMapDiffuse;
  // The pixel shaders agree again, so the difference now lies in a stage texture, and in a high
  // stage, to show that the comparison reaches that far. Only a nonzero result that changes sign
  // with swapped arguments is required, not which material comes first.
  a->stages[14].texture = LoadTexture("order\\last_stage.paa");
  EXPECT_NE(CompareMaterials(a.Get(), b.Get()), 0);
  EXPECT_EQ(CompareMaterials(a.Get(), b.Get()), -CompareMaterials(b.Get(), a.Get()));

  // Sections of materials equal by their shaders still differ by identity,
  // and the builder order tells equal sections apart by position.
  b->stages[14].texture = a->stages[14].texture;
  ShapeSection sections[2];
  sections[0].material = a;
  sections[1].material = b;
  EXPECT_NE(SectionOrderDraw(sections[0], sections[1]), 0);
  ShapeSection twins[2];
  EXPECT_EQ(SectionOrderDraw(twins[0], twins[1]), 0);
  EXPECT_EQ(SectionOrderFlags(twins[0], twins[1]), 0);
  EXPECT_LT(SectionOrderBuild(twins[0], twins[1]), 0);
  // The flagged section now sorts after its twin although it stands earlier in the array, so the
  // flag outweighs position in the builder order.
  twins[0].special = 0x20000;
  EXPECT_GT(SectionOrderBuild(twins[0], twins[1]), 0);
  EXPECT_GT(SectionOrderFlags(twins[0], twins[1]), 0);
}

// One scratch block serves one temporary store at a time. The store that finds it free uses it, a
// second one gets memory of its own, and the block becomes free again when its user outgrows it or
// is destroyed.
TEST(PolygonStoreTest, TemporaryStoresShareTheScratchBlocksOneAtATime) {
  ScratchBlock& faceBlock = FaceScratchBlock();
  ASSERT_FALSE(faceBlock.InUse());
  {
    PolygonStore first(100, false);
    EXPECT_TRUE(faceBlock.InUse());
    EXPECT_EQ(static_cast<const void*>(first.Faces()->bytes.Data()), faceBlock.Memory());
    // The block is taken by the first store, so this one has to hold its bytes elsewhere. Sharing
    // them would let the two stores overwrite each other's faces.
    PolygonStore second(100, false);
    EXPECT_NE(static_cast<const void*>(second.Faces()->bytes.Data()), faceBlock.Memory());
    const uint16_t triangle[] = {0, 1, 2};
    second.Faces()->AddFace(triangle, 3);
    first.Faces()->AddFace(triangle, 3);

    // A copy of a temporary store is a permanent one with bytes of its own.
    const PolygonStore copy(first);
    EXPECT_NE(copy.Faces(), first.Faces());
    EXPECT_NE(static_cast<const void*>(copy.Faces()->bytes.Data()), faceBlock.Memory());
    EXPECT_EQ(copy.Faces()->faceCount, 1);
    EXPECT_EQ(copy.Faces()->VertexAt(0, 2), 2);

    // Growing past the block moves the faces to the heap and frees the block.
    for (int i = 0; i < 9000; ++i) first.Faces()->AddFace(triangle, 3);
    EXPECT_FALSE(faceBlock.InUse());
    EXPECT_EQ(first.Faces()->faceCount, 9001);
  }
  EXPECT_FALSE(faceBlock.InUse());
  EXPECT_FALSE(SectionScratchBlock().InUse());
  // A store made with true is permanent and leaves the block alone even when it is free.
  const PolygonStore permanent(10, true);
  EXPECT_FALSE(faceBlock.InUse());
}

class TextureWrapTest : public ::testing::Test {
 protected:
  // Only wood and stone are entered in the level's texture list. UpdateTextureWrap treats a face
  // whose texture is missing from it differently, and one test relies on that.
  TextureWrapTest() : builder(level, {-1.0f, -1.0f}, {2.0f, 2.0f}) {
    level.textures.Add(wood);
    level.textures.Add(stone);
  }
  // A triangle whose U runs from 0 to maxU and V from 0 to maxV.
  void Face(float maxU, float maxV, const PolyProperties& properties) {
    // Each call appends three new vertices, so no two faces share coordinates. Only b carries U
    // and only c carries V, which lets a test push one axis out of range without touching the
    // other.
    const auto a = static_cast<uint16_t>(builder.Vertex({0, 0, 0}, 0.0f, 0.0f));
    const auto b = static_cast<uint16_t>(builder.Vertex({1, 0, 0}, maxU, 0.0f));
    const auto c = static_cast<uint16_t>(builder.Vertex({0, 0, 1}, 0.0f, maxV));
    builder.Face({a, b, c}, properties);
  }

  Shape level;
  LevelBuilder builder;
  const Ref<Texture> wood = LoadTexture("wrap\\wood.paa");
  const Ref<Texture> stone = LoadTexture("wrap\\stone.paa");
};

// The bit 0x4000 clamps U, 0x8000 clamps V, and 0x2000 stands for wrapping. The marks belong to a
// texture, not to a face: one face that leaves the range on an axis takes that clamp from the
// texture's other undecided faces too.
TEST_F(TextureWrapTest, EachTextureClampsTheAxesThatStayWithinTheMargin) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  const Ref<Texture> stranger = LoadTexture("wrap\\not_in_level.paa");
  Face(1.005f, 0.5f, Surface(wood.Get()));            // within 1 + 1/128
  Face(1.01f, 1.0f, Surface(stone.Get()));            // U wraps
  Face(0.5f, 0.5f, Surface(stone.Get()));             // shares stone's marks
  Face(0.5f, 0.5f, Surface(nullptr));                 // untextured
  Face(1.5f, 1.5f, Surface(wood.Get(), nullptr, 0x4000));  // flags already chosen
  Face(0.5f, 0.5f, Surface(stranger.Get(), nullptr, 0x1));
  Face(-0.5f, 0.0f, Surface(nullptr));
  level.UpdateTextureWrap();

  // The margin ends at 1.0078, so wood's 1.005 still clamps both axes, while stone's 1.01 loses U
  // and leaves 0x8000 on both stone faces. Untextured faces get 0x2000. The wood face with 0x4000
  // already set keeps it, and its reach to 1.5 does not count against the first wood face. The
  // texture outside the list leaves its face's 0x1 as it was.
  const uint32_t expected[] = {0xC000, 0x8000, 0x8000, 0x2000, 0x4000, 0x1, 0x2000};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(level.faceProperties[i].special, expected[i]) << i;
  EXPECT_TRUE(log.Contains(Slot::LstF, "Texture?"));
}

TEST_F(TextureWrapTest, ATextureWrappingOnBothAxesGivesTheWrapFlag) {
  // U passes the upper end and V falls below zero, so no clamp bit is left and the wrap flag takes
  // their place.
  Face(1.5f, -0.25f, Surface(wood.Get()));
  level.UpdateTextureWrap();
  EXPECT_EQ(level.faceProperties[0].special, 0x2000u);
}

// The wrap bits of all sections with one texture are intersected. For wood, 0xC000 and 0x4000
// share 0x4000, and the unrelated bit 0x10 survives. For stone, 0x8000 and 0x4000 share nothing,
// so both sections fall back to 0x2000. The section without a texture is left as it is.
TEST(UnifyTextureWrapTest, SectionsOfOneTextureKeepOnlyTheWrapBitsTheyShare) {
  Shape level;
  const Ref<Texture> wood = LoadTexture("unify\\wood.paa");
  const Ref<Texture> stone = LoadTexture("unify\\stone.paa");
  const struct {
    Texture* texture;
    uint32_t special;
    uint32_t expected;
  } cases[] = {
      {wood.Get(), 0xC000 | 0x10, 0x4000 | 0x10},
      {wood.Get(), 0x4000, 0x4000},
      {stone.Get(), 0x8000, 0x2000},
      {stone.Get(), 0x4000, 0x2000},
      {nullptr, 0x8000, 0x8000},
  };
  for (const auto& c : cases) {
    ShapeSection section;
    section.texture = c.texture;
    section.special = c.special;
    level.AddSection(section);
  }
  level.UnifyTextureWrap();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(level.Sections()[i].special, cases[i].expected) << i;
}

// A texture of a chosen average colour and transparency.
class TintedTexture final : public Texture {
 public:
  // The virtual getters return the values given here, so a test sets exactly the colour,
  // transparency and source flag that the level code sees, without needing a texture file.
  TintedTexture(Color color, bool transparent, bool sourceFlag = false)
      : Texture(RString("tinted")), color_(color), transparent_(transparent), sourceFlag_(sourceFlag) {}
  Color AverageColor() const override { return color_; }
  bool IsTransparent() const override { return transparent_; }
  bool SourceFlag() const override { return sourceFlag_; }

 private:
  Color color_;
  bool transparent_;
  bool sourceFlag_;
};

TEST(LevelColorsTest, ALevelWithoutFacesIsOpaqueBlack) {
  Shape level;
  // Both colours start with a value that is not the expected one, so the test fails if a level
  // without faces leaves them untouched.
  level.color = level.colorTop = 0x12345678u;
  level.ComputeColors();
  EXPECT_EQ(level.color, 0xff000000u);
  EXPECT_EQ(level.colorTop, 0xff000000u);
}

TEST(LevelColorsTest, ColoursWeighFacesByAreaAndTheTopColourOnlyFacesLookingUp) {
  Shape level;
  LevelBuilder builder(level);
  // A unit square facing up and a 2 x 2 wall: the wall has four times the
  // area and no upward area.
  builder.Vertex({0, 0, 0});
  builder.Vertex({0, 0, 1});
  builder.Vertex({1, 0, 1});
  builder.Vertex({1, 0, 0});
  builder.Vertex({0, 0, 5});
  builder.Vertex({0, 2, 5});
  builder.Vertex({2, 2, 5});
  builder.Vertex({2, 0, 5});
  const Ref<Texture> red = new TintedTexture(Color(1.0f, 0.0f, 0.0f, 1.0f), false);
  const Ref<Texture> blue = new TintedTexture(Color(0.0f, 0.0f, 1.0f, 1.0f), false);
  // The corner order makes the square face up; its single unit of area is all that the top colour
  // may count.
  builder.Face({0, 1, 2, 3});
  builder.Close(Surface(red.Get()));
  builder.Face({4, 5, 6, 7});
  builder.Close(Surface(blue.Get()));
  level.ComputeColors();
  // Red 1/5 of the area, blue 4/5.
  EXPECT_EQ(level.color, 0xff3300ccu);
  // The wall adds nothing to the top colour, so the red square alone decides it and comes out at
  // full strength.
  EXPECT_EQ(level.colorTop, 0xffff0000u);
}

// Each case has a single face, so its area cancels out of the average. White times m = 0.5 gives
// 0x80 per channel, with the alpha of 0.5 kept as another 0x80. In the opaque case 0.2, 0.4 and
// 0.6 become 0x33, 0x66 and 0x99, and the alpha of 0.5 neither darkens them nor lowers the
// resulting alpha from 0xff.
TEST(LevelColorsTest, TransparencyWeighsColourWhileOpaqueAlphaOnlyScalesArea) {
  const Ref<TexMaterial> dim = new TexMaterial(MaterialRequest(RString("dim")), true);
  dim->ambient = Color(0.4f, 0.4f, 0.4f, 1.0f);
  dim->diffuse = Color(0.8f, 0.8f, 0.8f, 1.0f);
  const struct {
    Ref<Texture> texture;
    TexMaterial* material;
    uint32_t color;
  } cases[] = {
      // m = 0.75 x 0.4 + 0.25 x 0.8 = 0.5; alpha is the texture's.
      {new TintedTexture(Color(1.0f, 1.0f, 1.0f, 0.5f), true), dim.Get(), 0x80808080u},
      // An opaque texture's alpha scales the area alone.
      {new TintedTexture(Color(0.2f, 0.4f, 0.6f, 0.5f), false), nullptr, 0xff336699u},
  };
  for (const auto& c : cases) {
    Shape level;
    LevelBuilder builder(level);
    // The face looks up, so the top colour counts the same face and has to match the overall one.
    builder.UpwardTriangle();
    builder.Close(Surface(c.texture.Get(), c.material));
    level.ComputeColors();
    EXPECT_EQ(level.color, c.color);
    EXPECT_EQ(level.colorTop, c.color);
  }
}

// A stage takes a base density from its coordinate source and divides it by the square of its
// transform's scale. Tex uses areaOverTex[0], so 6 at scale 2 gives 1.5. Tex1 uses areaOverTex[1],
// so 10 at scale -2 gives 2.5, the sign dropping out. WorldPos starts from 1 and gives 0.25. A
// source of None yields FLT_MAX, and Norm, which is reported as not implemented, yields 0.
TEST(TexelDensityTest, EachStageUsesTheDensityOfItsCoordinateSource) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Shape level;
  const Ref<Texture> base = new TintedTexture(Color(), false);
  const Ref<Texture> flagged = new TintedTexture(Color(), false, true);
  struct Stage {
    UVSource source;
    float scale;  // of the 2x2 and 3x3 transforms
    Ref<Texture> texture;
    float expected;
    uint8_t flag;
  };
  const Stage stages[] = {
      {UVSource::None, 1.0f, new TintedTexture(Color(), false), FLT_MAX, 0},
      {UVSource::Tex, 2.0f, new TintedTexture(Color(), false), 6.0f / 4.0f, 1},
      {UVSource::Tex1, -2.0f, new TintedTexture(Color(), false), 10.0f / 4.0f, 1},
      {UVSource::WorldPos, 2.0f, new TintedTexture(Color(), false), 0.25f, 1},
      {UVSource::TexShoreAnim, 1.0f, flagged, 6.0f, 0},
      {UVSource::Norm, 1.0f, new TintedTexture(Color(), false), 0.0f, 1},
  };
  const Ref<TexMaterial> material = new TexMaterial(MaterialRequest(RString("stages")), true);
  for (int i = 0; i < 6; ++i) {
    material->stages[i].texture = stages[i].texture;
    // Each stage gets a generator of its own, so the source and scale of one row cannot affect
    // another.
    material->stages[i].texGen = i;
    material->texGens[i].uvSource = stages[i].source;
    material->texGens[i].uvTransform.orientation.SetScale(stages[i].scale, stages[i].scale,
                                                          stages[i].scale);
  }
  ShapeSection section;
  section.texture = base;
  section.material = material;
  section.areaOverTex[0] = 6.0f;
  section.areaOverTex[1] = 10.0f;
  level.AddSection(section);
  // A second section of the same texture with a larger density wins.
  section.material = nullptr;
  section.areaOverTex[0] = 9.0f;
  level.AddSection(section);

  level.UpdateTexelDensities();
  const TexelDensities& densities = level.texelDensities;
  EXPECT_TRUE(densities.computed);
  EXPECT_EQ(densities.sectionTextureEntries, 1);
  // One entry for the section texture comes first, then the six stages in order, which is why the
  // loop below reads at i + 1.
  ASSERT_EQ(densities.entries.Size(), 7);
  EXPECT_EQ(densities.entries[0].texture, base);
  EXPECT_FLOAT_EQ(densities.entries[0].density, 9.0f);
  EXPECT_EQ(densities.entries[0].flag, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(densities.entries[i + 1].texture, stages[i].texture) << i;
    EXPECT_FLOAT_EQ(densities.entries[i + 1].density, stages[i].expected) << i;
    EXPECT_EQ(densities.entries[i + 1].flag, stages[i].flag) << i;
  }
  EXPECT_TRUE(log.Contains(Slot::LstF, "UVSource not implemented"));
  EXPECT_TRUE(material->IsLoaded());
}

TEST(ExportPolygonsTest, FacesComeOutWithTheirVerticesAndAFaceBeyond32IsCut) {
  Shape level;
  LevelBuilder builder(level);
  for (int i = 0; i < 40; ++i) builder.Vertex({static_cast<float>(i), 1.0f, 2.0f}, 0.25f, 0.75f, 0x100u + i);
  level.vertexToPoint.Resize(40);
  // The map runs backwards, so a vertex number and its point number differ for all 40 vertices and
  // cannot be mixed up unnoticed: vertex 6 belongs to point 33.
  for (int i = 0; i < 40; ++i) level.vertexToPoint[i] = static_cast<uint16_t>(39 - i);
  const Ref<Texture> wood = LoadTexture("export\\wood.paa");
  builder.Face({5, 6, 7}, Surface(wood.Get(), nullptr, 0x4000));
  std::vector<uint16_t> wide(33);
  for (int i = 0; i < 33; ++i) wide[i] = static_cast<uint16_t>(i);
  // The face goes straight into the store and gets no entry in the level's face properties. Its
  // exported polygon therefore has no texture.
  level.Faces()->AddFace(wide.data(), 33);

  AutoArray<ExportedPolygon> polygons;
  level.ExportPolygons(polygons, false);
  ASSERT_EQ(polygons.Size(), 2);
  const ExportedPolygon& first = polygons[0];
  EXPECT_EQ(first.vertexCount, 3);
  EXPECT_EQ(first.properties.texture, wood);
  EXPECT_EQ(first.properties.special, 0x4000u);
  EXPECT_EQ(first.vertices[1].position, Vector3(6.0f, 1.0f, 2.0f));
  EXPECT_EQ(first.vertices[1].normal, Vector3(0.0f, 1.0f, 0.0f));
  // The coordinates are compared with a tolerance because they need not come back exactly. The
  // level has no second set, so uv1 is zero.
  EXPECT_NEAR(first.vertices[1].uv0.u, 0.25f, 1e-4f);
  EXPECT_EQ(first.vertices[1].uv1, (UVPair{0.0f, 0.0f}));
  EXPECT_EQ(first.vertices[1].clipFlags, 0x106u);
  EXPECT_EQ(first.vertices[1].point, 33);
  EXPECT_EQ(first.vertices[1].vertex, 6);

  const ExportedPolygon& second = polygons[1];
  // A polygon has room for 32 vertices. The face with 33 keeps its first 32, numbers 0 to 31, and
  // the level is marked as having load warnings.
  EXPECT_EQ(second.vertexCount, 32);
  EXPECT_EQ(second.vertices[31].vertex, 31);
  EXPECT_EQ(second.properties.texture.Get(), nullptr);
  EXPECT_TRUE(level.hasLoadWarnings);
}

class NeighboursTest : public ::testing::Test {
 protected:
  NeighboursTest() : builder(level) {}
  Shape level;
  LevelBuilder builder;
  AutoArray<VertexBoneList> bones;
  AutoArray<VertexNeighbours> neighbours;
};

// Bit 0 of the vertex number gives x and bit 1 gives z, so the numbers run row by row. The way
// round the square is therefore 0, 1, 3, 2, and vertex 1, for example, has 3 as its next and 0 as
// its previous neighbour.
TEST_F(NeighboursTest, EveryVertexOfAProperQuadGetsBothNeighboursWithTheirBones) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  for (int i = 0; i < 4; ++i) builder.Vertex({static_cast<float>(i & 1), 0.0f, static_cast<float>(i >> 1)});
  builder.Face({0, 1, 3, 2});
  builder.Close(Surface(nullptr));
  bones.Resize(4);
  // Each vertex has one bone, numbered 10 more than itself, so the bone found in a neighbour entry
  // shows which vertex it was copied from.
  for (int i = 0; i < 4; ++i) bones[i].Add(static_cast<uint8_t>(10 + i), 255);

  level.BuildVertexNeighbours(bones, neighbours, "box.p3d", "1");
  ASSERT_EQ(neighbours.Size(), 4);
  const int next[] = {1, 3, 0, 2};
  const int previous[] = {2, 0, 3, 1};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(neighbours[v].next, next[v]) << v;
    EXPECT_EQ(neighbours[v].previous, previous[v]) << v;
    EXPECT_EQ(neighbours[v].nextBones.bones[0], 10 + next[v]) << v;
    EXPECT_EQ(neighbours[v].previousBones.bones[0], 10 + previous[v]) << v;
  }
  EXPECT_FALSE(log.Contains(Slot::LstF, "Degenerated"));
}

TEST_F(NeighboursTest, TwoVerticesAtOnePlaceLeaveDegenerateEntriesAtVertexZero) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  builder.Vertex({0, 0, 0});
  builder.Vertex({0, 0, 0});
  builder.Vertex({1, 0, 1});
  builder.Vertex({1, 0, 0});
  // Vertices 0 and 1 coincide, so the step between them has no direction and the entry of vertex 0
  // keeps index 0 as its next. Vertex 2 has neighbours at other places and still gets 3 and 1. No
  // bone lists were given, which the call accepts.
  builder.Face({0, 1, 2, 3});
  builder.Close(Surface(nullptr));
  level.BuildVertexNeighbours(bones, neighbours, "box.p3d", "geometry");
  EXPECT_EQ(neighbours[0].next, 0);
  EXPECT_EQ(neighbours[1].previous, 0);
  EXPECT_EQ(neighbours[2].next, 3);
  EXPECT_EQ(neighbours[2].previous, 1);
  // Two vertices are affected, yet the model and level are named in a single warning.
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Warning: Degenerated faces found in model box.p3d:geometry "});

  // A level flagged as left out of areas considers no face at all.
  log.Clear();
  level.special = 0x10000000;
  level.BuildVertexNeighbours(bones, neighbours, "box.p3d", "geometry");
  // The same output array is used again, and vertex 2 had 3 here before. The zero shows that the
  // entries are reset on each call instead of keeping old results.
  EXPECT_EQ(neighbours[2].next, 0);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Degenerated"));
}

// A vertex holds at most four bones. Add returns the slot it filled, accepts a bone that is
// already listed and a weight of 0, and returns -1 without storing anything once the list is full.
TEST(CollectBonesTest, BonesNewToTheItemAndTheirGroupsAreCollectedOnce) {
  VertexBoneList vertex;
  EXPECT_EQ(vertex.Add(3, 200), 0);
  EXPECT_EQ(vertex.Add(255, 55), 1);
  EXPECT_EQ(vertex.Add(7, 0), 2);
  EXPECT_EQ(vertex.Add(3, 0), 3);
  EXPECT_EQ(vertex.Add(9, 0), -1);
  EXPECT_EQ(vertex.count, 4);

  BoneSet item;
  item.AddOnce(7);
  BoneSet newBones;
  BoneSet allBones;
  AutoArray<AutoArray<int32_t>> groups;
  groups.Resize(2);
  groups[0].Add(3);
  groups[0].Add(4);
  groups[1].Add(7);
  groups[1].Add(8);
  // Bone 3 is new to the item and brings 4 from its group. Bone 7 is already in the item, so it is
  // not new, but its group still brings 8. The second 3 adds nothing, and 255 appears in neither
  // result.
  CollectBones(vertex, item, newBones, allBones, groups);

  const std::vector<int32_t> gotNew(newBones.bones.begin(), newBones.bones.end());
  const std::vector<int32_t> gotAll(allBones.bones.begin(), allBones.bones.end());
  EXPECT_EQ(gotNew, (std::vector<int32_t>{3, 4, 8}));
  EXPECT_EQ(gotAll, (std::vector<int32_t>{3, 4, 7, 8}));
}

}  // namespace

namespace {

// A level whose second face indexes a vertex it does not have and whose
// third face record is cut short.
class BrokenFacesTest : public ::testing::Test {
 protected:
  // The first two faces are whole records of 8 bytes, though vertex 900 of the second does not
  // exist. The third record starts at byte 16 and gets 4 bytes: a count that claims five vertices,
  // which would need 12 bytes in all, and room for only one. Its properties and the raised face
  // count make the level treat it as a real face.
  BrokenFacesTest() : builder(level) {
    builder.Vertex({0, 0, 0});
    builder.Vertex({0, 0, 1});
    builder.Vertex({1, 0, 0});
    level.textures.Add(wood);
    builder.Face({0, 1, 2}, Surface(wood.Get()));
    builder.Face({0, 1, 900}, Surface(wood.Get()));
    FaceData& faces = *level.Faces();
    const int32_t at = faces.ByteLength();
    faces.bytes.Resize(at + 4);
    const int16_t claimed = 5;
    std::memcpy(faces.bytes.Data() + at, &claimed, sizeof claimed);
    ++faces.faceCount;
    level.faceProperties.Add(Surface(wood.Get()));
    builder.Close(Surface(wood.Get()));
  }

  Shape level;
  LevelBuilder builder;
  const Ref<Texture> wood = LoadTexture("broken\\wood.paa");
};

// Reading a face takes two separate checks: the record must fit in the store and its vertices must
// lie in the vertex table. Only the first face passes both, so it alone supplies the wrap flags,
// colour and area, the last being 0.5 for a right triangle with sides of 1.
TEST_F(BrokenFacesTest, FacesOutsideTheTableOrTheStoreArePassedOver) {
  level.UpdateTextureWrap();
  EXPECT_EQ(level.faceProperties[0].special, 0xC000u);
  EXPECT_EQ(level.faceProperties[1].special, 0u);
  EXPECT_EQ(level.faceProperties[2].special, 0u);

  level.ComputeColors();
  EXPECT_EQ(level.color, 0xffffffffu);
  level.ComputeFaceArea();
  EXPECT_FLOAT_EQ(level.faceArea, 0.5f);
  level.RecalculateFacePlanes(true);
  // The planes are sized by the face count, so plane i keeps belonging to face i. A face that is
  // passed over keeps a default plane.
  ASSERT_EQ(level.facePlanes.Size(), 3);
  EXPECT_EQ(level.facePlanes[1], FacePlane{});

  AutoArray<ExportedPolygon> polygons;
  level.ExportPolygons(polygons, true);
  // The export is less strict: the second face is a whole record and comes out, with a zero
  // position for the missing vertex 900. Only the record that is cut short is dropped.
  ASSERT_EQ(polygons.Size(), 2);
  EXPECT_EQ(polygons[1].vertices[2].vertex, 900);
  EXPECT_EQ(polygons[1].vertices[2].position, Vector3());

  AutoArray<VertexBoneList> bones;
  AutoArray<VertexNeighbours> neighbours;
  level.BuildVertexNeighbours(bones, neighbours, "broken.p3d", "1");
  EXPECT_EQ(neighbours.Size(), 3);
  // The offsets list only records that fit in the store, so it can be shorter than the face count.
  EXPECT_EQ(level.FaceOffsets().Size(), 2);
}

}  // namespace
