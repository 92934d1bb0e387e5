/*
 * Exercises outside_xml::Parse and ParseFile, which put checks in front of TinyXML and return an
 * optional Fault that is empty on success. A text can be turned down for its depth or its bytes
 * before the parser runs, or by the parser itself; ParseFile adds the size cap and the missing
 * file. The tests compare the fault's line, column and reason, and look into the TiXmlDocument
 * where it matters whether the parser has run.
 */
#include "banks/outside_xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Opening tags stand on lines of their own, so the tag at depth n is on line n, column 1. The
// closing tags share the last line.
std::string Nested(int depth, std::string_view name = "bone") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<" + std::string(name) + ">\n";
  for (int i = 0; i < depth; ++i) text += "</" + std::string(name) + ">";
  return text;
}

TEST(OutsideXml, ADeepFileIsRefusedAtTheTagThatPassesTheLimitBeforeParsing) {
  TiXmlDocument document;
  const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, Nested(100000));
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->line, static_cast<int>(outside_xml::kMaxDepth) + 1);
  EXPECT_EQ(fault->column, 1);
  EXPECT_EQ(outside_xml::Describe("skeletons.anim.xml", *fault),
            "skeletons.anim.xml, line 257, column 1: elements nested deeper than 256 levels");
  EXPECT_EQ(document.FirstChild(), nullptr) << "the parser never saw it";

  EXPECT_FALSE(outside_xml::Parse(document, Nested(256)).has_value()) << "the limit itself is read";
  EXPECT_NE(document.RootElement(), nullptr);
}

// Each case is 8 levels deep in the parser's eyes, or not deep at all when
// the markup is skipped: the scan must count as the parser counts.
TEST(OutsideXml, TheDepthScanCountsElementsAsTheParserDoes) {
  // A depth limit of 4 keeps the cases short; the size limit of 1 MiB is far above them, so it
  // cannot be the cause of a refusal.
  const outside_xml::Limits limits{4, 1u << 20};
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const std::string eight = Nested(8, "a");
  // In the case with insert, the opening tags "<a>" plus line break take four bytes each, so
  // offset 16 lies just behind the fourth. The empty element put there is level five, one over the
  // limit.
  const Case cases[] = {
      {"plain nesting", eight, true},
      {"empty siblings do not add up", "<r><a/><a/><a/><a/><a/><a/><a x='/'/></r>", false},
      {"an empty element is a level", Nested(4, "a").insert(16, "<a/>"), true},
      {"a quoted '>' and quote", "<r a='>\"'>" + eight + "</r>", true},
      {"in a comment", "<r><!--" + eight + "--></r>", false},
      {"in character data", "<r><![CDATA[" + eight + "]]></r>", false},
      // "<!-->" opens a comment: its "-->" closes nothing, nor does the
      // "</!" the comment holds.
      {"a comment that opens with its end", "<a><a><a><!--></!--><a><a/></a></a></a></a>", true},
      // A '<' the parser takes as no element (a quote, a digit, a blank)
      // is skipped to its '>': a quote there must not hide what follows.
      {"after a stray quote tag", "<'>" + eight + "'", true},
      {"after a digit tag", "<1 \">" + eight + "\"", true},
      {"after a declaration", "<?xml version='1.0'?><!DOCTYPE r>" + eight, true},
      {"closing tags bring it back", "<r>" + Nested(3, "a") + Nested(3, "b") + "</r>", false},
      {"multi-byte names are names", Nested(8, "\xc3\xa9"), true},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, c.text, limits);
    // Some of these texts are not well formed and may come back with a parser fault. Only a reason
    // about nesting counts as a refusal by the depth scan.
    const bool refused = fault.has_value() && fault->reason.starts_with("elements nested");
    EXPECT_EQ(refused, c.refused) << c.name;
  }
}

TEST(OutsideXml, BytesTheParserWouldRunPastAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    int line;
    int column;
    const char* reason;
  };
  const Case cases[] = {
      {"<a>\n<b>\xc3", 2, 4, "not valid UTF-8 text"},
      {"<a>\xff</a>", 1, 4, "not valid UTF-8 text"},
      {"<a>\r\n<b>\r\xc3", 3, 1, "not valid UTF-8 text"},
      {"<a>\xc3(</a>", 1, 4, "not valid UTF-8 text"},
      {std::string("<a>\n\n x\0</a>", 12), 3, 3, "a NUL byte"},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, c.text);
    ASSERT_TRUE(fault.has_value()) << c.reason;
    EXPECT_EQ(fault->reason, c.reason);
    EXPECT_EQ(fault->line, c.line) << c.reason;
    EXPECT_EQ(fault->column, c.column) << c.reason;
  }
  TiXmlDocument document;
  // Complete sequences of two and three bytes pass and reach the document unchanged.
  EXPECT_FALSE(outside_xml::Parse(document, "<a>caf\xc3\xa9 \xe2\x82\xac</a>").has_value());
  EXPECT_STREQ(document.RootElement()->GetText(), "caf\xc3\xa9 \xe2\x82\xac");
}

TEST(OutsideXml, AParserErrorComesBackAsAFaultWithItsRow) {
  TiXmlDocument document;
  const std::optional<outside_xml::Fault> fault =
      outside_xml::Parse(document, "<s>\n<skeleton>\n<bone></s>");
  ASSERT_TRUE(fault.has_value());
  // The exact row is left to TinyXML, so the test only asks for a usable one.
  EXPECT_GT(fault->line, 0);
  EXPECT_FALSE(fault->reason.empty());
  EXPECT_FALSE(fault->missing);
}

class OutsideXmlFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from sharing a file.
    path_ = testing::TempDir() + "outside_xml_" + std::to_string(getpid()) + ".xml";
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is parsed.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string path_;
};

TEST_F(OutsideXmlFile, AFileOverTheCapIsRefusedByItsSizeAndAMissingOneSaysSo) {
  // 3 + 200 + 4 bytes make the 207 in the message below.
  Write("<a>" + std::string(200, ' ') + "</a>");
  TiXmlDocument document;
  const std::optional<outside_xml::Fault> large =
      outside_xml::ParseFile(document, path_, {outside_xml::kMaxDepth, 100});
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(outside_xml::Describe("a.xml", *large), "a.xml: 207 bytes, over the cap of 100");

  // The same file passes under the default limits, so the cap alone refused it.
  EXPECT_FALSE(outside_xml::ParseFile(document, path_).has_value());
  EXPECT_NE(document.RootElement(), nullptr);

  const std::optional<outside_xml::Fault> missing =
      outside_xml::ParseFile(document, path_ + ".none");
  ASSERT_TRUE(missing.has_value());
  // The flag lets a caller tell an absent file from a bad one without comparing texts.
  EXPECT_TRUE(missing->missing);
}

}  // namespace
