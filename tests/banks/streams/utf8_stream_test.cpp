/*
 * Checks how a file's opening bytes decide its reading: UTF-16 in either byte order comes back as
 * a new UTF-8 stream, and other text comes back through the stream that was passed in. Converted
 * runs a whole file image through ConvertToUtf8Stream and keeps the text and whether the stream
 * stayed the same. FailingFile stands in for a source that stops short of its stated size, to
 * check that the error reaches the reader. The last test drives Utf16ToUtf8Converter directly,
 * where each Convert may end inside a code unit and Finish closes the text.
 */
#include "banks/streams/utf8_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"

namespace {

// Writes no byte order mark; callers put one in front where they need it. U+20AC becomes the bytes
// 20 AC in big-endian order and AC 20 in little-endian order.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Converts a file image and reads back everything the returned stream gives.
class Converted {
 public:
  explicit Converted(std::string file) : file_(std::move(file)) {
    auto input = std::make_unique<QIStrStream>(file_.data(), static_cast<int32_t>(file_.size()));
    // Kept only to compare addresses. Ownership moves into the call below, so the input may be
    // gone by the time SameStream runs and must not be dereferenced.
    input_ = input.get();
    result_ = ConvertToUtf8Stream(std::move(input));
    for (int c = result_->Get(); c >= 0; c = result_->Get()) text_ += static_cast<char>(c);
  }
  const std::string& Text() const { return text_; }
  bool SameStream() const { return result_.get() == input_; }

 private:
  // Declared first and so destroyed last, because the input stream is built on a pointer into it.
  std::string file_;
  const QIStream* input_;
  std::unique_ptr<QIStream> result_;
  std::string text_;
};

// A file whose data stops being delivered after its first bytes, as a disk
// that fails in the middle of a read.
class FailingFile : public QIStream {
 public:
  // The readable count must not exceed the length of the text, since ReadBuffer copies up to it
  // without another check.
  FailingFile(std::string text, uint64_t readable) : text_(std::move(text)), readable_(readable) {}

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    current.buffer.Free();
    // An empty buffer is handed out although GetDataSize still promises more. That gap is what
    // makes this a failure and not a normal end of file.
    if (position >= readable_) return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
    const uint64_t n = readable_ - position;
    Ref<QIStreamBuffer> buffer = new QIStreamBuffer(n);
    std::memcpy(buffer->GetWritableData(), text_.data() + position, n);
    return PosQIStreamBuffer(std::move(buffer), position, n);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>, int32_t,
                     uint64_t, uint64_t) override {
    return true;
  }
  uint64_t GetDataSize() const override { return text_.size(); }
  std::unique_ptr<QIStream> Clone() const override { return nullptr; }

 private:
  std::string text_;
  uint64_t readable_;
};

// The byte order mark U+FEFF as it is stored in little-endian and in big-endian files.
const std::string kLittleMark = "\xFF\xFE";
const std::string kBigMark = "\xFE\xFF";

TEST(ConvertToUtf8StreamTest, Utf16InBothByteOrdersBecomesUtf8) {
  const std::u16string text = u"hi \u00E9\u20AC\r\nok";
  // The accented letter takes two bytes in UTF-8 and the euro sign three. The CR LF pair must come
  // through unchanged.
  const std::string expected = "hi \xC3\xA9\xE2\x82\xAC\r\nok";
  const Converted little(kLittleMark + Utf16(text, false));
  EXPECT_FALSE(little.SameStream());
  EXPECT_EQ(little.Text(), expected);
  const Converted big(kBigMark + Utf16(text, true));
  EXPECT_FALSE(big.SameStream());
  EXPECT_EQ(big.Text(), expected);
}

TEST(ConvertToUtf8StreamTest, OtherTextIsReadAsItIs) {
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  // An incomplete mark is ordinary text, so the bytes already examined have to be given back. The
  // letters behind the escapes are not hex digits, which keeps them out of the escape before them.
  const Case cases[] = {
      {"utf-8 mark skipped", "\xEF\xBB\xBFxyz", "xyz"},
      {"plain text rewound", "abc", "abc"},
      {"single byte", "x", "x"},
      {"empty", "", ""},
      {"half a utf-8 mark", "\xEF\xBBQ", "\xEF\xBBQ"},
      {"two bytes of a utf-8 mark", "\xEF\xBB", "\xEF\xBB"},
  };
  for (const Case& c : cases) {
    const Converted converted(c.file);
    EXPECT_TRUE(converted.SameStream()) << c.name;
    EXPECT_EQ(converted.Text(), c.expected) << c.name;
  }
}

TEST(ConvertToUtf8StreamTest, SurrogatePairAcrossTheChunkBoundaryIsOneCharacter) {
  // The text is read in chunks of 4,096 bytes after the mark; the pair's
  // high half is the chunk's last unit, its low half the next chunk's first.
  std::u16string text(2047, u'a');
  // The 2,047 letters fill 4,094 bytes, so D83D takes the last two bytes of the chunk and DE00 has
  // to be joined to it from the next one.
  text += u"\U0001F600";
  text += u"z";
  const Converted converted(kLittleMark + Utf16(text, false));
  EXPECT_EQ(converted.Text(), std::string(2047, 'a') + "\xF0\x9F\x98\x80z");
}

TEST(ConvertToUtf8StreamTest, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  };
  const Case cases[] = {
      {"high before a letter", u"a\xD83Dz", "a" + replacement + "z"},
      {"lone low", u"a\xDE00z", "a" + replacement + "z"},
      {"high at the end", u"a\xD83D", "a" + replacement},
      {"two highs then a low", u"\xD83D\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Converted(kLittleMark + Utf16(c.text, false)).Text(), c.expected) << c.name;
  }
}

// A file that cannot be read to its end fails the read with its error in
// every form, rather than handing out the part before the failure as the text.
TEST(ConvertToUtf8StreamTest, AReadFailureFailsTheText) {
  const std::string words(6000, 'w');
  // Each image is at least 6,000 bytes long, so the limit of 5,000 below cuts all four forms: both
  // UTF-16 orders, marked UTF-8 and plain text.
  const std::string files[] = {kLittleMark + Utf16(std::u16string(6000, u'w'), false),
                               kBigMark + Utf16(std::u16string(6000, u'w'), true),
                               "\xEF\xBB\xBF" + words, words};
  for (const std::string& file : files) {
    SCOPED_TRACE(file.substr(0, 3));
    std::unique_ptr<QIStream> result =
        ConvertToUtf8Stream(std::make_unique<FailingFile>(file, 5000));
    std::string text;
    for (int c = result->Get(); c >= 0; c = result->Get()) text += static_cast<char>(c);
    EXPECT_TRUE(result->IsFail());
    EXPECT_NE(result->GetError(), LSOK);
    // How much text arrives before the error is left open; it must only be less than the full
    // 6,000 characters.
    EXPECT_LT(text.size(), 6000u);
  }
}

TEST(ConvertToUtf8StreamTest, LastOddByteIsDropped) {
  // The c is half a code unit with no second byte, so it can give no character.
  EXPECT_EQ(Converted(kLittleMark + Utf16(u"ab", false) + "c").Text(), "ab");
}

TEST(Utf16ToUtf8ConverterTest, ChunksOfAnySizeGiveTheSameText) {
  const std::string bytes = Utf16(u"x\u00E9\U0001F600\u20ACy", true);
  QOStrStream whole;
  Utf16ToUtf8Converter wholeConverter(whole, true);
  wholeConverter.Convert(bytes.data(), bytes.size());
  wholeConverter.Finish();

  QOStrStream byByte;
  Utf16ToUtf8Converter byteConverter(byByte, true);
  // Every code unit is split here and the surrogate pair is spread over four calls, so the
  // converter has to carry its state from one call to the next.
  for (const char byte : bytes) byteConverter.Convert(&byte, 1);
  byteConverter.Finish();

  const std::string expected = "x\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xACy";
  // The length comes from GetTotal, so the check does not rely on a terminating zero in the
  // output.
  EXPECT_EQ(std::string(whole.GetData(), whole.GetTotal()), expected);
  EXPECT_EQ(std::string(byByte.GetData(), byByte.GetTotal()), expected);
}

}  // namespace
