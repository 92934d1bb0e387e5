/*
 * Writes small source levels to bytes, reads them back and checks the returned resolution, the
 * resulting Shape and the log lines. Most cases start from a few points and faces, change one
 * thing and call the fixture's Read, which leaves its result in level and returns -1 when the
 * level is refused. The log gathers lines over all reads of a test, so loops that compare its
 * lines clear it before each read. Engine links and bank materials are shared state, so tests that
 * install a link or chain passes undo it after reading.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "models/vertex_encodings.h"
#include "models/model_engine_link.h"
#include "models/source/source_level.h"
#include "tests/models/source/source_level_fixture.h"
#include "textures/tex_material.h"

namespace {

using namespace source_test;

// The resolution is 2.5 so that a value really read can be told from 0, which a level without one
// gives, and from -1, which means refusal.
SourceLevel Triangle() {
  SourceLevel level = Points(3);
  level.faces.push_back(Face({0, 1, 2}));
  level.resolution = 2.5f;
  return level;
}

struct LayoutCase {
  const char* name;
  SourceLevelFormat format;
  // This is the byte offset of the first point. In the P3DM and SP3X cases it equals the header
  // size, so the 40-byte header moves the points to 40.
  size_t firstPoint;
};

TEST_F(SourceLevelTest, EveryLayoutReadsItsPointsFacesAndResolution) {
  const LayoutCase cases[] = {
      {"P3DM", {SourceLayout::P3DM, 28, 0x100}, 28},
      {"P3DM with a longer header", {SourceLayout::P3DM, 40, 0x100}, 40},
      {"SP3X", {SourceLayout::SP3X, 28, 7}, 28},
      {"SP3D", {SourceLayout::SP3D}, 16},
  };
  for (const LayoutCase& c : cases) {
    SourceLevel source = Triangle();
    source.points[0] = {7.0f, 8.0f, 9.0f};
    const std::string bytes = model_builder::WriteSourceLevel(source, c.format);
    // The written bytes are checked before the reader runs, so a wrong offset shows up as a fault
    // of the writer or the table and not of the reader.
    float x;
    std::memcpy(&x, bytes.data() + c.firstPoint, 4);
    ASSERT_EQ(x, 7.0f) << c.name;
    log.Clear();
    EXPECT_EQ(Read(bytes), 2.5f) << c.name;
    EXPECT_EQ(level->FaceCount(), 1) << c.name;
    EXPECT_EQ(level->VertexCount(), 3) << c.name;
    EXPECT_EQ(level->Data()->positions[0], Vector3(7.0f, 8.0f, 9.0f)) << c.name;
    ASSERT_TRUE(level->textures.Size() == 1 && level->textures[0]) << c.name;
    EXPECT_STREQ(level->textures[0]->GetName().CStr(), "data\\wall_co.paa") << c.name;
    EXPECT_FALSE(level->hasLoadWarnings) << c.name;
    // The reader must stop exactly at the end of the data, which shows that it consumed every
    // record, the resolution included.
    EXPECT_EQ(endPosition, bytes.size()) << c.name;
  }
}

// The version is reported in hexadecimal without a prefix, so 0x101 appears as 101. The level is
// kept and only marked as having warnings.
TEST_F(SourceLevelTest, AnUnexpectedVersionIsReadInFullWithAWarning) {
  SourceLevelFormat format;
  format.version = 0x101;
  EXPECT_EQ(Read(Triangle(), format), 2.5f);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Unsupported version 101"});
  EXPECT_TRUE(level->hasLoadWarnings);
  EXPECT_EQ(level->FaceCount(), 1);
}

TEST_F(SourceLevelTest, AnUnknownMagicIsRefused) {
  std::string bytes = model_builder::WriteSourceLevel(Triangle());
  std::memcpy(bytes.data(), "ABCD", 4);
  EXPECT_EQ(Read(bytes), -1.0f);
  EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Bad file format (ABCD)."});
  // Three bytes are too few for the four-byte magic, and such data is refused as well.
  EXPECT_EQ(Read(std::string("SP3")), -1.0f);
}

// Ten points carry a bad flag but only the first five are reported. The clearing does not stop
// with the reports: all vertices end with 0x3F, the value that point flags of 0 give.
TEST_F(SourceLevelTest, InvalidPointFlagsAreClearedAndReportedWithinTheBudget) {
  SourceLevel source = Points(10);
  source.pointFlags.assign(10, 0x400);
  source.faces.push_back(Face({0, 1, 2}));
  EXPECT_EQ(Read(source), 0.0f);
  const auto lines = log.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i], "Point " + std::to_string(i) + ": Invalid point flags 400.");
  EXPECT_TRUE(level->hasLoadWarnings);
  for (int32_t v = 0; v < level->VertexCount(); ++v) EXPECT_EQ(level->Data()->clipFlags[v], 0x3Fu) << v;
}

struct ClipCase {
  uint32_t pointFlags;
  uint32_t clip;
};

// Every result contains 0x3F, and the file's bits add to it: 0x4 adds 0x400 and 0x200 adds 0x2000,
// together 0x243F. The bits of 0x50000 move up by four to 0x500000. When 0x1 and 0x2 are both set,
// the result is 0x13F, without the 0x200 that 0x2 alone adds. The bit 0x1000000 leaves no trace.
TEST(PointClipFlagsTest, FileFlagsTranslateIntoClipFlags) {
  const ClipCase cases[] = {
      {0x0, 0x3F},           {0x1 | 0x100, 0x113F},   {0x50000, 0x3F | 0x500000}, {0x2, 0x23F},
      {0x4 | 0x200, 0x243F}, {0x8, 0x83F},            {0x10, 0xC80003F},          {0x40, 0xCB0003F},
      {0x80, 0xCA0003F},     {0x20, 0xC90003F},       {0x1000, 0x403F},           {0x2000, 0x803F},
      {0x1000000, 0x3F},     {0x1 | 0x2, 0x13F},
  };
  for (const ClipCase& c : cases) EXPECT_EQ(PointClipFlags(c.pointFlags), c.clip) << std::hex << c.pointFlags;
}

TEST_F(SourceLevelTest, VerticesAreSharedOnlyWhenNormalAndCoordinatesMatch) {
  SourceLevel source = Points(4);
  SourceFace first = Face({0, 1, 2});
  SourceFace second = Face({0, 2, 3});
  // The faces meet at points 0 and 2. With equal coordinates at both, the second face adds only
  // point 3, so 3 + 1 = 4 vertices.
  second.vertices[0].u = first.vertices[0].u;
  second.vertices[1] = first.vertices[2];
  source.faces = {first, second};
  ASSERT_EQ(Read(source), 0.0f);
  EXPECT_EQ(level->VertexCount(), 4);

  second.vertices[1].u = 0.75f;  // point 2 again, with other coordinates
  // The list holds copies of the faces, so the changed one has to be assigned again.
  source.faces = {first, second};
  ASSERT_EQ(Read(source), 0.0f);
  ASSERT_EQ(level->VertexCount(), 5);
  int32_t ofPointTwo = 0;
  for (int32_t v = 0; v < level->VertexCount(); ++v) ofPointTwo += level->vertexToPoint[v] == 2 ? 1 : 0;
  EXPECT_EQ(ofPointTwo, 2);
  // Point 2 now has two vertices, and pointToVertex can name only one of them. Either will do as
  // long as it leads back to the point.
  EXPECT_EQ(level->vertexToPoint[level->pointToVertex[2]], 2);
}

// Each point needs at least one vertex, so 32768 points exceed the limit of 32767, the largest
// signed 16-bit number. Stepping by three covers points 0 to 32765, and the extra face takes in
// the two left over.
TEST_F(SourceLevelTest, ALevelNeedingMoreThan32767VerticesFails) {
  SourceLevel source = Points(32768);
  for (int32_t p = 0; p + 2 < 32768; p += 3) source.faces.push_back(Face({p, p + 1, p + 2}));
  source.faces.push_back(Face({32766, 32767, 0}));
  EXPECT_EQ(Read(source), -1.0f);
  EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Error: test.p3d: Too many vertices"});
  EXPECT_TRUE(level->hasLoadWarnings);
  // One vertex fewer fits.
  source = Points(32767);
  // Here 32767 = 3 * 10922 + 1, so the last point is in no face. It still gets a vertex and counts
  // towards the limit.
  for (int32_t p = 0; p + 2 < 32767; p += 3) source.faces.push_back(Face({p, p + 1, p + 2}));
  EXPECT_EQ(Read(source), 0.0f);
  EXPECT_EQ(level->VertexCount(), 32767);
}

// Corners are swapped in pairs. The quad 0 1 2 3 becomes 1 0 3 2, which read round from 3 is 3 2 1
// 0; a triangle's third corner has no partner and stays.
TEST_F(SourceLevelTest, FacesAreStoredWithTheirWindingReversed) {
  SourceLevel source = Points(4);
  source.faces = {Face({0, 1, 2}), Face({0, 1, 2, 3})};
  ASSERT_EQ(Read(source), 0.0f);
  EXPECT_EQ(FaceVertices(0), (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(FaceVertices(1), (std::vector<int32_t>{1, 0, 3, 2}));
}

struct TextureCase {
  const char* texture;
  bool keepsOrder;
};

TEST_F(SourceLevelTest, PaaTexturesOutsideColourMapsAndZeroFoldersKeepTheirFacesInOrder) {
  const TextureCase cases[] = {
      {"data\\wall.paa", true},       {"data\\WALL.PAA", true},      {"data\\wall_co.paa", false},
      {"data\\wall_CO.paa", false},   {"data\\000\\wall.paa", false}, {"data\\wall.tga", true},
      {"data\\wall.jpg", false},
  };
  for (const TextureCase& c : cases) {
    SourceLevel source = Points(3);
    source.faces = {Face({0, 1, 2}, c.texture)};
    ASSERT_EQ(Read(source), 0.0f) << c.texture;
    EXPECT_EQ((level->faceProperties[0].special & 0x20000u) != 0, c.keepsOrder) << c.texture;
  }
}

class DefaultTextureLink : public ModelEngineLink {
 public:
  Ref<Texture> DefaultTexture() override { return texture; }
  Ref<Texture> texture = LoadTexture("core\\default.paa");
};

TEST_F(SourceLevelTest, FacesWithoutTextureOrMaterialTakeTheEngineDefault) {
  DefaultTextureLink link;
  ModelEngineLink* const previous = InstallModelEngineLink(&link);
  SourceLevel source = Points(3);
  source.faces = {Face({0, 1, 2}, ""), Face({0, 1, 2}, "", "data\\metal.rvmat"), Face({2, 1, 0}, "")};
  ASSERT_EQ(Read(source), 0.0f);
  // The installed link is a local object, so the earlier one has to be put back before it goes out
  // of scope.
  InstallModelEngineLink(previous);
  EXPECT_EQ(level->faceProperties[0].texture, link.texture);
  // A face with a material but no texture is left without one; the default is only for faces that
  // have neither.
  EXPECT_EQ(level->faceProperties[1].texture.Get(), nullptr);
  ASSERT_NE(level->faceProperties[1].material.Get(), nullptr);
  EXPECT_STREQ(level->faceProperties[1].material->GetName().CStr(), "data\\metal.rvmat");
  EXPECT_EQ(level->faceProperties[2].texture, link.texture);
  // Two faces use the default texture, yet the level lists it once.
  EXPECT_EQ(level->textures.Size(), 1);
}

// The material of face 1 leads to two further passes, so two copies follow the two original faces:
// face 2 with the second material and face 3 with the third. The selection held only face 1 and
// grows to faces 1, 2 and 3.
TEST_F(SourceLevelTest, EachFurtherPassOfAMaterialAddsACopyOfTheFace) {
  const Ref<TexMaterial> first = GetMaterialBank().Request("test\\pass1.rvmat");
  const Ref<TexMaterial> second = GetMaterialBank().Request("test\\pass2.rvmat");
  const Ref<TexMaterial> third = GetMaterialBank().Request("test\\pass3.rvmat");
  first->nextPass = second;
  second->nextPass = third;
  // Only the reading of the level is looked at: the files are not there.
  log.Clear();
  SourceLevel source = Points(4);
  source.faces = {Face({0, 1, 2}), Face({1, 2, 3}, "data\\a_co.paa", "test\\pass1.rvmat")};
  source.selections.push_back({"second", {0, 0, 0, 1}, {0, 1}});
  ASSERT_EQ(Read(source), 0.0f);
  // The materials belong to the shared bank, so the chain is taken apart again and later reads do
  // not add copies.
  first->nextPass = nullptr;
  second->nextPass = nullptr;
  ASSERT_EQ(level->FaceCount(), 4);
  EXPECT_EQ(level->faceProperties[2].material, second);
  EXPECT_EQ(level->faceProperties[3].material, third);
  EXPECT_EQ(FaceVertices(3), FaceVertices(1));
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"More than 2-pass material used - test\\pass3.rvmat (3 passes)"});
  // The copies belong to the selections of the face they copy.
  ASSERT_EQ(level->namedSelections.Size(), 1);
  EXPECT_EQ(level->namedSelections[0].Faces().Size(), 3);
}

// A material of the bank whose file is not there, read (to its defaults)
// and then given a pixel shader.
Ref<TexMaterial> ShadedMaterial(const char* name, PixelShaderID shader) {
  const Ref<TexMaterial> material = GetMaterialBank().Request(name);
  material->Load();
  // The shader is set after Load, which fills in the defaults; the other way round it would be
  // overwritten.
  material->pixelShaderID = shader;
  return material;
}

// The mark depends on the shader of the pass a face carries, not on the face it was copied from.
// Tree and SuperHair set it, NormalMap and Normal do not, so the bark's face 2 stays unmarked
// while its copy, face 5, is marked.
TEST_F(SourceLevelTest, FacesOfMaterialsLitThroughAreMarkedAndTheirPassCopiesFollowTheirOwnPass) {
  const Ref<TexMaterial> leaves = ShadedMaterial("test\\leaves.rvmat", PixelShaderID::Tree);
  const Ref<TexMaterial> hair = ShadedMaterial("test\\hair.rvmat", PixelShaderID::SuperHair);
  const Ref<TexMaterial> bark = ShadedMaterial("test\\bark.rvmat", PixelShaderID::NormalMap);
  const Ref<TexMaterial> glow = ShadedMaterial("test\\glow.rvmat", PixelShaderID::Normal);
  // The bark's second pass lights through, the leaves' second pass does not.
  bark->nextPass = leaves;
  leaves->nextPass = glow;
  SourceLevel source = Points(4);
  source.faces = {Face({0, 1, 2}, "data\\crown_co.paa", "test\\leaves.rvmat"),
                  Face({1, 2, 3}, "data\\crown_co.paa", "test\\hair.rvmat"),
                  Face({0, 2, 3}, "data\\trunk_co.paa", "test\\bark.rvmat"),
                  Face({0, 1, 3}, "data\\trunk_co.paa")};
  // The result is kept and checked only after the passes are unchained, so a failed read does not
  // leave the chain in the bank.
  const float resolution = Read(source);
  bark->nextPass = nullptr;
  leaves->nextPass = nullptr;
  ASSERT_EQ(resolution, 0.0f);
  const struct {
    int32_t face;
    const TexMaterial* material;
    bool marked;
  } cases[] = {
      {0, leaves.Get(), true},
      {1, hair.Get(), true},
      {2, bark.Get(), false},
      {3, nullptr, false},
      // The copies after the four faces: the leaves' glow, then the bark's
      // leaves and the leaves' glow again.
      {4, glow.Get(), false},
      {5, leaves.Get(), true},
      {6, glow.Get(), false},
  };
  // Four faces, one copy for the leaves and two for the bark make seven.
  ASSERT_EQ(level->faceProperties.Size(), 7);
  for (const auto& c : cases) {
    const PolyProperties& face = level->faceProperties[c.face];
    EXPECT_EQ(face.material.Get(), c.material) << c.face;
    EXPECT_EQ((face.special & face_flags::kThroughLit) != 0, c.marked) << c.face;
  }
}

// Points 3 and 4 are in no face, yet each gets a vertex, so pointToVertex has a valid entry for
// every point. Point 4 lies at (4, 0, 0).
TEST_F(SourceLevelTest, UnusedPointsGetVerticesOfTheirOwn) {
  SourceLevel source = Points(5);
  source.faces = {Face({0, 1, 2})};
  ASSERT_EQ(Read(source), 0.0f);
  ASSERT_EQ(level->VertexCount(), 5);
  EXPECT_EQ(level->Data()->positions[level->pointToVertex[4]], Vector3(4.0f, 0.0f, 0.0f));
}

// The format leaves out the resolution at the end of the data. The reader takes it as 0 and keeps
// the faces, where broken counts would give -1.
TEST_F(SourceLevelTest, AResolutionCutOffByTheEndOfTheDataReadsAsZero) {
  SourceLevel source = Triangle();
  SourceLevelFormat format;
  format.resolution = false;
  EXPECT_EQ(Read(source, format), 0.0f);
  EXPECT_EQ(level->FaceCount(), 1);
}

// Negating both x and z is a half turn about the vertical axis. Both layouts must turn points and
// normals alike, or the lighting would no longer fit the surface.
TEST_F(SourceLevelTest, MirroringNegatesXAndZOfPointsAndNormals) {
  SourceLevel source = Triangle();
  source.points[0] = {1.0f, 2.0f, 3.0f};
  source.normals[0] = {0.6f, 0.0f, 0.8f};
  for (const SourceLayout layout : {SourceLayout::P3DM, SourceLayout::SP3D}) {
    SourceLevelFormat format;
    format.layout = layout;
    Read(model_builder::WriteSourceLevel(source, format), 0, 0x101, true);
    EXPECT_EQ(level->Data()->positions[0], Vector3(-1.0f, 2.0f, -3.0f));
    const Vector3 normal = UnpackNormal101010(level->Data()->normals[0]);
    // The normal is stored packed, so it comes back only approximately.
    EXPECT_NEAR(normal.x, -0.6f, 0.01f);
    EXPECT_NEAR(normal.z, -0.8f, 0.01f);
  }
}

// Faces that name points or normals the level lacks, a vertex count the
// record cannot hold or counts beyond the data refuse the level instead of
// indexing outside its arrays.
TEST_F(SourceLevelTest, OutOfRangeFacesAndCountsAreABadObject) {
  struct BadCase {
    const char* name;
    void (*spoil)(SourceLevel&);
  };
  // The triangle has three points and three normals, so index 3 is the first one out of range for
  // both.
  const BadCase cases[] = {
      {"five vertices", [](SourceLevel& s) { s.faces[0].vertices.resize(5); }},
      {"no vertex", [](SourceLevel& s) { s.faces[0].vertices.clear(); }},
      {"point beyond the points", [](SourceLevel& s) { s.faces[0].vertices[1].point = 3; }},
      {"negative point", [](SourceLevel& s) { s.faces[0].vertices[1].point = -1; }},
      {"normal beyond the normals", [](SourceLevel& s) { s.faces[0].vertices[2].normal = 3; }},
  };
  for (const BadCase& c : cases) {
    SourceLevel source = Triangle();
    c.spoil(source);
    log.Clear();
    EXPECT_EQ(Read(source), -1.0f) << c.name;
    EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Bad object."}) << c.name;
  }
  // These are the byte offsets of the three counts in the default header. The values are a
  // negative count and 2^30, where even four bytes an element make 2^32, more than a 32-bit size
  // can hold.
  for (const int32_t field : {12, 16, 20}) {
    for (const int32_t count : {-1, 1 << 30}) {
      std::string bytes = model_builder::WriteSourceLevel(Triangle());
      std::memcpy(bytes.data() + field, &count, 4);
      log.Clear();
      EXPECT_EQ(Read(bytes), -1.0f) << field << " " << count;
      EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Bad object."}) << field;
    }
  }
}

TEST_F(SourceLevelTest, TextureCoordinatesOfFlatLevelsAreZeroAndBrokenOnesRepaired) {
  SourceLevel source = Triangle();
  // One coordinate far out of range resets the pair: v becomes 0 along with u. The level is still
  // read, with a warning.
  source.faces[0].vertices[1].u = 1e6f;
  ASSERT_EQ(Read(source), 2.5f);
  EXPECT_TRUE(level->hasLoadWarnings);
  const UVPair repaired = level->Data()->uv0.GetUV(level->pointToVertex[1]);
  EXPECT_EQ(repaired.u, 0.0f);
  EXPECT_EQ(repaired.v, 0.0f);

  // The argument 2 makes this a flat level. Its faces get the bit 0x2000 and its coordinates are
  // zero, though the source is the same triangle.
  ASSERT_EQ(Read(model_builder::WriteSourceLevel(Triangle()), 2), 2.5f);
  EXPECT_NE(level->faceProperties[0].special & 0x2000u, 0u);
  for (int32_t v = 0; v < 3; ++v) EXPECT_NEAR(level->Data()->uv0.GetU(v), 0.0f, 1e-5f) << v;
}

// Only 4095 of the 5000 characters are kept, but the rest must still be skipped in the stream. The
// resolution comes after the faces, so reading 2.5 proves that the position was right.
TEST_F(SourceLevelTest, StringsAreCutAt4095CharactersWithOneReport) {
  SourceLevel source = Triangle();
  source.faces[0].texture = std::string(5000, 'a');
  ASSERT_EQ(Read(source), 2.5f);
  EXPECT_EQ(Count(Slot::LstF, "String overflow: "), 1);
  EXPECT_EQ(log.Texts(Slot::LstF)[0], "String overflow: " + std::string(4095, 'a'));
}

}  // namespace
