/*
 * Feeds small XML documents to a SAX reader and compares the flat list of events that a recording
 * subclass collects: start tags with their attributes, texts, end tags and a final "end". Most
 * tests go through one helper, which reads the document from memory and again in tiny pieces, so
 * the expected list is checked against both ways of reading. Tests that need other settings, a
 * stop or a failing stream drive a recorder directly. Problems in the input show up as report
 * lines, which a recorder of the frame functions captures; it has to exist before the parse runs.
 */
#include "banks/xml_sax_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "tests/banks/pieced_stream.h"
#include "tests/banks/sax_recorder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::PiecedStream;
using vorn::test::RecordingFrameFunctions;
using vorn::test::SaxRecorder;
using vorn::test::Slot;
using Events = std::vector<std::string>;

using vorn::test::ReportLogOpen;

// Parses the document with trimming and attribute decoding on, once from
// one block of memory and once in pieces of 3 bytes, and checks that both
// give the same events.
Events Parse(const std::string& document, bool trim = true) {
  SaxRecorder whole;
  whole.SetTrimText(trim);
  whole.SetDecodeAttributeEntities(true);
  QIStrStream in(document.data(), static_cast<int32_t>(document.size()));
  EXPECT_TRUE(whole.Parse(in));

  SaxRecorder pieced;
  pieced.SetTrimText(trim);
  pieced.SetDecodeAttributeEntities(true);
  // With 3 bytes a piece, tags, names and entities are split over several reads: "&amp;" alone
  // spans at least two. A reader that loses state between reads gives other events here.
  PiecedStream pieces(document, 3);
  EXPECT_TRUE(pieced.Parse(pieces));
  // Since this ties the second parse to the first, a caller that compares only the returned list
  // has checked both. Anything the reader reports is therefore reported twice per call.
  EXPECT_EQ(pieced.events, whole.events) << "over pieces of 3 bytes";
  return whole.events;
}

// The expected lists show where tokens end. An unquoted value stops at the first character that is
// neither letter nor digit, so v=ab_c becomes v with "ab" and a second attribute "_c" without a
// value. When lines are joined, blanks before the line break go, the break becomes one blank and
// blanks after it stay: "one\n  two" comes out with 1 + 2 = 3 blanks. Tags are not matched against
// each other, so surplus end tags pass through and the parse still succeeds.
TEST(SaxReaderTest, DocumentsGiveTheirEvents) {
  const struct {
    const char* label;
    std::string document;
    Events events;
  } cases[] = {
      {"declaration, entities in an attribute and in text",
       "<?xml version=\"1.0\"?>\n<Key ID=\"a&amp;b\"> x&lt;y </Key>",
       {"<Key ID=a&b>", "text:x<y", "</Key>", "end"}},
      {"self-closing element", "<a><b/></a>", {"<a>", "<b>", "</b>", "</a>", "end"}},
      {"self-closing element with attributes",
       "<a x='1' y=\"2\" />",
       {"<a x=1 y=2>", "</a>", "end"}},
      {"lines joined by one space",
       "<t>first line   \nsecond\r\nthird</t>",
       {"<t>", "text:first line second third", "</t>", "end"}},
      {"blanks that start a line stay",
       "<t>one\n  two</t>",
       {"<t>", "text:one   two", "</t>", "end"}},
      {"white space inside a line becomes blanks",
       "<t>a\tb</t>",
       {"<t>", "text:a b", "</t>", "end"}},
      {"white space between elements gives no text",
       "<r>\n  <a/>\n</r>",
       {"<r>", "<a>", "</a>", "</r>", "end"}},
      {"attribute without a value", "<e flag other=\"1\">", {"<e flag= other=1>", "end"}},
      {"unquoted value keeps letters and digits", "<e v=ab_c />", {"<e v=ab _c=>", "</e>", "end"}},
      {"spaces around the equals sign", "<e v = \"x y\"/>", {"<e v=x y>", "</e>", "end"}},
      {"element name cut at an underscore",
       "<my_elem a=\"1\"/>",
       {"<my _elem= a=1>", "</my>", "end"}},
      {"comments, instructions and declarations are skipped",
       "<!DOCTYPE r><r><?pi x?>a<!-- note -->b</r>",
       {"<r>", "text:a", "text:b", "</r>", "end"}},
      {"a comment ends at its first '>'",
       "<r><!-- a > b --></r>",
       {"<r>", "text:b -->", "</r>", "end"}},
      {"end tags are reported as they come",
       "<a></b></a></a>",
       {"<a>", "</b>", "</a>", "</a>", "end"}},
      {"text outside any element",
       "before<a/>after",
       {"text:before", "<a>", "</a>", "text:after", "end"}},
      {"unterminated attribute value ends with the data", "<a v=\"open", {"<a v=open>", "end"}},
      {"an empty document", "", {"end"}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Parse(test.document), test.events) << test.label;
  }
}

TEST(SaxReaderTest, EntitiesAndCharacterReferencesAreDecoded) {
  const struct {
    const char* text;
    std::string decoded;
  } cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&AMP;&Lt;", "&<"},           // names compare without case
      {"&#65;&#x42;&#X43;", "ABC"},  // decimal and hexadecimal
      {"caf&#233;", "caf\xC3\xA9"},  // two bytes of UTF-8
      {"&#8364;&#x20AC;", "\xE2\x82\xAC\xE2\x82\xAC"},
      {"&#128512;", "\xF0\x9F\x98\x80"},   // beyond 16 bits
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},  // the last code point
  };
  // Both places are tried because text and attribute values are decoded under separate settings.
  // The numeric cases cover each length of UTF-8: 65 takes one byte, 233 two, 8364 three and
  // 128512 four.
  for (const auto& test : cases) {
    EXPECT_EQ(Parse(std::string("<t>") + test.text + "</t>"),
              (Events{"<t>", "text:" + test.decoded, "</t>", "end"}))
        << test.text;
    EXPECT_EQ(Parse(std::string("<t v=\"") + test.text + "\"/>"),
              (Events{"<t v=" + test.decoded + ">", "</t>", "end"}))
        << test.text << " in an attribute";
  }
}

TEST(SaxReaderTest, AttributeEntitiesAreKeptWhenDecodingIsOff) {
  SaxRecorder reader;
  const std::string document = "<t v=\"a&amp;b\">a&amp;b</t>";
  QIStrStream in(document.data(), static_cast<int32_t>(document.size()));
  // This recorder leaves attribute decoding unset, so the value keeps its "&amp;" while the text
  // is decoded all the same. The setting touches attributes only.
  ASSERT_TRUE(reader.Parse(in));
  EXPECT_EQ(reader.events, (Events{"<t v=a&amp;b>", "text:a&b", "</t>", "end"}));
}

TEST(SaxReaderTest, UnknownAndInvalidEntitiesBecomeAQuestionMark) {
  RecordingFrameFunctions recorder;
  const struct {
    const char* text;
    const char* result;
    const char* reported;
  } cases[] = {
      {"a&nbsp;b", "a?b", "Unknown entity: 'nbsp'"},
      {"a&#0;b", "a?b", "Unknown entity: '#0'"},
      {"a&#xD800;b", "a?b", "Unknown entity: '#xD800'"},      // a surrogate
      {"a&#1114112;b", "a?b", "Unknown entity: '#1114112'"},  // beyond Unicode
      {"a&#12x;b", "a?b", "Unknown entity: '#12x'"},
      {"a&#;b", "a?b", "Unknown entity: '#'"},
  };
  for (const auto& test : cases) {
    // Lines of the previous case must go first, or the check for the report below could be met by
    // an older line.
    recorder.Clear();
    EXPECT_EQ(Parse(std::string("<t>") + test.text + "</t>"),
              (Events{"<t>", std::string("text:") + test.result, "</t>", "end"}))
        << test.text;
    EXPECT_TRUE(recorder.Contains(Slot::ErrF, test.reported)) << test.text;
  }
}

TEST(SaxReaderTest, AStrayAmpersandCannotSwallowTheDocument) {
  RecordingFrameFunctions recorder;
  // Without a ';' within the name limit the name ends there and the rest is
  // read as it stands.
  const std::string tail(40, 'x');
  // The name after the ampersand is cut at 32 characters: "T", the blank and 30 of the 40 x. Those
  // become one question mark, the other 10 x stay as text, and the tags that follow are read
  // normally.
  const Events events = Parse("<t>AT&T " + tail + "</t><u/>");
  const std::string kept = std::string("AT?") + std::string(40 - 30, 'x');
  EXPECT_EQ(events, (Events{"<t>", "text:" + kept, "</t>", "<u>", "</u>", "end"}));
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Unknown entity: 'T " + std::string(30, 'x') + "'"));
}

TEST(SaxReaderTest, WithoutTrimmingBlanksStay) {
  // Line ends are folded even without trimming: the blank, the line break and the blank between b
  // and c come out as two blanks. What trimming adds is the removal of blanks at the ends of a
  // text and of texts that hold nothing but white space, as the next check shows.
  EXPECT_EQ(Parse("<t>  a  b \r\n c  </t>", false),
            (Events{"<t>", "text:  a  b  c  ", "</t>", "end"}));
  EXPECT_EQ(Parse("<r> <a/> </r>", false),
            (Events{"<r>", "text: ", "<a>", "</a>", "text: ", "</r>", "end"}));
}

TEST(SaxReaderTest, LongTextsAndValuesArriveWhole) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "word" + std::to_string(i) + " ";
  // The loop leaves a blank at the end, which trimming would remove from the reported text, so the
  // expected string must not have it either. The text is nearly 8000 characters long and the
  // attribute value 5000.
  text.pop_back();
  const std::string value(5000, 'v');
  EXPECT_EQ(Parse("<t a=\"" + value + "\">" + text + "</t>"),
            (Events{"<t a=" + value + ">", "text:" + text, "</t>", "end"}));
}

TEST(SaxReaderTest, EmptyAttributeNamesAreReportedAndSkipped) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  EXPECT_EQ(Parse("<a c=\"1\" =\"x\" d=\"2\"/>"), (Events{"<a c=1 d=2>", "</a>", "end"}));
  // The report shows the element as far as it was read: c is listed, d is not, because it comes
  // after the nameless attribute. That attribute's value "x" is dropped with it.
  const std::vector<std::string> report = {"XML parsing error: empty attribute name", "  <a",
                                           "    c = \"1\""};
  const std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  // Two parses with three lines each give 6. The check has to end the test on failure, because the
  // next line takes three elements from the list without looking at its size.
  ASSERT_EQ(lines.size(), 2 * report.size()) << "once per parse";
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), report);
}

TEST(SaxReaderTest, ACallbackCanStopTheParse) {
  class StopAtSecond : public SaxRecorder {
   protected:
    void OnStartElement(const RString& name, const SAXAttributes& attributes) override {
      SaxRecorder::OnStartElement(name, attributes);
      // The base class has recorded the element by now, so <b> is still in the list when the parse
      // stops. Its end tag is not.
      if (events.size() == 2) Stop();
    }
  } reader;
  const std::string document = "<a><b></b><c/></a>";
  QIStrStream in(document.data(), static_cast<int32_t>(document.size()));
  // A stop asked for by a callback counts as success; false is kept for failures to read.
  EXPECT_TRUE(reader.Parse(in));
  EXPECT_EQ(reader.events, (Events{"<a>", "<b>"})) << "no end of document after a stop";
}

// Serves its bytes in pieces and reports a read failure after the first.
class FailingStream : public PiecedStream {
 public:
  // The limit is also the piece size, so the first read delivers exactly the bytes before the
  // failure and the next one asks for position failAt.
  FailingStream(std::string bytes, uint64_t failAt)
      : PiecedStream(std::move(bytes), failAt), failAt_(failAt) {}
  // From the limit on, the stream marks itself failed, releases the buffer it was handed and
  // returns one of length 0 at the asked position. The error has to be set along with it, since an
  // empty buffer alone could also be the plain end of the data.
  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    if (position >= failAt_) {
      fail_ = true;
      error_ = LSDiskError;
      current.buffer.Free();
      return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
    }
    return PiecedStream::ReadBuffer(current, position);
  }

 private:
  uint64_t failAt_;
};

TEST(SaxReaderTest, AReadFailureEndsTheParseWithFalse) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  SaxRecorder reader;
  // "<a><b/>" is 7 bytes long, so the failure falls between two tags and both elements before it
  // are complete.
  FailingStream failing("<a><b/><c>never</c></a>", 7);
  EXPECT_FALSE(reader.Parse(failing));
  EXPECT_EQ(reader.events, (Events{"<a>", "<b>", "</b>"})) << "what came before stays";
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "XML parsing error: cannot read the source file"));

  recorder.Clear();
  // A stream whose file could not be opened ends the same way as one that fails halfway, with
  // false and the same line.
  QIFStream missing;
  missing.Open("/nonexistent/folder/strings.xml");
  EXPECT_FALSE(reader.Parse(missing));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "XML parsing error: cannot read the source file"));
}

// Names compare with case, and of two attributes with the same name the first one added is found.
// A name that is absent gives a null pointer, so a result must be checked before use.
TEST(SaxReaderTest, AttributesAreFoundByTheirExactName) {
  SAXAttributes attributes;
  attributes.Add(SAXAttribute{RString("ID"), RString("first")});
  attributes.Add(SAXAttribute{RString("id"), RString("lower")});
  attributes.Add(SAXAttribute{RString("ID"), RString("second")});
  ASSERT_NE(attributes.Find("ID"), nullptr);
  EXPECT_STREQ(attributes.Find("ID")->value.CStr(), "first");
  EXPECT_STREQ(attributes.Find("id")->value.CStr(), "lower");
  EXPECT_EQ(attributes.Find("Id"), nullptr);
}

}  // namespace
