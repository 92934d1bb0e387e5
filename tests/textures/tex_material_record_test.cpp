/*
 * Checks the binary form of materials by building records field by field, or with the material's
 * own writer, and reading them back through SerializeBin, the record constructor or the bank.
 * Records stand one after another in a stream with no length in front, so many tests compare the
 * stream position after a read with the bytes written: one byte too many or too few would shift
 * all that follows. The later tests read a fixed run of mixed records through streams cut into
 * pieces, with and without a name memo, and compare the results as written-out strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "tests/banks/pieced_stream.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"
#include "textures/tex_material_record_memo.h"

namespace tex_material_record_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Builds a record by appending the raw bytes of each value, in the host's byte order and without
// padding. Each call returns the builder, so a chain reads in the order of the stored fields.
class Fields {
 public:
  Fields& I32(int32_t value) { return Raw(&value, 4); }
  Fields& F32(float value) { return Raw(&value, 4); }
  Fields& Color(float r, float g, float b, float a) { return F32(r).F32(g).F32(b).F32(a); }
  // The closing zero is stored as well, so an empty text takes one byte.
  Fields& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
  Fields& Raw8(uint8_t value) { return Raw(&value, 1); }
  // A generator as stored: the source, then twelve floats, 52 bytes in all.
  Fields& Transform(int32_t source, float scale) {
    I32(source);
    // The first nine floats are the orientation and the last three the position. k = 0, 4 and 8
    // are the diagonal and get the scale; the k < 9 test and the remainder leave all others zero.
    for (int k = 0; k < 12; ++k) F32(k % 4 == 0 && k < 9 ? scale : 0.0f);
    return *this;
  }
  // Returns the builder's own string, so streams made over its data need the builder alive and no
  // further appends.
  const std::string& Str() const { return bytes_; }

 private:
  Fields& Raw(const void* data, size_t n) {
    bytes_.append(static_cast<const char*>(data), n);
    return *this;
  }
  std::string bytes_;
};

// Reads a record from bytes; the position after it through position.
bool ReadRecord(TexMaterial& material, const std::string& bytes, uint64_t* position = nullptr) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  const bool read = material.SerializeBin(stream);
  // Set even when the read fails, so a caller can see how far it got.
  if (position != nullptr) *position = in.Tell();
  return read;
}

// The fields every version holds up to the render flags: five colours (one
// more for 12, two more for 13), the specular again, its power, the two
// shaders and the two modes.
Fields& Head(Fields& record, int32_t version, int32_t pixelShader) {
  // The head takes 120 bytes up to version 11, 136 for version 12 and 152 for version 13, as each
  // added colour is 16 bytes.
  record.I32(version);
  for (int c = 0; c < 5; ++c) record.Color(0.1f * static_cast<float>(c), 0, 0, 1);
  if (version >= 12) record.Color(0.2f, 0.2f, 0.2f, 1);
  if (version >= 13) record.Color(0.3f, 0.3f, 0.3f, 1);
  // No earlier colour holds 0.9, so a specular red of 0.9 after reading proves that this copy is
  // the one used.
  record.Color(0.9f, 0.9f, 0.9f, 0.9f);  // the specular colour's kept copy
  // The last number, 3, is the fog mode, which the test of old versions expects back as FogAlpha.
  record.F32(2.0f).I32(pixelShader).I32(5).I32(2).I32(3);
  return record;
}

TEST(TexMaterialRecord, AVersion13RecordReadsBackEveryField) {
  TexMaterial written(MaterialRequest("data\\rock.rvmat"), true);
  written.emmisive = Color{0.1f, 0.2f, 0.3f, 1.0f};
  written.ambient = Color{0.4f, 0.4f, 0.4f, 1.0f};
  written.diffuse = Color{0.5f, 0.6f, 0.7f, 1.0f};
  written.forcedDiffuse = Color{0.01f, 0.02f, 0.03f, 0.04f};
  written.specular = Color{0.5f, 0.5f, 0.5f, 0.5f};
  written.treeColorization = Color{0.7f, 0.1f, 0.1f, 1.0f};
  written.plantWind = Color{1.0f, 2.0f, 3.0f, 4.0f};
  written.specularPower = 12.5f;
  written.pixelShaderID = PixelShaderID::NormalMapSpecularMap;
  written.vertexShaderID = VertexShaderID::NormalMap;
  written.mainLight = MainLight::Sky;
  written.fogMode = FogMode::Alpha;
  written.renderFlags = RenderFlagBit(RenderFlag::NoZWrite) | RenderFlagBit(RenderFlag::AddBlend);
  written.surfaceInfo = &GetTextBank().NewSurfaceInfo("data\\rock.bisurf");
  // An index and a count again: three stages (0 to 2) but two generators (0 and 1) go into the
  // record.
  written.lastStage = 2;
  written.texGenCount = 2;
  written.stages[1].texture = LoadTexture("data\\rock_nohq.paa");
  written.stages[1].texGen = 1;
  written.stages[1].filter = TextureFilter::Trilinear;
  written.stages[2].texture = LoadTexture("data\\rock_smdi.paa");
  written.stages[2].useWorldEnvMap = true;
  written.texGens[1].uvSource = UVSource::Tex1;
  // A scale and a position keep this transform from being the identity, so the comparison after
  // reading cannot pass on a default.
  written.texGens[1].uvTransform.orientation.m[0] = 4.0f;
  written.texGens[1].uvTransform.position = Vector3(1, 2, 3);
  written.stageTI.texture = LoadTexture("data\\rock_ti.paa");
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(written.SerializeBin(writer));
  const std::string bytes(out.GetData(), out.GetTotal());
  // The version is the record's first four bytes. It is copied out because a char buffer promises
  // no alignment for an int32_t.
  int32_t version = 0;
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, 13);

  TexMaterial read(MaterialRequest("data\\rock.rvmat"), true);
  uint64_t position = 0;
  ASSERT_TRUE(ReadRecord(read, bytes, &position));
  // The reader must stop exactly where the writer did, or the next record in a stream would start
  // at the wrong byte.
  EXPECT_EQ(position, bytes.size());
  EXPECT_TRUE(read.IsLoaded());
  EXPECT_EQ(read.emmisive, written.emmisive);
  EXPECT_EQ(read.ambient, written.ambient);
  EXPECT_EQ(read.diffuse, written.diffuse);
  EXPECT_EQ(read.forcedDiffuse, written.forcedDiffuse);
  EXPECT_EQ(read.specular, written.specular);
  EXPECT_EQ(read.treeColorization, written.treeColorization);
  EXPECT_EQ(read.plantWind, written.plantWind);
  EXPECT_EQ(read.specularPower, 12.5f);
  EXPECT_EQ(read.pixelShaderID, PixelShaderID::NormalMapSpecularMap);
  EXPECT_EQ(read.vertexShaderID, VertexShaderID::NormalMap);
  EXPECT_EQ(read.mainLight, MainLight::Sky);
  EXPECT_EQ(read.fogMode, FogMode::Alpha);
  EXPECT_EQ(read.renderFlags, written.renderFlags);
  ASSERT_NE(read.GetSurfaceInfo(), nullptr);
  EXPECT_STREQ(read.GetSurfaceInfo()->name.CStr(), "data\\rock.bisurf");
  EXPECT_EQ(read.lastStage, 2);
  EXPECT_EQ(read.texGenCount, 2);
  for (int i = 0; i <= 2; ++i) {
    // Pointers can be compared because the written material still holds its textures, and the same
    // name gives the same object. Stage 0 has none, so both sides are null.
    EXPECT_EQ(read.stages[i].texture.Get(), written.stages[i].texture.Get()) << i;
    EXPECT_EQ(read.stages[i].filter, written.stages[i].filter) << i;
    EXPECT_EQ(read.stages[i].texGen, written.stages[i].texGen) << i;
    EXPECT_EQ(read.stages[i].useWorldEnvMap, written.stages[i].useWorldEnvMap) << i;
  }
  EXPECT_EQ(read.texGens[1].uvSource, UVSource::Tex1);
  EXPECT_EQ(read.texGens[1].uvTransform, written.texGens[1].uvTransform);
  EXPECT_EQ(read.stageTI.texture.Get(), written.stageTI.texture.Get());
  // Stages past the count are reset to their own generator.
  EXPECT_EQ(read.stages[12].texGen, 7);
  EXPECT_EQ(read.stages[5].texture.Get(), nullptr);
}

TEST(TexMaterialRecord, BeforeVersion8EachStageFollowsItsOwnGenerator) {
  Fields record;
  // Version 5 stores neither a stage count nor a generator count: there are four pairs, and the
  // reader has to know that.
  Head(record, 5, 0);
  record.I32(1).I32(0);  // one flag word (version 4 on); no surface before 6
  // Four stages, each a generator then a stage: filter (version 5 on) and texture.
  for (int i = 0; i < 4; ++i) {
    // Source i and scale i + 1 mark each generator: number 2 must come back with source 2,
    // TexWaterAnim, and scale 3.
    record.Transform(i, static_cast<float>(i + 1));
    record.I32(9).Text(i == 2 ? "data\\detail.paa" : "");  // filter 9 reads as Anizotropic
  }
  TexMaterial material(MaterialRequest("old.rvmat"), true);
  uint64_t position = 0;
  ASSERT_TRUE(ReadRecord(material, record.Str(), &position));
  EXPECT_EQ(position, record.Str().size());
  EXPECT_EQ(material.lastStage, 2) << "the highest stage with a texture";
  EXPECT_EQ(material.stages[2].texGen, 2);
  EXPECT_EQ(material.stages[3].texGen, 3);
  EXPECT_EQ(material.stages[2].filter, TextureFilter::Anizotropic);
  EXPECT_NE(material.stages[2].texture.Get(), nullptr);
  EXPECT_EQ(material.texGens[2].uvTransform.orientation.m[0], 3.0f);
  EXPECT_EQ(material.texGens[2].uvSource, UVSource::TexWaterAnim);
  EXPECT_EQ(material.specular.r, 0.9f);
  // Version 5 is too old to hold the two added colours, so they keep their defaults: alpha 1 for
  // one and blue 0.3 for the other.
  EXPECT_EQ(material.treeColorization.a, 1.0f);
  EXPECT_EQ(material.plantWind.b, 0.3f);
  EXPECT_EQ(material.GetSurfaceInfo(), nullptr);
  // Only generators 0 to 3 were stored; those above are reset to the identity.
  EXPECT_TRUE(material.texGens[5].uvTransform.IsIdentity());
}

TEST(TexMaterialRecord, OldVersionsReadTheirOwnLayouts) {
  // Version 1: stage 0 and generator 0 are not stored; no flag words.
  {
    Fields record;
    Head(record, 1, 0);
    // Stages start at 1 here, and there is no filter before the texture since that came with
    // version 5. Stage 1 therefore gets the default Anizotropic, and generator 0 its default
    // source Tex.
    for (int i = 1; i < 4; ++i) record.Transform(1, 1.0f).Text(i == 1 ? "data\\one.paa" : "");
    TexMaterial material(MaterialRequest("v1.rvmat"), true);
    uint64_t position = 0;
    ASSERT_TRUE(ReadRecord(material, record.Str(), &position));
    EXPECT_EQ(position, record.Str().size());
    EXPECT_EQ(material.stages[0].texture.Get(), nullptr);
    EXPECT_EQ(material.stages[0].texGen, 0);
    EXPECT_EQ(material.texGens[0].uvSource, UVSource::Tex);
    EXPECT_NE(material.stages[1].texture.Get(), nullptr);
    EXPECT_EQ(material.stages[1].filter, TextureFilter::Anizotropic);
    EXPECT_EQ(material.lastStage, 1);
  }
  // Version 3 has one byte after the fog mode; version 4 has none.
  for (const int32_t version : {3, 4}) {
    Fields record;
    Head(record, version, 0);
    // If this byte were not skipped, every later field would be read one byte early, and the
    // position check would fail.
    if (version == 3) record.Raw8(0x5A);
    // The flags are a count followed by that many words; here one word. A version 3 record has
    // none, so its flags are expected to be 0.
    if (version >= 4) record.I32(1).I32(static_cast<int32_t>(RenderFlagBit(RenderFlag::Road)));
    for (int i = 0; i < 4; ++i) record.Transform(1, 1.0f).Text("");
    TexMaterial material(MaterialRequest("v3.rvmat"), true);
    uint64_t position = 0;
    ASSERT_TRUE(ReadRecord(material, record.Str(), &position)) << version;
    EXPECT_EQ(position, record.Str().size()) << version;
    EXPECT_EQ(material.fogMode, FogMode::FogAlpha) << version;
    EXPECT_EQ(material.renderFlags, version >= 4 ? RenderFlagBit(RenderFlag::Road) : 0u) << version;
  }
}

TEST(TexMaterialRecord, AStageGeneratorPastTheEightReadsAsTheStagesOwnWithALine) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Fields record;
  Head(record, 13, 0);
  // The order in version 13: surface name, flag words, stage count, generator count, all stages,
  // all generators, and last the TI stage.
  record.Text("").I32(1).I32(0);
  record.I32(2).I32(1);  // two stages, one generator
  record.I32(3).Text("").I32(0).Raw8(0);
  // Each stage is filter, texture, generator index, then one byte for the world environment map.
  // Index 12 lies past the eight slots, so stage 1 falls back to generator 1, although only
  // generator 0 is stored in this record.
  record.I32(3).Text("data\\x.paa").I32(12).Raw8(0);
  record.Transform(1, 1.0f);
  record.I32(3).Text("").I32(-4).Raw8(0);  // the TI stage
  TexMaterial material(MaterialRequest("gen.rvmat"), true);
  ASSERT_TRUE(ReadRecord(material, record.Str()));
  EXPECT_EQ(material.stages[1].texGen, 1);
  // The TI stage has no number among the stages, so its bad index of -4 becomes 0.
  EXPECT_EQ(material.stageTI.texGen, 0);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Material gen.rvmat stage 1: texGen 12"));
}

TEST(TexMaterialRecord, StageTextureNamesReadWholeAndLowered) {
  const ReportLinesWhileSilenced reported;
  const std::string longName = "Data\\" + std::string(200, 'Q') + ".PAA";
  struct Case {
    std::string stored;
    // The byte written after the name: both 0 and 0xFF must end it.
    uint8_t end;
    std::string texture;  // empty: none
  };
  // The second name is 209 characters long and must not be cut. The last one gives no texture, yet
  // its bytes must still be consumed so that the fields after it are read in place.
  const Case cases[] = {
      {"Data\\Grass_CO.paa", 0, "data\\grass_co.paa"},
      {longName, 0, "data\\" + std::string(200, 'q') + ".paa"},
      {"data\\ended.paa", 0xFF, "data\\ended.paa"},
      {"C:\\outside.paa", 0, ""},
  };
  for (const Case& c : cases) {
    Fields record;
    Head(record, 13, 0);
    record.Text("").I32(1).I32(0);
    record.I32(1).I32(1);  // one stage, one generator
    record.I32(3);
    // Written byte by byte because Text would always close the name with a zero.
    for (const char ch : c.stored) record.Raw8(static_cast<uint8_t>(ch));
    record.Raw8(c.end).I32(0).Raw8(1);
    record.Transform(1, 1.0f);
    record.I32(3).Text("").I32(0).Raw8(0);  // the TI stage
    TexMaterial material(MaterialRequest("names.rvmat"), true);
    uint64_t position = 0;
    ASSERT_TRUE(ReadRecord(material, record.Str(), &position)) << c.stored;
    EXPECT_EQ(position, record.Str().size()) << c.stored;
    const Ref<Texture>& texture = material.stages[0].texture;
    EXPECT_EQ(texture ? std::string(texture->GetName().CStr()) : std::string(), c.texture);
    // This byte comes after the name and the generator index, so a correct value shows that the
    // name ended at the right byte.
    EXPECT_TRUE(material.stages[0].useWorldEnvMap) << c.stored;
  }
}

TEST(TexMaterialRecord, VersionsAbove13And8FallBackToTheNameWithTheLine) {
  for (const int32_t version : {8, 14}) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Fields record;
    // Nothing follows the version, so the reader must refuse on that number alone.
    record.I32(version);
    QIStrStream in(record.Str().data(), static_cast<int32_t>(record.Str().size()));
    SerializeBinStream stream(in);
    // Each version gets its own name; a name the bank already knows would be answered with the
    // existing material, as the next test shows.
    const std::string name = "#refused_v" + std::to_string(version);
    // Starts as the opposite of what is expected, so the call itself must set it.
    bool refused = false;
    const Ref<TexMaterial> material =
        GetMaterialBank().NewFromStream(name.c_str(), stream, "model.p3d", &refused);
    EXPECT_TRUE(refused);
    ASSERT_TRUE(material);
    EXPECT_TRUE(log.Contains(Slot::LstF, "Cannot load material " + name + " - bad version " +
                                             std::to_string(version) + " (13 expected)"));
    // The name is read instead: a "#" name with no configuration class.
    EXPECT_TRUE(log.Contains(Slot::LstF, "Material " + name + " not found in CfgMaterials"));
    EXPECT_EQ(material->LoadState(), TexMaterial::kLoaded);
    EXPECT_EQ(material->pixelShaderID, PixelShaderID::Normal);
  }
}

TEST(TexMaterialRecord, AKnownMaterialSkipsALaterRecordAndStaysAsItWas) {
  // Holding this Ref keeps the material in the bank, so the later request finds it.
  Ref<TexMaterial> known = GetMaterialBank().Request("#known_record");
  known->pixelShaderID = PixelShaderID::White;
  // The name here does not matter: a record does not hold its material's name, the caller passes
  // it to NewFromStream.
  TexMaterial other(MaterialRequest("x"), true);
  other.pixelShaderID = PixelShaderID::Glass;
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(other.SerializeBin(writer));
  // Four more bytes after the record show where the reader stops.
  const std::string bytes = std::string(out.GetData(), out.GetTotal()) + "TAIL";
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream reader(in);
  Ref<TexMaterial> got = GetMaterialBank().NewFromStream("#Known_Record", reader, "model.p3d");
  EXPECT_EQ(got.Get(), known.Get());
  // The record says Glass, but the material already in the bank keeps White.
  EXPECT_EQ(got->pixelShaderID, PixelShaderID::White);
  // The record is not applied but must still be read through to its end, so the stream stands at
  // TAIL and a following record could be read.
  EXPECT_EQ(in.Tell(), bytes.size() - 4);
}

// Records of several versions and shapes, one after another as a model
// holds them: a version 13 one with a surface, three stages and the TI
// stage, a version 7 and a version 3 one (its byte after the fog mode), and
// a version 13 one whose texture names differ from the first only in case.
std::string MixedRecords() {
  Fields record;
  Head(record, 13, 62);
  // One flag word, 0x42: bits 1 and 6.
  record.Text("data\\rock.bisurf").I32(1).I32(0x42);
  record.I32(3).I32(2);
  record.I32(2).Text("Data\\Rock_CO.paa").I32(1).Raw8(1);
  record.I32(3).Text("").I32(0).Raw8(0);
  // Generator index 9 is past the eight, so this third stage takes its own number, 2.
  record.I32(5).Text("data\\rock_nohq.paa").I32(9).Raw8(0);
  record.Transform(1, 2.0f).Transform(4, 0.5f);
  record.I32(1).Text("data\\rock_ti.paa").I32(1).Raw8(0);
  Head(record, 7, 0);
  record.Text("#sand").I32(1).I32(2);
  // Version 7 stores a stage count, unlike version 5 above, and still pairs each generator with
  // its stage.
  record.I32(2);
  for (int i = 0; i < 2; ++i) record.Transform(1, 3.0f).I32(4).Text("data\\seven.paa");
  Head(record, 3, 0);
  record.Raw8(7);
  for (int i = 0; i < 4; ++i) record.Transform(1, 1.0f).Text(i == 3 ? "data\\three.paa" : "");
  Head(record, 13, 0);
  // A flag count of zero, so no flag word follows.
  record.Text("data\\rock.bisurf").I32(0);
  record.I32(1).I32(1);
  record.I32(3).Text("DATA\\ROCK_co.PAA").I32(0).Raw8(0);
  record.Transform(1, 1.0f);
  record.I32(3).Text("data\\rock_ti.paa").I32(0).Raw8(1);
  // Version 12 has one colour less than 13 but the same order after the head. Its filter 9, its
  // generator index -2 and the TI stage's filter -1 are out of range and exercise the fallbacks.
  Head(record, 12, 0);
  record.Text("").I32(1).I32(0x7);
  record.I32(2).I32(2);
  record.I32(9).Text("data\\twelve.paa").I32(1).Raw8(1);
  record.I32(1).Text("").I32(-2).Raw8(0);
  record.Transform(2, 1.5f).Transform(1, 0.25f);
  record.I32(-1).Text("").I32(0).Raw8(0);
  // Version 11 has neither added colour, but already keeps stages and generators apart and ends
  // with a TI stage.
  Head(record, 11, 0);
  record.Text("#sand").I32(0);
  record.I32(1).I32(1);
  record.I32(4).Text("data\\rock_co.paa").I32(0).Raw8(1);
  record.Transform(1, 2.0f);
  record.I32(0).Text("").I32(0).Raw8(1);
  return record.Str();
}
// Must equal the number of Head calls in MixedRecords: a larger value would read past the end, and
// a smaller one would leave bytes over and fail the check of the final position.
constexpr int kMixedRecords = 6;

// What a read record holds, as the record writer stores it, with the
// fields a record does not store.
std::string Written(TexMaterial& material) {
  QOStrStream out;
  SerializeBinStream writer(out);
  // Only an EXPECT is possible here and in the readers below, since ASSERT macros need a function
  // that returns void.
  EXPECT_TRUE(material.SerializeBin(writer));
  return std::string(out.GetData(), out.GetTotal()) + "|" + std::to_string(material.layerMask) +
         "|" + std::to_string(material.LoadState());
}

// Reads the records from the stream; each one's written form and the
// position after it.
std::vector<std::string> ReadAll(QIStream& in, MaterialRecordMemo* memo) {
  SerializeBinStream stream(in);
  std::vector<std::string> read;
  for (int i = 0; i < kMixedRecords; ++i) {
    bool refused = true;
    // Each record gets a new material, so nothing carries over from one to the next except what
    // the memo keeps.
    TexMaterial material(MaterialRequest("mixed.rvmat"), stream, &refused, memo);
    EXPECT_FALSE(refused) << i;
    read.push_back(Written(material) + "@" + std::to_string(in.Tell()));
  }
  return read;
}

TEST(TexMaterialRecord, RecordsReadAlikeWhereverPiecesEndAndWithTheFilesNameMemo) {
  const std::string bytes = MixedRecords();
  QIStrStream whole(bytes.data(), static_cast<int32_t>(bytes.size()));
  // The unbroken stream without a memo sets the standard for all the other runs.
  const std::vector<std::string> expected = ReadAll(whole, nullptr);
  EXPECT_EQ(whole.Tell(), bytes.size());
  // Size 1 splits every field longer than a byte; 16 is the size of a colour and 17 moves the cuts
  // along from piece to piece. At 1000 the first two records lie whole within one piece.
  for (const uint64_t pieceSize : {1, 3, 5, 16, 17, 64, 1000}) {
    for (const bool withMemo : {false, true}) {
      vorn::test::PiecedStream pieced(bytes, pieceSize);
      // A new memo for every run, so that no run profits from names found in an earlier one.
      MaterialRecordMemo memo;
      EXPECT_EQ(ReadAll(pieced, withMemo ? &memo : nullptr), expected)
          << "pieces of " << pieceSize << (withMemo ? ", memo" : "");
    }
  }
  QIStrStream again(bytes.data(), static_cast<int32_t>(bytes.size()));
  MaterialRecordMemo memo;
  EXPECT_EQ(ReadAll(again, &memo), expected);
}

// Reading into a material that holds an earlier record: what the new record
// does not set is reset (the render flags stay when it holds no flag word).
std::vector<std::string> ReadAllIntoOne(QIStream& in) {
  SerializeBinStream stream(in);
  TexMaterial material(MaterialRequest("mixed.rvmat"), true);
  // A nonzero start, so that flags left over from before a read would show in the written form.
  material.renderFlags = 0x100;
  std::vector<std::string> read;
  for (int i = 0; i < kMixedRecords; ++i) {
    EXPECT_TRUE(material.SerializeBin(stream)) << i;
    read.push_back(Written(material) + "@" + std::to_string(in.Tell()));
  }
  return read;
}

TEST(TexMaterialRecord, RecordsReadIntoAUsedMaterialAlikeWhereverPiecesEnd) {
  const std::string bytes = MixedRecords();
  QIStrStream whole(bytes.data(), static_cast<int32_t>(bytes.size()));
  // This has its own expected result, not the one from new materials, because flags may stay from
  // one record to the next.
  const std::vector<std::string> expected = ReadAllIntoOne(whole);
  for (const uint64_t pieceSize : {1, 7, 1000}) {
    vorn::test::PiecedStream pieced(bytes, pieceSize);
    EXPECT_EQ(ReadAllIntoOne(pieced), expected) << "pieces of " << pieceSize;
  }
}

TEST(TexMaterialRecord, TheNameMemoAnswersWhatTheBanksAnswerAndRetriesWhatFailed) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // More distinct names than the memo keeps, each named twice, and a name
  // outside the data in every record.
  std::vector<std::string> names;
  // A name comes back only after the 39 others, which gives the memo time to drop it.
  for (int i = 0; i < 40; ++i) names.push_back("Data\\Memo_" + std::to_string(i) + ".paa");
  Fields record;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) {
      Head(record, 13, 0);
      record.Text(round == 0 ? "#grass" : "#GRASS").I32(0);
      record.I32(2).I32(1);
      record.I32(3).Text(name.c_str()).I32(0).Raw8(0);
      record.I32(3).Text("C:\\outside.paa").I32(0).Raw8(0);
      record.Transform(1, 1.0f);
      record.I32(3).Text("").I32(0).Raw8(0);
    }
  }
  QIStrStream in(record.Str().data(), static_cast<int32_t>(record.Str().size()));
  SerializeBinStream stream(in);
  MaterialRecordMemo memo;
  for (size_t i = 0; i < 2 * names.size(); ++i) {
    bool refused = true;
    TexMaterial material(MaterialRequest("memo.rvmat"), stream, &refused, &memo);
    ASSERT_FALSE(refused) << i;
    // With 40 names, record 45 holds name 5 again.
    const std::string& name = names[i % names.size()];
    // The expected texture comes straight from LoadTexture with the lowered name, so a wrong
    // answer from the memo would show as another pointer.
    EXPECT_EQ(material.stages[0].texture.Get(),
              LoadTexture(LowerCaseName(name.c_str()).c_str()).Get())
        << name;
    EXPECT_EQ(material.stages[1].texture.Get(), nullptr);
    ASSERT_NE(material.GetSurfaceInfo(), nullptr);
    // The bank is asked in the spelling this record used, so the memo must agree with it whether
    // or not the bank heeds case.
    EXPECT_EQ(material.GetSurfaceInfo(),
              &GetTextBank().NewSurfaceInfo(i < names.size() ? "#grass" : "#GRASS"));
  }
  size_t outside = 0;
  for (const std::string& text : log.Texts(Slot::LstF))
    outside += text.find("c:\\outside.paa lies outside the data") != std::string::npos ? 1 : 0;
  // All 80 records name the outside texture, so 80 lines are expected; had the memo kept the
  // failure, there would be fewer.
  EXPECT_EQ(outside, 2 * names.size()) << "a name that failed is reported each time";
}

}  // namespace tex_material_record_test
