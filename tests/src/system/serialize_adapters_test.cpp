#include "src/system/serialize_adapters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/system/byte_buffer.h"
#include "src/system/iff_input.h"
#include "src/system/static_buffer.h"
#include "src/system/streams.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

using test::EngineLogCapture;

// An output adapter over a growing buffer, and what it wrote.
class Written {
 public:
  explicit Written(StaticBuffer* strings = nullptr) : stream_(&buffer_), out(stream_, strings) {}
  std::string Bytes() const {
    return std::string(reinterpret_cast<const char*>(buffer_.Data()), buffer_.Length());
  }

 private:
  ByteBuffer buffer_;
  CMemoryOutputStream stream_;

 public:
  SerializeOutputAdapter out;
};

TEST(SerializeValues, EveryKindRoundTripsBehindItsTag) {
  Written written;
  SerializeOutputAdapter& out = written.out;
  const SerializeMatrix matrix = {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9),
                                  Vector3(10, 11, 12)};
  const float four[4] = {0.5f, -1, 2, 3};
  const uint32_t six[6] = {1, 2, 3, 4, 5, 0xFFFFFFFF};
  out.WriteBool(true);
  out.WriteBool(false);
  out.WriteByte(200);
  out.WriteShort(-12345);
  out.WriteUInt(0xDEADBEEF);
  out.WriteInt(-7);
  out.WriteFloat(3.25f);
  out.WriteVector(Vector3(1.5f, -2, 8));
  out.WriteVector4(four);
  out.WriteMatrix(matrix);
  out.WriteBlock(six);
  out.WriteString("text");
  out.WriteString("");
  out.WriteString(nullptr);
  EXPECT_FALSE(out.WriteFailed());

  const std::string bytes = written.Bytes();
  CBufferInputStream stream(bytes.data(), bytes.size());
  SerializeInputAdapter in(stream);
  EXPECT_TRUE(in.ReadBool());
  EXPECT_FALSE(in.ReadBool());
  EXPECT_EQ(in.ReadByte(), 200);
  EXPECT_EQ(in.ReadShort(), -12345);
  EXPECT_EQ(in.ReadUInt(), 0xDEADBEEF);
  EXPECT_EQ(in.ReadInt(), -7);
  EXPECT_EQ(in.ReadFloat(), 3.25f);
  EXPECT_EQ(in.ReadVector(), Vector3(1.5f, -2, 8));
  float readFour[4] = {};
  in.ReadVector4(readFour);
  EXPECT_EQ(std::vector<float>(readFour, readFour + 4), std::vector<float>(four, four + 4));
  SerializeMatrix readMatrix;
  in.ReadMatrix(readMatrix);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(readMatrix[i], matrix[i]) << "vector " << i;
  uint32_t readSix[6] = {};
  in.ReadBlock(readSix);
  EXPECT_EQ(std::vector<uint32_t>(readSix, readSix + 6), std::vector<uint32_t>(six, six + 6));
  EXPECT_STREQ(in.ReadString(), "text");
  const char* const empty = in.ReadString();
  ASSERT_NE(empty, nullptr) << "an empty text is not null";
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(in.ReadString(), nullptr);
  EXPECT_FALSE(in.ReadError());
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(SerializeValues, TheByteLayoutOfTagsPayloadsAndTheMatrix) {
  Written written;
  written.out.WriteInt(0x01020304);
  written.out.WriteBool(true);
  written.out.WriteString("ab");
  written.out.WriteString(nullptr);
  EXPECT_EQ(written.Bytes(), std::string("\x09\x04\x03\x02\x01"
                                         "\x03\x01"
                                         "\x00\x09\x02\x00\x00\x00"
                                         "ab"
                                         "\x00\x09\xFF\xFF\xFF\xFF",
                                         21));

  Written matrixWritten;
  const SerializeMatrix matrix = {Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3),
                                  Vector3(4, 4, 4)};
  matrixWritten.out.WriteMatrix(matrix);
  const std::string bytes = matrixWritten.Bytes();
  ASSERT_EQ(bytes.size(), 49u);
  EXPECT_EQ(bytes[0], 16);
  float stored[12];
  std::memcpy(stored, bytes.data() + 1, sizeof stored);
  EXPECT_EQ(stored[0], 3) << "the third axis first";
  EXPECT_EQ(stored[3], 2);
  EXPECT_EQ(stored[6], 1);
  EXPECT_EQ(stored[9], 4) << "the position last";
}

TEST(SerializeStrings, InternedTextsGoByIndexOthersInline) {
  const std::unique_ptr<IStaticBuffer> strings = CreateStaticBuffer(4096, false);
  const char* const interned = strings->Intern("shared name");
  const std::string plain = "shared name";
  Written written(strings.get());
  written.out.WriteString(interned);
  written.out.WriteString(interned);
  written.out.WriteString(plain.c_str());
  written.out.WriteString(strings->Intern("other"));
  ASSERT_EQ(written.out.Strings(), (std::vector<const char*>{interned, strings->Find("other")}));
  const std::string bytes = written.Bytes();
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x09\x00\x00\x00\x80", 6))
      << "index 0 with bit 31 set";

  CBufferInputStream stream(bytes.data(), bytes.size());
  SerializeInputAdapter in(stream);
  const std::string listed = "from the list";
  in.SetStrings({listed.c_str(), "second"});
  const char* const first = in.ReadString();
  EXPECT_EQ(first, listed.c_str());
  EXPECT_EQ(in.ReadString(), first) << "both reads give the same list entry";
  EXPECT_STREQ(in.ReadString(), "shared name") << "a text outside the buffer is inline";
  EXPECT_STREQ(in.ReadString(), "second");
  EXPECT_FALSE(in.ReadError());
}

TEST(SerializeErrors, ShortReadsLongStringsAndBadIndexesSetTheErrorFlag) {
  struct Case {
    const char* what;
    std::string bytes;
    bool readString;
  };
  const Case cases[] = {
      {"a cut integer", std::string("\x09\x01\x02", 3), false},
      {"a cut tag", "", false},
      {"cut characters",
       std::string("\x00\x09\x05\x00\x00\x00"
                   "abc",
                   9),
       true},
      {"longer than the buffer",
       std::string("\x00\x09\x00\x40\x00\x00", 6) + std::string(20000, 'x'), true},
      {"an index outside the list", std::string("\x00\x09\x03\x00\x00\x80", 6), true},
  };
  for (const Case& c : cases) {
    CBufferInputStream stream(c.bytes.data(), c.bytes.size());
    SerializeInputAdapter in(stream);
    if (c.readString) {
      in.ReadString();
    } else {
      in.ReadInt();
    }
    EXPECT_TRUE(in.ReadError()) << c.what;
  }
  // The longest string that fits is read.
  const std::string longest = std::string("\x00\x09\xFF\x3F\x00\x00", 6) + std::string(16383, 'y');
  CBufferInputStream stream(longest.data(), longest.size());
  SerializeInputAdapter in(stream);
  EXPECT_EQ(std::string(in.ReadString()), std::string(16383, 'y'));
  EXPECT_FALSE(in.ReadError());
}

TEST(SerializeReferences, OneEntryPerObjectAndIdsCountedPerStream) {
  const int objectA = 0;
  const int objectB = 0;
  Written written;
  SerializeOutputAdapter& out = written.out;
  out.WriteReference(0, &objectA);
  out.WriteReference(FourCC("ENTY"), &objectA);
  out.WriteReference(FourCC("ITEM"), &objectB);
  out.WriteReference(FourCC("ITEM"), nullptr);
  ASSERT_EQ(out.Toc().size(), 2u) << "null writes no entry";
  EXPECT_EQ(out.Toc()[0].type, FourCC("ENTY")) << "a later type fills the missing one";
  EXPECT_EQ(out.Toc()[0].object, &objectA);
  EXPECT_EQ(out.Toc()[0].classNameIndex, -1);
  EXPECT_FALSE(out.Toc()[0].stored);
  EXPECT_EQ(out.ObjectId(FourCC("XXXX"), &objectB), 2u);
  EXPECT_EQ(out.Toc()[1].type, FourCC("ITEM")) << "a given type stays";
  EXPECT_EQ(written.Bytes(), std::string("\x13\x09\x01\x00\x00\x00"
                                         "\x13\x09\x01\x00\x00\x00"
                                         "\x13\x09\x02\x00\x00\x00"
                                         "\x13\x09\x00\x00\x00\x00",
                                         24))
      << "ids 1 and 2, the same id for the same object, 0 for null";
}

// Reads four references (A, A, B, null) back through a TOC.
class ReferenceReading : public ::testing::Test {
 protected:
  ReferenceReading() {
    Written written;
    written.out.WriteReference(FourCC("ENTY"), &writtenA_);
    written.out.WriteReference(FourCC("ENTY"), &writtenA_);
    written.out.WriteReference(FourCC("ITEM"), &writtenB_);
    written.out.WriteReference(0, nullptr);
    toc_ = written.out.Toc();
    bytes_ = written.Bytes();
  }

  std::vector<SerializeTocEntry> toc_;
  std::string bytes_;
  int createdA_ = 0;
  int createdB_ = 0;

 private:
  int writtenA_ = 0;
  int writtenB_ = 0;
};

TEST_F(ReferenceReading, SharedAndNullReferencesResolveToCreatedObjects) {
  toc_[0].stored = toc_[1].stored = true;
  CBufferInputStream stream(bytes_.data(), bytes_.size());
  SerializeInputAdapter in(stream);
  in.SetToc(toc_);
  in.SetCreatedObject(0, &createdA_);
  in.SetCreatedObject(1, &createdB_);
  EngineLogCapture log;
  EXPECT_EQ(in.ReadReference(FourCC("ENTY")), &createdA_);
  EXPECT_EQ(in.ReadReference(0), &createdA_) << "shared: the same object";
  EXPECT_EQ(in.ReadReference(FourCC("ITEM")), &createdB_);
  EXPECT_EQ(in.ReadReference(FourCC("ITEM")), nullptr);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(in.ReadError());
}

TEST_F(ReferenceReading, UnresolvableReferencesAreLoggedAndReadAsNull) {
  toc_[0].stored = true;  // stored but not created
  toc_[0].classNameIndex = 0;
  toc_[1].stored = false;
  CBufferInputStream stream(bytes_.data(), bytes_.size());
  SerializeInputAdapter in(stream);
  in.SetToc(toc_);
  in.SetClassNames({"Car"});
  EngineLogCapture log;
  EXPECT_EQ(in.ReadReference(FourCC("ENTY")), nullptr);
  EXPECT_EQ(in.ReadReference(FourCC("ITEM")), nullptr) << "mismatched type, then not created";
  EXPECT_EQ(in.ReadReference(0), nullptr);
  ASSERT_EQ(log.Lines().size(), 4u);
  const struct {
    uint32_t level;
    const char* text;
  } expected[] = {
      {4, "SerializeInputAdapter::ReadReference - Not created object. Type 'ENTY', Class 'Car'"},
      {2, "Referencing object as different type. Stored type 'ENTY', referenced as 'ITEM'"},
      {4, "SerializeInputAdapter::ReadReference - Not created object. Type 'ITEM', Class 'Car'"},
      {2, "SerializeInputAdapter::ReadReference - Not stored object. Type '    ', Class 'NULL'"},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log.Lines()[i].level, expected[i].level) << i;
    EXPECT_EQ(log.Lines()[i].channel, kLogChannelSerialize) << i;
    EXPECT_EQ(log.Lines()[i].text, expected[i].text) << i;
  }

  // An id the TOC does not hold.
  CBufferInputStream again(bytes_.data(), bytes_.size());
  SerializeInputAdapter withoutToc(again);
  EngineLogCapture missing;
  EXPECT_EQ(withoutToc.ReadReference(FourCC("ENTY")), nullptr);
  ASSERT_EQ(missing.Lines().size(), 1u);
  EXPECT_EQ(missing.Lines()[0].level, 4u);
  EXPECT_EQ(missing.Lines()[0].text,
            "SerializeInputAdapter::ReadReference - Object not presented in TOC. Type 'ENTY'");
}

TEST(SerializeNesting, AnObjectsReaderSkipsTheDataOfObjectsStoredInsideIt) {
  // The outer object's two integers with an inner object's data between them.
  Written written;
  written.out.WriteInt(11);
  const auto innerStart = static_cast<uint32_t>(written.Bytes().size());
  written.out.WriteInt(99);
  written.out.WriteByte(7);
  const auto innerSize = static_cast<uint32_t>(written.Bytes().size()) - innerStart;
  written.out.WriteInt(22);
  const std::string bytes = written.Bytes();

  std::vector<SerializeTocEntry> toc(2);
  toc[0].dataStart = 0;
  toc[0].dataSize = static_cast<uint32_t>(bytes.size());
  toc[1].dataStart = innerStart;
  toc[1].dataSize = innerSize;
  CBufferInputStream stream(bytes.data(), bytes.size());
  SerializeInputAdapter in(stream);
  in.SetToc(toc);
  in.SetCurrentEntry(0);
  EXPECT_EQ(in.ReadInt(), 11);
  EXPECT_EQ(in.ReadInt(), 22) << "the inner object's data is skipped";
  EXPECT_EQ(in.CurrentEntry(), 1);

  stream.Seek(0);
  in.SetCurrentEntry(-1);
  EXPECT_EQ(in.ReadInt(), 11);
  EXPECT_EQ(in.ReadInt(), 99) << "without a current entry nothing is skipped";
}

}  // namespace
}  // namespace zrn
