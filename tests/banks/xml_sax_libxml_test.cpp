// The SAX reader against libxml2: on documents inside what the reader
// understands (elements, attributes, text without line breaks, the
// predefined entities, character references, comments and processing
// instructions) both must report the same events. libxml2's events are read
// from "xmllint --sax"; the test is skipped where xmllint is not installed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/xml_sax_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using Events = std::vector<std::string>;

// Adjacent text events are merged on both sides: libxml2 splits text at
// entities and comments, the reader at comments.
void AddText(Events& events, const std::string& text) {
  if (!events.empty() && events.back().rfind("SAX.characters(", 0) == 0) {
    events.back().insert(events.back().size() - 1, text);
  } else {
    events.push_back("SAX.characters(" + text + ")");
  }
}

// Writes events in xmllint's SAX1 notation.
class XmllintNotation : public SAXParser {
 public:
  Events events;

 protected:
  void OnStartDocument(QIStream&) override { events = {"SAX.startDocument()"}; }
  void OnEndDocument() override { events.emplace_back("SAX.endDocument()"); }
  void OnStartElement(const RString& name, const SAXAttributes& attributes) override {
    std::string event = std::string("SAX.startElement(") + name.CStr();
    for (const SAXAttribute& attribute : attributes) {
      event += std::string(", ") + attribute.name.CStr() + "='" + attribute.value.CStr() + "'";
    }
    events.push_back(event + ")");
  }
  void OnEndElement(const RString& name) override {
    events.push_back(std::string("SAX.endElement(") + name.CStr() + ")");
  }
  void OnCharacters(const RString& text) override { AddText(events, text.CStr()); }
};

bool XmllintInstalled() {
  return std::system("command -v xmllint > /dev/null 2>&1") == 0;
}

// libxml2's events for the file, or a failure naming what went wrong.
::testing::AssertionResult LibxmlEvents(const std::string& path, Events& events) {
  const std::string command = "xmllint --sax --sax1 --noent '" + path + "' 2>&1";
  FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return ::testing::AssertionFailure() << "cannot run xmllint";
  std::string output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) output.append(chunk, n);
  if (pclose(pipe) != 0) return ::testing::AssertionFailure() << "xmllint failed:\n" << output;

  events.clear();
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.rfind("SAX.setDocumentLocator(", 0) == 0 || line.rfind("SAX.comment(", 0) == 0 ||
        line.rfind("SAX.processingInstruction(", 0) == 0) {
      continue;
    }
    if (line.rfind("SAX.characters(", 0) == 0) {
      // "SAX.characters(<at most 30 bytes>, <length>)"
      const std::string body = line.substr(15, line.size() - 16);
      const size_t comma = body.rfind(", ");
      const std::string text = body.substr(0, comma);
      if (std::to_string(text.size()) != body.substr(comma + 2)) {
        return ::testing::AssertionFailure() << "xmllint cut a text run; keep runs short: " << line;
      }
      AddText(events, text);
      continue;
    }
    events.push_back(line);
  }
  return ::testing::AssertionSuccess();
}

Events ReaderEvents(const std::string& document) {
  XmllintNotation reader;
  reader.SetDecodeAttributeEntities(true);
  QIStrStream in(document.data(), static_cast<int32_t>(document.size()));
  EXPECT_TRUE(reader.Parse(in));
  return reader.events;
}

std::string GeneratedTable() {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project name=\"gen\"><Package>";
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    document += "<Key ID=\"STR_KEY_" + n + "\" v" + n + "='" + n + "&lt;'>";
    document += "<Original>text " + n + " &amp; more</Original>";
    document +=
        i % 3 == 0 ? "<English/>" : "<English>en&#" + std::to_string(200 + i) + ";</English>";
    document += "</Key> ";
  }
  return document + "</Package></Project>";
}

TEST(SaxReaderLibxmlTest, EventsMatchLibxml) {
  if (!XmllintInstalled()) GTEST_SKIP() << "xmllint is not installed";
  const std::vector<std::string> documents = {
      "<?xml version=\"1.0\"?>\n<Key ID=\"a&amp;b\">x&lt;y z</Key>",
      "<root a='1' b=\"two words\"><child/><child x=\"&quot;q&quot;\">t</child> "
      "<e2>&#65;&#x42;&#233;&#8364;&#128512;</e2></root>",
      "<r><!-- a comment --><?pi data?>before<b>bold</b>after</r>",
      "<r>a &gt; b &apos;c&apos; &amp;</r>",
      "<r><a b = \"1\"  c='2' /><a/>  <a></a></r>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<Project><Package>"
      "<Key ID=\"STR_A\"><English>Hello</English><Czech>Ahoj</Czech></Key></Package></Project>\n",
      GeneratedTable(),
  };
  vorn::test::TempDir dir;
  for (size_t i = 0; i < documents.size(); ++i) {
    const std::string path = dir.Write("doc" + std::to_string(i) + ".xml", documents[i]).string();
    Events expected;
    ASSERT_TRUE(LibxmlEvents(path, expected)) << documents[i];
    EXPECT_EQ(ReaderEvents(documents[i]), expected) << documents[i];
  }
}

}  // namespace
