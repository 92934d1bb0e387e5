#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/tex_material.h"

namespace tex_material_record_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class Fields {
 public:
  Fields& I32(int32_t value) { return Raw(&value, 4); }
  Fields& F32(float value) { return Raw(&value, 4); }
  Fields& Color(float r, float g, float b, float a) { return F32(r).F32(g).F32(b).F32(a); }
  Fields& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
  Fields& Transform(int32_t source, float scale) {
    I32(source);
    for (int k = 0; k < 12; ++k) F32(k % 4 == 0 && k < 9 ? scale : 0.0f);
    return *this;
  }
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
  if (position != nullptr) *position = in.Tell();
  return read;
}

TEST(TexMaterialRecord, ARecordWrittenReadsBackWithEveryStage) {
  TexMaterial written(RString("data\\rock.rvmat"), MaterialType::Default);
  written.emissive = Color{0.1f, 0.2f, 0.3f, 1.0f};
  written.fifthColor = Color{0.5f, 0.5f, 0.5f, 0.5f};
  written.pixelShaderId = 107;
  written.vertexShaderId = 4;
  written.surfaceName = RString("data\\rock.bisurf");
  written.stageCount = 2;
  written.stages[1].texture = LoadTexture("data\\rock_nohq.paa");
  written.stages[1].transformIndex = 1;
  written.stages[2].texture = LoadTexture("data\\rock_smdi.paa");
  written.transforms[1].uvSource = UVSource::Tex1;
  written.transforms[1].transform.orientation.m[0] = 4.0f;
  written.extraStage.texture = LoadTexture("data\\rock_as.paa");
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(written.SerializeBin(writer));
  const std::string bytes(out.GetData(), out.GetTotal());

  TexMaterial read(RString("data\\rock.rvmat"), MaterialType::Default);
  uint64_t position = 0;
  ASSERT_TRUE(ReadRecord(read, bytes, &position));
  EXPECT_EQ(position, bytes.size());
  EXPECT_TRUE(read.IsLoaded());
  EXPECT_EQ(read.emissive.g, 0.2f);
  EXPECT_EQ(read.fifthColor.a, 0.5f);
  EXPECT_EQ(read.pixelShaderId, 107);
  EXPECT_STREQ(read.surfaceName.CStr(), "data\\rock.bisurf");
  EXPECT_EQ(read.stageCount, 2);
  EXPECT_EQ(read.stages[1].texture.Get(), written.stages[1].texture.Get());
  EXPECT_EQ(read.stages[1].transformIndex, 1);
  EXPECT_EQ(read.StageUVSource(1), UVSource::Tex1);
  EXPECT_EQ(read.transforms[1].transform.orientation.m[0], 4.0f);
  EXPECT_EQ(read.extraStage.texture.Get(), written.extraStage.texture.Get());
}

TEST(TexMaterialRecord, BeforeVersion8EachStageFollowsItsOwnTransform) {
  Fields record;
  record.I32(7);
  for (int c = 0; c < 5; ++c) record.Color(0.1f * static_cast<float>(c), 0, 0, 1);
  record.Color(0.9f, 0.9f, 0.9f, 0.9f);  // the fifth colour's kept copy
  record.F32(2.0f).I32(3).I32(5).I32(0).I32(0);
  record.Text("");       // surface (version 6 on)
  record.I32(1).I32(0);  // one flag word
  record.I32(3);         // stages, and as many transforms
  for (int i = 0; i < 3; ++i) {
    record.Transform(i, static_cast<float>(i + 1));
    record.I32(9).Text(i == 2 ? "data\\detail.paa" : "");  // filter 9 reads as 3
  }
  TexMaterial material(RString("old.rvmat"), MaterialType::Default);
  uint64_t position = 0;
  ASSERT_TRUE(ReadRecord(material, record.Str(), &position));
  EXPECT_EQ(position, record.Str().size());
  EXPECT_EQ(material.stageCount, 2);
  EXPECT_EQ(material.stages[2].transformIndex, 2);
  EXPECT_EQ(material.stages[2].filter, 3);
  EXPECT_NE(material.stages[2].texture.Get(), nullptr);
  EXPECT_EQ(material.transforms[2].transform.orientation.m[0], 3.0f);
  EXPECT_EQ(material.transforms[2].uvSource, UVSource::TexWaterAnim);
  EXPECT_EQ(material.fifthColor.r, 0.9f);
  EXPECT_EQ(material.sixthColor.a, 1.0f);
  EXPECT_EQ(material.seventhColor.b, 0.3f);
  // Transforms past the count are the identity.
  EXPECT_TRUE(material.transforms[5].transform.IsIdentity());
}

TEST(TexMaterialRecord, VersionsAbove13And8AreRefusedWithAMessage) {
  for (const int32_t version : {8, 14}) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Fields record;
    record.I32(version);
    TexMaterial material(RString("new.rvmat"), MaterialType::Default);
    EXPECT_FALSE(ReadRecord(material, record.Str()));
    EXPECT_TRUE(log.Contains(Slot::LstF, "Cannot load material new.rvmat - bad version " + std::to_string(version) +
                                             " (13 expected)"));
  }
}

TEST(TexMaterialRecord, AKnownMaterialReadsALaterRecordIntoATemporaryAndStaysAsItWas) {
  Ref<TexMaterial> known = GetMaterialBank().Request("data\\known_record.rvmat");
  known->pixelShaderId = 11;
  TexMaterial other(RString("x"), MaterialType::Default);
  other.pixelShaderId = 99;
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(other.SerializeBin(writer));
  const std::string bytes = std::string(out.GetData(), out.GetTotal()) + "TAIL";
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream reader(in);
  Ref<TexMaterial> got = GetMaterialBank().RequestFromRecord("DATA\\Known_Record.rvmat", reader, "model.p3d");
  EXPECT_EQ(got.Get(), known.Get());
  EXPECT_EQ(got->pixelShaderId, 11);
  EXPECT_EQ(in.Tell(), bytes.size() - 4);
}

}  // namespace tex_material_record_test
