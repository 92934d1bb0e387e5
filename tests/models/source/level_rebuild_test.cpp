/*
 * Checks the steps that rework a level once it has been read: folding duplicate faces, choosing a
 * vertex declaration and sorting faces into sections while selections, offsets and vertex tables
 * keep pointing at the right entries. Most tests read a source level through the fixture, change
 * the flags or selections of the resulting Shape and then call one step. BuildSections comes
 * before BuildSelectionSections, which records for a selection the sections that already exist.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "models/model_engine_link.h"
#include "models/source/section_builder.h"
#include "tests/models/source/source_level_fixture.h"
#include "textures/tex_material.h"

namespace {

using namespace source_test;

struct WindingCase {
  std::vector<uint16_t> face;
  std::vector<uint16_t> reversed;
};

TEST(ReverseFaceWindingTest, TrianglesAndQuadsSwapPairsOtherFacesReverse) {
  const WindingCase cases[] = {
      {{1, 2, 3}, {2, 1, 3}},
      {{1, 2, 3, 4}, {2, 1, 4, 3}},
      {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {{1, 2}, {2, 1}},
  };
  // The case is taken by value because the winding is reversed in place.
  for (WindingCase c : cases) {
    ReverseFaceWinding(static_cast<int32_t>(c.face.size()), c.face.data());
    EXPECT_EQ(c.face, c.reversed);
  }
}

// This changes the bank's own material, not a copy, so a level read later finds the shader through
// the name alone and callers may ignore the result.
Ref<TexMaterial> MaterialWithVertexShader(const char* name, int32_t shader) {
  Ref<TexMaterial> material = GetMaterialBank().Request(name);
  material->Load();
  material->vertexShaderID = static_cast<VertexShaderID>(shader);
  return material;
}

// A unit quad facing up and, when asked, its back copy facing down with the
// same corners and coordinates in the other order.
SourceLevel QuadPair(const char* material, bool backCopy, Vector3 backNormal = {0.0f, -1.0f, 0.0f}) {
  SourceLevel level;
  level.points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  level.normals = {{0, 1, 0}, backNormal};
  SourceFace front;
  const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int32_t p = 0; p < 4; ++p) front.vertices.push_back({p, 0, us[p], vs[p]});
  front.texture = "data\\leaf_co.paa";
  front.material = material;
  level.faces.push_back(front);
  if (backCopy) {
    SourceFace back = front;
    for (int32_t k = 0; k < 4; ++k) {
      // Corner k of the back takes corner 3 - k of the front, so the points run 3 2 1 0. Only the
      // normal index differs then, which keeps the two faces from sharing vertices.
      back.vertices[static_cast<size_t>(k)] = front.vertices[static_cast<size_t>(3 - k)];
      back.vertices[static_cast<size_t>(k)].normal = 1;
    }
    level.faces.push_back(back);
  }
  return level;
}

TEST_F(SourceLevelTest, BackToBackFoliageQuadsFoldIntoOneDoubleSidedFace) {
  MaterialWithVertexShader("test\\tree.rvmat", 25);
  ASSERT_EQ(Read(QuadPair("test\\tree.rvmat", true)), 0.0f);
  ASSERT_EQ(level->FaceCount(), 2);
  // Reading leaves both faces in place; the folding happens only in this call. It also drops the
  // back's four vertices, leaving four of eight, and sets the bit 0x1000 on the face that stays.
  level->RemoveDuplicateFaces();
  ASSERT_EQ(level->FaceCount(), 1);
  EXPECT_EQ(level->VertexCount(), 4);
  EXPECT_NE(level->faceProperties[0].special & 0x1000u, 0u);
  // After the fold no point may still name a removed vertex, so each entry must be below 4 and
  // lead back to its point.
  for (int32_t p = 0; p < 4; ++p) {
    ASSERT_LT(level->pointToVertex[p], 4) << p;
    EXPECT_EQ(level->vertexToPoint[level->pointToVertex[p]], p);
  }

  // Smoothed back normals are still a reversed copy.
  ASSERT_EQ(Read(QuadPair("test\\tree.rvmat", true, Vector3(0.3f, -0.95f, 0.0f))), 0.0f);
  level->RemoveDuplicateFaces();
  EXPECT_EQ(level->FaceCount(), 1);
}

// The same quads stay apart with vertex shader 3 in place of 25. They also stay apart with shader
// 25 once the level has a selection, even one that holds both faces.
TEST_F(SourceLevelTest, DuplicatesStayOutsideFoliageAndInLevelsWithSelections) {
  MaterialWithVertexShader("test\\tree.rvmat", 25);
  MaterialWithVertexShader("test\\wall.rvmat", 3);
  ASSERT_EQ(Read(QuadPair("test\\wall.rvmat", true)), 0.0f);
  level->RemoveDuplicateFaces();
  EXPECT_EQ(level->FaceCount(), 2);

  SourceLevel selected = QuadPair("test\\tree.rvmat", true);
  selected.selections.push_back({"leaves", {1, 1, 1, 1}, {1, 1}});
  ASSERT_EQ(Read(selected), 0.0f);
  level->RemoveDuplicateFaces();
  EXPECT_EQ(level->FaceCount(), 2);
}

class DeclarationLink : public ModelEngineLink {
 public:
  // A name not in the table gets an entry of 0, so such a material needs nothing.
  uint32_t VertexDeclarationNeeds(TexMaterial& material) override { return needs[material.GetName().CStr()]; }
  std::map<std::string, uint32_t> needs;
};

// Needs of 0x27 lead to declaration 3, and the further bit in 0x827 leads on to 6. A section
// without a material gets 2, and so does the need 0x1000.
TEST(VertexDeclarationTest, TheFirstDeclarationHoldingEveryNeededBitIsChosen) {
  DeclarationLink link;
  link.needs = {{"test\\d27", 0x27}, {"test\\d827", 0x827}, {"test\\d1000", 0x1000}, {"test\\d8", 0x8}};
  ModelEngineLink* const previous = InstallModelEngineLink(&link);
  struct Case {
    const char* material;
    uint32_t declaration;
  };
  const Case cases[] = {{nullptr, 2}, {"test\\d27", 3}, {"test\\d827", 6}, {"test\\d1000", 2}, {"test\\d8", 4}};
  for (const Case& c : cases) {
    Shape level;
    ShapeSection section;
    if (c.material != nullptr) section.material = GetMaterialBank().Request(c.material);
    level.Sections().Add(section);
    // The flag is cleared first so that the check below shows the call itself setting it.
    level.vertexDeclarationChosen = false;
    level.ChooseVertexDeclaration();
    EXPECT_EQ(level.vertexDeclaration, c.declaration) << (c.material ? c.material : "none");
    EXPECT_TRUE(level.vertexDeclarationChosen);
  }
  // Without sections there is nothing to look at, and the stale 5 is replaced by 2.
  Shape empty;
  empty.vertexDeclaration = 5;
  empty.ChooseVertexDeclaration();
  EXPECT_EQ(empty.vertexDeclaration, 2u);
  InstallModelEngineLink(previous);
}

// Ranges are half open. Taking faces 2, 3 and 4 out of [0, 10) leaves [0, 2) and [5, 10), and [2,
// 5) becomes a new kind with the same properties.
TEST(SectionKindsTest, ASelectionSplitsItsFacesIntoAKindOfTheirOwn) {
  Shape level;
  SectionBuilder builder(nullptr, level);
  SectionKind kind;
  kind.properties.special = 0x40;
  kind.ranges.Add({0, 10});
  builder.Kinds().Add(kind);
  const int16_t faces[] = {2, 3, 4};
  const NamedSelection selection("door", nullptr, 0, faces, 3);
  Shape::SplitKindsBySelection(builder, selection);
  ASSERT_EQ(builder.Kinds().Size(), 2);
  const auto& kept = builder.Kinds()[0].ranges;
  ASSERT_EQ(kept.Size(), 2);
  EXPECT_EQ(kept[0].begin, 0);
  EXPECT_EQ(kept[0].end, 2);
  EXPECT_EQ(kept[1].begin, 5);
  EXPECT_EQ(kept[1].end, 10);
  const SectionKind& added = builder.Kinds()[1];
  ASSERT_EQ(added.ranges.Size(), 1);
  EXPECT_EQ(added.ranges[0].begin, 2);
  EXPECT_EQ(added.ranges[0].end, 5);
  EXPECT_EQ(added.properties.special, 0x40u);

  // A selection holding the whole kind moves nothing out.
  const int16_t all[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // A kind is split only when a selection holds part of it. This one covers both kinds completely,
  // so the counts stay at 7 and 3.
  Shape::SplitKindsBySelection(builder, NamedSelection("all", nullptr, 0, all, 10));
  ASSERT_EQ(builder.Kinds().Size(), 2);
  EXPECT_EQ(builder.Kinds()[0].FaceCount(), 7);
  EXPECT_EQ(builder.Kinds()[1].FaceCount(), 3);
}

SourceLevel ThreeFaces() {
  SourceLevel level = Points(5);
  level.faces = {Face({0, 1, 2}), Face({1, 2, 3}), Face({2, 3, 4})};
  level.selections.push_back({"middle", {0, 0, 0, 0, 0}, {0, 1, 0}});
  return level;
}

TEST_F(SourceLevelTest, SectionsGroupRunsOfOneSurface) {
  ASSERT_EQ(Read(ThreeFaces()), 0.0f);
  // Only the last face differs now, so faces 0 and 1 form one section and face 2 the other. A
  // section's begin is an offset into the face data, not a face number.
  level->faceProperties[2].special = 0x40;
  level->BuildSections(model.Get(), true);
  ASSERT_EQ(level->Sections().Size(), 2);
  EXPECT_EQ(level->Sections()[0].begin, 0);
  EXPECT_EQ(level->Sections()[1].begin, level->FaceOffsets()[2]);
  EXPECT_FALSE(level->vertexDeclarationChosen);
  EXPECT_FALSE(level->facesUnsorted);
  EXPECT_EQ(level->materialEngineFlags, 0u);
}

// Faces 0 and 2 share a surface that face 1 interrupts. Sorting gives the order 0, 2, 1, so the
// selected middle face moves from index 1 to 2, and its properties and the selection's index must
// move with it. The corner lists taken beforehand show which face went where.
TEST_F(SourceLevelTest, SurfacesThatReturnAreGatheredAndTheSelectionsFollow) {
  ASSERT_EQ(Read(ThreeFaces()), 0.0f);
  const std::vector<int32_t> middle = FaceVertices(1);
  const std::vector<int32_t> last = FaceVertices(2);
  level->faceProperties[1].special = 0x40;
  level->BuildSections(model.Get(), true);
  ASSERT_EQ(level->Sections().Size(), 2);
  EXPECT_EQ(FaceVertices(1), last);
  EXPECT_EQ(FaceVertices(2), middle);
  EXPECT_EQ(level->faceProperties[2].special, 0x40u);
  ASSERT_EQ(level->namedSelections[0].Faces().Size(), 1);
  EXPECT_EQ(level->namedSelections[0].Faces().Indices()[0], 2);
  EXPECT_EQ(level->FaceOffsets().Size(), 3);
  EXPECT_EQ(level->FaceOffsets()[2], level->Sections()[1].begin);
}

TEST_F(SourceLevelTest, ASelectionMarkedAsASectionKeepsASectionOfItsOwn) {
  ASSERT_EQ(Read(ThreeFaces()), 0.0f);
  // All three faces have the same surface and would fall into one section. The mark has to be set
  // before BuildSections, which then keeps the selected face apart.
  level->namedSelections[0].SetNeedsSections(true);
  level->BuildSections(model.Get(), true);
  ASSERT_EQ(level->Sections().Size(), 2);
  level->BuildSelectionSections(model.Get());
  ASSERT_EQ(level->namedSelections[0].Sections().Size(), 1);
  // A selection stores indices into the level's sections, not sections of its own.
  const ShapeSection& own = level->Sections()[level->namedSelections[0].Sections()[0]];
  const int32_t face = level->namedSelections[0].Faces().Indices()[0];
  EXPECT_EQ(own.begin, level->FaceOffsets()[face]);
}

// The user bits are 0x20000, 0 and 0x10000 for points 0, 1 and 2, so the vertices come in the
// order 1, 2, 0. The face indices and both tables must follow this order.
TEST_F(SourceLevelTest, VerticesAreOrderedByTheirPointsUserBitsThenPoint) {
  SourceLevel source = Points(3);
  source.pointFlags = {0x20000, 0, 0x10000};
  source.faces = {Face({0, 1, 2})};
  ASSERT_EQ(Read(source), 0.0f);
  EXPECT_EQ(level->vertexToPoint[0], 1);
  EXPECT_EQ(level->vertexToPoint[1], 2);
  EXPECT_EQ(level->vertexToPoint[2], 0);
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(level->Data()->positions[level->pointToVertex[p]], Vector3(static_cast<float>(p), 0.0f, 0.0f));
  }
  // The stored face still runs (1, 0, 2) in points.
  std::vector<int32_t> points;
  for (const int32_t vertex : FaceVertices(0)) points.push_back(level->vertexToPoint[vertex]);
  EXPECT_EQ(points, (std::vector<int32_t>{1, 0, 2}));
}

TEST_F(SourceLevelTest, UnsupportedVertexShadersAndSpecialFlagsReachEverySection) {
  const Ref<TexMaterial> water = MaterialWithVertexShader("test\\water.rvmat", 7);
  SourceLevel source = ThreeFaces();
  source.faces[2].material = "test\\water.rvmat";
  ASSERT_EQ(Read(source), 0.0f);
  level->BuildSections(model.Get(), true);
  // One section with an unsupported vertex shader is enough to mark the whole level. Removing the
  // materials alone is not relied on: the flag is worked out again by UpdateShadersSupported.
  EXPECT_FALSE(level->shadersSupported);
  level->SetSectionMaterial(nullptr);
  level->UpdateShadersSupported();
  EXPECT_TRUE(level->shadersSupported);

  level->SetSingleSection(PolyProperties());
  ASSERT_EQ(level->Sections().Size(), 1);
  // The single section runs to the end of the face data, so it covers every face.
  EXPECT_EQ(level->Sections()[0].end, level->Faces()->ByteLength());

  Ref<LODShape> owner = new LODShape;
  Shape* const kept = level.Get();
  owner->AddLevel(kept, 1.0f);
  // The flags are passed down from the model to its level and on to the level's section, and all
  // three must agree.
  owner->SetSpecialFlags(0x1008030);
  EXPECT_EQ(owner->special, 0x1008030u);
  EXPECT_EQ(kept->special, 0x1008030u);
  EXPECT_EQ(kept->Sections()[0].special, 0x1008030u);
}

}  // namespace
