/*
 * Tests how one model level is written to and read from its binary form. Bytes laid by hand form a
 * whole one-level file, which must load to known fields and be saved again without a changed byte.
 * The other tests build a small level in memory, write it with WriteLevel at a chosen format
 * version and read it back with ReadLevel, some of them with another version, a lighter mode or
 * patched bytes in between. The block ranges that WriteLevel returns tell a test where to patch.
 * ReadLevel hands back a level even when the read failed, so its success flag and reason are what
 * a refusal test has to check.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "models/binarized/binarized_arrays.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"
#include "models/vertex_encodings.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/support/recording_frame_functions.h"

namespace binarized_level_test {

using models_test::LoadModelBytes;
using models_test::SaveModelBytes;

// Little-endian fields, appended one by one.
class Bytes {
 public:
  Bytes& I32(int32_t value) { return Raw(&value, 4); }
  Bytes& U32(uint32_t value) { return Raw(&value, 4); }
  Bytes& I16(int16_t value) { return Raw(&value, 2); }
  Bytes& U8(uint8_t value) { return Raw(&value, 1); }
  Bytes& F32(float value) { return Raw(&value, 4); }
  Bytes& Vec(float x, float y, float z) { return F32(x).F32(y).F32(z); }
  // The terminating zero is appended too, so an empty text still takes one byte.
  Bytes& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
  Bytes& Append(const std::string& more) {
    bytes_ += more;
    return *this;
  }
  size_t Size() const { return bytes_.size(); }
  const std::string& Str() const { return bytes_; }

 private:
  // Copies the value as it lies in memory, so the fields are little-endian only on a little-endian
  // host. Returning the object lets a whole record be written as one chain.
  Bytes& Raw(const void* data, size_t n) {
    bytes_.append(static_cast<const char*>(data), n);
    return *this;
  }
  std::string bytes_;
};

// The middle ten bits hold y: 0x00080400 >> 10 is 0x201, or 513, and 513 - 1024 = -511 as a signed
// ten-bit number. Stored components have the opposite sign, so this unpacks to y = 1.
constexpr uint32_t kUpNormal = 0x00080400u;  // (0, 1, 0): y stored as -511.

// One level: a triangle of three vertices in one untextured section.
std::string FixtureLevelBody() {
  // The vertex data is built first because the level body states its length ahead of it.
  Bytes vertexData;
  // After the count, a flag byte of 1 means a single value stands for all entries, and 0 means one
  // value per entry follows. Three equal clip flags thus take 4 + 1 + 4 = 9 bytes, while the three
  // coordinate pairs below take 4 + 1 + 12 = 17.
  vertexData.I32(3).U8(1).U32(0);                                         // clip flags, condensed
  vertexData.F32(0).F32(0).F32(1).F32(1);                                 // UV set 0 range
  // Each pair packs u in the low half and v in the high half as signed 16-bit numbers over the
  // range above. 0x8001 (-32767) is the lower end and 0x7FFF the upper, so 0x7FFF8001 reads as (0,
  // 1) and 0x80017FFF as (1, 0).
  vertexData.I32(3).U8(0).U32(0x80018001u).U32(0x7FFF8001u).U32(0x80017FFFu);
  vertexData.I32(1);                                                      // one UV set
  vertexData.I32(3).Vec(0, 0, 0).Vec(0, 0, 1).Vec(1, 0, 0);               // positions
  vertexData.I32(3).U8(1).U32(kUpNormal);                                 // normals, condensed
  vertexData.I32(0).I32(0).I32(0);                                        // tangents, bones, records

  Bytes body;
  body.I32(0).I32(0).I32(0);                   // proxies, bone map, skeleton map
  // The triangle has two legs of length 1 at a right angle, hence the area of 0.5.
  body.I32(3).F32(0.5f);                       // vertex count, face area
  body.U32(0).U32(0);                          // or- and and-hints
  // Box minimum, box maximum, sphere centre and radius. The radius reaches from the centre (0.5,
  // 0, 0.5) to a corner of the box: the root of 0.25 + 0.25 is 0.7071.
  body.Vec(0, 0, 0).Vec(1, 0, 1).Vec(0.5f, 0, 0.5f).F32(0.70710677f);
  body.I32(0).I32(0);                          // textures, materials
  body.I32(0).I32(0);                          // point maps
  // One face: the count, the size the faces take once loaded (8), an unused value, then the face
  // as a one-byte vertex count and three indices. The face itself takes only 7 bytes here, so the
  // size must not be taken from the file layout.
  body.I32(1).I32(8).I16(0).U8(3).I16(0).I16(1).I16(2);
  body.I32(1);                                 // one section
  // The section runs from 0 to 8 in offsets of the loaded faces, not of the 7 bytes in the file.
  // The -1 values stand for no texture and no material.
  body.I32(0).I32(8).I32(0).I32(0).I32(0).I16(-1).U32(0).I32(-1).Text("").I32(2).F32(0).F32(0);
  body.I32(0);                                 // selections
  body.I32(1).Text("lodnoshadow").Text("1");   // properties
  body.I32(0);                                 // keyframes
  // The top colour comes before the plain colour; the test below gives the two different values so
  // that a swap would show.
  body.U32(0x80402010u).U32(0x11223344u).U32(0);
  body.U8(0);
  // The length counts its own four bytes: the data above is 107 bytes, so 111 is written.
  body.I32(static_cast<int32_t>(vertexData.Size()) + 4).Append(vertexData.Str());
  return body.Str();
}

// The header must come out exactly as the writer lays it, since the same bytes are compared again
// after saving. It ends with the table that says where the level body starts and ends.
std::string FixtureModel() {
  Bytes file;
  file.Append("ODOL").I32(53).I32(1).F32(1.0f);
  // special, spheres (without a geometry level the geometry sphere is the
  // bounding sphere), load flags, hints
  file.U32(0).F32(0.70710677f).F32(0.70710677f).U32(0).U32(0).U32(0);
  file.Vec(0, 0, 0).U32(0x00000000u).U32(0x00000000u).F32(0.0f);  // geometry centre, colours, view density
  file.Vec(0, 0, 0).Vec(1, 0, 1).Vec(0, 0, 0).Vec(1, 0, 1);       // minMax, minMaxVisual
  file.Vec(0.5f, 0, 0.5f).Vec(0, 0, 0).Vec(0, 0, 0);              // centres
  // Entries 0, 4 and 8 are 1, which makes a 3 by 3 identity matrix.
  for (int i = 0; i < 9; ++i) file.F32(i % 4 == 0 ? 1.0f : 0.0f); // inverse inertia
  file.U8(1).U8(0).U8(0).U8(0);                                    // centring and occlusion
  file.U8(1).F32(1.0f);                                            // off-mesh connections, importance
  for (int i = 0; i < 6; ++i) file.F32(0.0f);                      // thermal values
  file.U8(0).I32(0).U8(1).F32(FLT_MAX);                            // not alpha, shadow sources, offset
  file.U8(0).Text("").U8(22);                                      // animation, skeleton, map type
  file.I32(0);                                                     // point masses
  file.F32(0.0f).F32(1e10f).F32(200.0f).F32(0.005f);
  for (int i = 0; i < 12; ++i) file.U8(0xFF);                      // special levels, none
  file.I32(0).U8(0).Text("").Text("").U8(0).I32(0);                // shadow level .. names
  file.U8(0);                                                      // no animations
  const std::string body = FixtureLevelBody();
  // The start is an offset from the beginning of the file, so it has to skip what is still to be
  // written before the body: the start itself, the end and one flag byte, 4 + 4 + 1 = 9 bytes.
  const uint32_t start = static_cast<uint32_t>(file.Size()) + 4 + 4 + 1;
  file.U32(start).U32(start + static_cast<uint32_t>(body.size())).U8(1);
  file.Append(body);
  return file.Str();
}

// Bytes written by hand catch an error that writer and reader share, which a round trip alone
// would let pass.
TEST(BinarizedLevelFixture, AOneLevelFileReadsToItsFieldsAndIsWrittenBackByteForByte) {
  const std::string fixture = FixtureModel();
  bool binarized = false;
  Ref<LODShape> model = LoadModelBytes(fixture, "fixture.p3d", &binarized);
  ASSERT_TRUE(binarized);
  ASSERT_EQ(model->levelCount, 1);
  const Shape* const level = model->LevelShape(0);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->VertexCount(), 3);
  EXPECT_EQ(level->FaceCount(), 1);
  EXPECT_EQ(level->Faces()->ByteLength(), 8);
  EXPECT_EQ(level->Faces()->VertexAt(0, 2), 2);
  EXPECT_EQ(level->Data()->positions[1], Vector3(0, 0, 1));
  EXPECT_EQ(level->Data()->uv0.GetUV(1), (UVPair{0.0f, 1.0f}));
  EXPECT_EQ(level->Data()->uv0.GetUV(2), (UVPair{1.0f, 0.0f}));
  EXPECT_EQ(UnpackNormal101010(level->Data()->normals[2]), Vector3(0, 1, 0));
  ASSERT_EQ(level->Sections().Size(), 1);
  EXPECT_EQ(level->Sections()[0].end, 8);
  EXPECT_EQ(level->Sections()[0].material.Get(), nullptr);
  EXPECT_STREQ(level->GetPropertyValue("lodnoshadow").CStr(), "1");
  EXPECT_EQ(level->color, 0x11223344u);
  EXPECT_EQ(level->colorTop, 0x80402010u);
  EXPECT_FLOAT_EQ(level->faceArea, 0.5f);
  EXPECT_EQ(model->minMax[1], Vector3(1, 0, 1));
  EXPECT_EQ(model->armor, 200.0f);
  EXPECT_EQ(model->viewDensity, 0.0f);

  // Saving must reproduce unused and condensed values too, so a field that is read but lost on the
  // way fails here even if no check above names it.
  EXPECT_EQ(SaveModelBytes(*model), fixture);
}

// A level alone, written in a version.
struct LevelBytes {
  std::string bytes;
  // Offsets into bytes of the face and vertex blocks, filled in during the write.
  LevelBlockRanges ranges;
};

LevelBytes WriteLevel(Shape& level, int32_t version) {
  QOStrStream out;
  SerializeBinStream stream(out);
  stream.SetVersion(version);
  // A level alone has no file header to announce the version or the coder, so both are set by
  // hand. ReadLevel uses the same rule; if the two differed, compressed blocks would not decode.
  stream.SetUseLzo(version >= 44);
  LevelBytes written;
  EXPECT_TRUE(level.SerializeBin(stream, true, written.ranges, nullptr));
  written.bytes.assign(out.GetData(), out.GetTotal());
  return written;
}

Ref<Shape> ReadLevel(const std::string& bytes, int32_t version, bool fullMode, bool* read = nullptr,
                     std::string* reason = nullptr) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  binarized::ReadContext context;
  stream.SetContext(&context);
  stream.SetVersion(version);
  stream.SetUseLzo(version >= 44);
  Ref<Shape> level = new Shape();
  LevelBlockRanges ranges;
  // Both conditions count, because the stream can hold an error of its own beside the result of
  // SerializeBin.
  const bool ok = level->SerializeBin(stream, fullMode, ranges, nullptr) && stream.GetError() == LSOK;
  if (read != nullptr) *read = ok;
  if (reason != nullptr) *reason = context.reason.CStr();
  return level;
}

// Three vertices and a triangle, every vertex with the clip flags given.
Ref<Shape> TriangleLevel(uint32_t clipFlags = 0) {
  // A valid level with one of each thing the body stores: face, section, selection, property,
  // keyframe and proxy. Tests that damage it rely on everything else being right, so a change here
  // can alter the reason for which a later read fails.
  Ref<Shape> level = new Shape();
  level->EnsureData();
  // The range must be set before vertices are added, as the returned scale is needed to encode
  // each coordinate pair.
  const UVPair scale = level->Data()->uv0.InitRange({0, 0}, {1, 1});
  level->AppendVertex({0, 0, 0}, {0, 1, 0}, clipFlags, scale, 0, 0);
  level->AppendVertex({0, 0, 1}, {0, 1, 0}, clipFlags, scale, 0, 1);
  // This normal differs from the other two and has both x and y, so the sign test compares more
  // than zeros.
  level->AppendVertex({1, 0, 0}, {0.6f, 0.8f, 0}, clipFlags, scale, 1, 0);
  const uint16_t face[3] = {0, 1, 2};
  level->polygons.EnsureFaces().AddFace(face, 3);
  level->polygons.CloseSection(PolyProperties());
  const int16_t faces[1] = {0};
  const WeightedIndex points[2] = {{0, 255}, {2, 255}};
  level->AddNamedSel(NamedSelection("edge", points, 2, faces, 1));
  // Without this property the reader drops the phase added below.
  level->SetProperty("keyframe", "1");
  AnimationPhase phase;
  phase.time = 0.5f;
  // A phase needs one point per vertex; point 2 becomes (2, 1, 0), which the mode test looks for.
  for (int i = 0; i < 3; ++i) phase.points.Add(Vector3(static_cast<float>(i), 1, 0));
  level->AddPhase(phase);
  Ref<ProxyObject> proxy = new ProxyObject();
  proxy->name = RString("structures\\crate.p3d");
  proxy->transform.SetIdentity();
  // Index of the selection "edge" added above, the only one the level has.
  proxy->selection = 0;
  level->proxies.Add(proxy);
  // Bounds and hints are worked out from the contents, so they come after the last vertex.
  level->RecalculateBounds();
  level->UpdateHints();
  return level;
}

// Summary mode reads the same bytes but leaves out vertex data and faces. The vertex count must
// still be known, so it cannot be taken from the vertex data.
TEST(BinarizedLevel, SummaryAndFullModeGiveTheSameLevelButTheGeometry) {
  Ref<Shape> level = TriangleLevel();
  const LevelBytes written = WriteLevel(*level, 53);
  Ref<Shape> full = ReadLevel(written.bytes, 53, true);
  Ref<Shape> summary = ReadLevel(written.bytes, 53, false);
  EXPECT_TRUE(full->HasData());
  EXPECT_NE(full->Faces(), nullptr);
  EXPECT_FALSE(summary->HasData());
  EXPECT_EQ(summary->Faces(), nullptr);
  for (const Shape* read : {full.Get(), summary.Get()}) {
    ASSERT_EQ(read->proxies.Size(), 1);
    EXPECT_STREQ(read->proxies[0]->name.CStr(), "structures\\crate.p3d");
    EXPECT_EQ(read->Sections().Size(), 1);
    ASSERT_EQ(read->namedSelections.Size(), 1);
    EXPECT_EQ(read->namedSelections[0].Points().Size(), 2);
    EXPECT_STREQ(read->GetPropertyValue("keyframe").CStr(), "1");
    ASSERT_EQ(read->phases.Size(), 1);
    EXPECT_EQ(read->phases[0].points[2], Vector3(2, 1, 0));
    EXPECT_EQ(read->BoxMaximum(), level->BoxMaximum());
    EXPECT_EQ(read->SphereRadius(), level->SphereRadius());
    EXPECT_EQ(read->VertexCount(), 3);
  }
}

// In the file the face is a one-byte count and three 16-bit indices, 1 + 6 = 7 bytes; loaded, it
// takes one byte more. The ten bytes before it are 4 + 4 + 2.
TEST(BinarizedLevel, AThreeVertexFaceTakesSevenBytesInTheFileAndEightInMemory) {
  Ref<Shape> level = TriangleLevel();
  const LevelBytes written = WriteLevel(*level, 53);
  // Count, size and the unused 16-bit value come first.
  EXPECT_EQ(written.ranges.faceEnd - written.ranges.faceStart, 10 + 7);
  EXPECT_EQ(ReadLevel(written.bytes, 53, true)->Faces()->ByteLength(), 8);
}

TEST(BinarizedLevel, ClipFlagsLieAfterTheSkeletonMapsBefore50AndInTheVertexDataFrom50) {
  Ref<Shape> level = TriangleLevel(0x00000100u);
  const LevelBytes old = WriteLevel(*level, 49);
  const LevelBytes current = WriteLevel(*level, 50);
  // Proxies (one record) and the two empty skeleton maps come first.
  const size_t proxyEnd = 4 + std::strlen("structures\\crate.p3d") + 1 + 48 + 16 + 8;
  // The offset is 4 for the proxy count, 21 for the name with its zero, 48 and 16 for the fixed
  // fields and 8 for the two map counts, 97 in all.
  int32_t count = 0;
  std::memcpy(&count, old.bytes.data() + proxyEnd, 4);
  EXPECT_EQ(count, 3);
  // All three clip flags are equal, so the array is stored condensed.
  EXPECT_EQ(old.bytes[proxyEnd + 4], '\1');
  // The four bytes skipped are the length of the vertex data.
  std::memcpy(&count, current.bytes.data() + current.ranges.vertexStart + 4, 4);
  EXPECT_EQ(count, 3);
  for (const auto& [written, version] : {std::pair{old, 49}, std::pair{current, 50}}) {
    Ref<Shape> read = ReadLevel(written.bytes, version, true);
    EXPECT_EQ(read->Data()->clipFlags[2], 0x00000100u) << version;
  }
}

// The same bytes are read under both versions, so only the meaning of the normals can differ. The
// writer turns the sign as well, which is why a level written and read at 45 comes back unchanged.
TEST(BinarizedLevel, Version45StoredItsNormalsWithTheOtherSign) {
  Ref<Shape> level = TriangleLevel();
  const LevelBytes written = WriteLevel(*level, 46);
  Ref<Shape> as46 = ReadLevel(written.bytes, 46, true);
  Ref<Shape> as45 = ReadLevel(written.bytes, 45, true);
  for (int v = 0; v < 3; ++v) {
    const Vector3 n46 = UnpackNormal101010(as46->Data()->normals[v]);
    const Vector3 n45 = UnpackNormal101010(as45->Data()->normals[v]);
    EXPECT_FLOAT_EQ(n45.x, -n46.x);
    EXPECT_FLOAT_EQ(n45.y, -n46.y);
  }
  // Written at 45, the level reads back as it was.
  Ref<Shape> back = ReadLevel(WriteLevel(*level, 45).bytes, 45, true);
  EXPECT_EQ(back->Data()->normals[2], level->Data()->normals[2]);
}

// Bit 22 (0x00400000) stands for the whole range of bits. It is kept when the and-hints have bit
// 19, or when the level is flagged 0x2 and bits 8 to 11 of the hints are not exactly 1.
TEST(BinarizedLevel, AFullReadClearsBits20To27UnlessTheLevelKeepsThem) {
  struct Case {
    const char* what;
    uint32_t andHintsExtra;
    uint32_t special;
    bool cleared;
  };
  const Case cases[] = {
      {"no exception", 0, 0, true},
      {"the keep hint", 1u << 19, 0, false},
      {"flagged 0x2 with bits 8 to 11 not 1", 0, 0x2, false},
      {"flagged 0x2 with bits 8 to 11 exactly 1", 0x100, 0x2, true},
  };
  for (const Case& c : cases) {
    // The 0x100 bit goes into the vertices as well as the hints, so that the two agree. Bit 19 is
    // set in the hints alone.
    Ref<Shape> level = TriangleLevel(0x00400000u | (c.andHintsExtra & 0x100));
    level->SetHints(level->OrHints() | c.andHintsExtra, level->AndHints() | c.andHintsExtra);
    level->special = c.special;
    Ref<Shape> read = ReadLevel(WriteLevel(*level, 53).bytes, 53, true);
    EXPECT_EQ((read->Data()->clipFlags[1] & 0x00400000u) == 0, c.cleared) << c.what;
  }
}

TEST(BinarizedLevel, ASectionOfAMaterialLitThroughIsMarkedOnReadingEvenWhenItsFileLacksTheMark) {
  const struct {
    const char* name;
    PixelShaderID shader;
    bool marked;
  } cases[] = {{"m\\crown.rvmat", PixelShaderID::TreeAdv, true},
               {"m\\trunk.rvmat", PixelShaderID::NormalMap, false}};
  for (const auto& c : cases) {
    Ref<Shape> level = TriangleLevel();
    const Ref<TexMaterial> material = new TexMaterial(MaterialRequest(c.name), true);
    material->pixelShaderID = c.shader;
    level->Sections()[0].material = material;
    // The mark is cleared before writing, so if the read section has it, the reader took it from
    // the pixel shader of the material.
    level->Sections()[0].special = 0;
    Ref<Shape> read = ReadLevel(WriteLevel(*level, 53).bytes, 53, true);
    ASSERT_EQ(read->Sections().Size(), 1);
    ASSERT_NE(read->Sections()[0].material.Get(), nullptr);
    EXPECT_EQ((read->Sections()[0].special & face_flags::kThroughLit) != 0, c.marked) << c.name;
  }
}

TEST(BinarizedLevel, AShortSecondUVSetIsNotWritten) {
  Ref<Shape> level = TriangleLevel();
  // One entry for three vertices is too short, so the whole set is left out; with three entries
  // below it is written.
  level->Data()->uv1.InitCondensed({0.5f, 0.5f}, 1);
  Ref<Shape> read = ReadLevel(WriteLevel(*level, 53).bytes, 53, true);
  EXPECT_EQ(read->Data()->uv1.Size(), 0);
  level->Data()->uv1.InitCondensed({0.5f, 0.5f}, 3);
  read = ReadLevel(WriteLevel(*level, 53).bytes, 53, true);
  EXPECT_EQ(read->Data()->uv1.Size(), 3);
}

TEST(BinarizedLevel, KeyframesWithoutTheKeyframePropertyAreDroppedWithAWarning) {
  Ref<Shape> level = TriangleLevel();
  const LevelBytes written = WriteLevel(*level, 53);
  // The value "1" of the property is a byte of its own: make it "0".
  std::string bytes = written.bytes;
  // The text is 8 letters, a zero, the value and a zero: 11 bytes, with the value at offset 9. The
  // literal is split because "\01" would be read as a single octal escape, and the length is given
  // because of the inner zeros.
  const size_t at = bytes.find(std::string("keyframe\0" "1\0", 11));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 9] = '0';
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Ref<Shape> read = ReadLevel(bytes, 53, true);
  EXPECT_TRUE(read->phases.Empty());
  EXPECT_TRUE(read->hasLoadWarnings);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Keyframe animation, no keyframe property"));
}

TEST(BinarizedLevel, BodiesThatDoNotFitTheLevelAreRefusedWithAReason) {
  struct Case {
    const char* what;
    void (*damage)(Shape& level);
    const char* reason;
  };
  const Case cases[] = {
      {"a face naming a vertex the level lacks",
       [](Shape& level) {
         const uint16_t face[3] = {0, 1, 7};
         level.Faces()->AddFace(face, 3);
         // The section end moves from 8 to 16 to cover the new face, so that the wrong vertex
         // index is the only thing to refuse.
         level.Sections()[0].end = level.Faces()->ByteLength();
       },
       "names vertex 7 of 3"},
      {"a section off the face boundaries", [](Shape& level) { level.Sections()[0].end = 5; }, "section 0"},
      {"a section past the faces", [](Shape& level) { level.Sections()[0].end = 40; }, "section 0"},
      {"a selection naming a missing point",
       [](Shape& level) { level.namedSelections[0].Points().Indices().Indices()[1] = 9; }, "selection edge"},
      {"a proxy naming a missing selection", [](Shape& level) { level.proxies[0]->selection = 4; }, "proxy"},
      {"normals short of the vertices", [](Shape& level) { level.Data()->normals.PlainArray().Resize(2); },
       "normals"},
  };
  for (const Case& c : cases) {
    Ref<Shape> level = TriangleLevel();
    // The last case shortens the plain array of the normals, so they must not be condensed when
    // the damage is done.
    level->Data()->normals.Expand();
    c.damage(*level);
    bool read = true;
    std::string reason;
    // WriteLevel expects the damaged level to be written without complaint; the refusal has to
    // come from the reader.
    ReadLevel(WriteLevel(*level, 53).bytes, 53, true, &read, &reason);
    EXPECT_FALSE(read) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

TEST(BinarizedLevel, CountsAndSizesPatchedIntoAGoodBodyAreRefused) {
  Ref<Shape> uniform = TriangleLevel();
  const LevelBytes written = WriteLevel(*uniform, 53);
  struct Case {
    const char* what;
    // Offset of the four bytes in the written level that the value replaces.
    size_t at;
    int32_t value;
  };
  const Case cases[] = {
      {"a negative proxy count", 0, -1},
      {"a face data size that disagrees with the faces", static_cast<size_t>(written.ranges.faceStart) + 4, 10},
      {"a face count past the data", static_cast<size_t>(written.ranges.faceStart), 1000},
      {"a vertex data length past the end", static_cast<size_t>(written.ranges.vertexStart), 1 << 20},
  };
  for (const Case& c : cases) {
    std::string bytes = written.bytes;
    std::memcpy(bytes.data() + c.at, &c.value, 4);
    bool read = true;
    ReadLevel(bytes, 53, true, &read);
    EXPECT_FALSE(read) << c.what;
  }
  // The UV set count follows the condensed clip flags and the first set.
  Ref<Shape> flat = new Shape();
  flat->EnsureData();
  const UVPair scale = flat->Data()->uv0.InitRange({0, 0}, {1, 1});
  // Equal clip flags and equal coordinates make both arrays condensed. The triangle used above has
  // differing coordinates, so its set count would lie further on.
  for (int i = 0; i < 3; ++i) flat->AppendVertex({static_cast<float>(i), 0, 0}, {0, 1, 0}, 0, scale, 0.5f, 0.5f);
  const uint16_t face[3] = {0, 1, 2};
  flat->polygons.EnsureFaces().AddFace(face, 3);
  flat->polygons.CloseSection(PolyProperties());
  const LevelBytes flatBytes = WriteLevel(*flat, 53);
  std::string bytes = flatBytes.bytes;
  // Past the length (4), the condensed clip flags (9), the coordinate range (16) and the condensed
  // coordinates (9), so 38 bytes into the block.
  const size_t setCount = static_cast<size_t>(flatBytes.ranges.vertexStart) + 4 + 9 + 16 + 9;
  int32_t count = 0;
  std::memcpy(&count, bytes.data() + setCount, 4);
  // Proves that the offset hits the set count before it is overwritten; after a change of layout
  // the test stops here instead of patching some other field.
  ASSERT_EQ(count, 1);
  count = 3;
  std::memcpy(bytes.data() + setCount, &count, 4);
  bool read = true;
  std::string reason;
  ReadLevel(bytes, 53, true, &read, &reason);
  EXPECT_FALSE(read);
  EXPECT_NE(reason.find("3 texture coordinate sets"), std::string::npos) << reason;
}

}  // namespace binarized_level_test
