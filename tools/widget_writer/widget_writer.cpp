/*
 * Turns an indented text description into an XML document. The text is first split into lines with
 * a depth and words, then each line becomes one element, linked under the nearest line above it
 * that is one level shallower. Only depth is checked, not which keyword may sit under which, so a
 * misplaced keyword still yields XML. The first error ends the work, and the output string is
 * assigned only once the whole tree has been built.
 */
#include "tools/widget_writer/widget_writer.h"

#include <tinyxml.h>

#include <memory>
#include <sstream>
#include <vector>

namespace widget_writer {
namespace {

// The number is the 1-based line in the source text, used in messages; the depth is half the count
// of leading blanks.
struct Line {
  int number;
  int depth;
  std::vector<std::string> words;
};

bool Split(std::string_view text, std::vector<Line>& lines, std::string& error) {
  std::istringstream in{std::string(text)};
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    size_t blanks = raw.find_first_not_of(' ');
    // Blank and comment lines are skipped before the indentation check, so a comment may be
    // indented by any amount, and they still count in the line numbers.
    if (blanks == std::string::npos || raw[blanks] == '#') continue;
    if (blanks % 2 != 0) {
      error = "line " + std::to_string(number) + ": indentation is not a multiple of two";
      return false;
    }
    Line line{number, static_cast<int>(blanks / 2), {}};
    std::istringstream words(raw.substr(blanks));
    for (std::string word; words >> word;) {
      // A word opening with a double quote runs to the word closing it, so
      // a key with blanks ("next left") is one word.
      if (word.size() > 1 && word.front() == '"') {
        // The pieces are rejoined with one blank each, so several blanks inside the quotes shrink
        // to one.
        std::string more;
        while (word.back() != '"' && words >> more) word += ' ' + more;
        if (word.back() == '"') word = word.substr(1, word.size() - 2);
      }
      line.words.push_back(word);
    }
    lines.push_back(std::move(line));
  }
  return true;
}

// Gives an empty string when no words are left, so a property with only a name gets an empty
// value.
std::string Rest(const Line& line, size_t from) {
  std::string joined;
  for (size_t i = from; i < line.words.size(); ++i) {
    if (!joined.empty()) joined += ' ';
    joined += line.words[i];
  }
  return joined;
}

// What each keyword needs at least, and the element it writes.
TiXmlElement* Element(const Line& line, std::string& error) {
  const std::string& key = line.words[0];
  // The count includes the keyword itself, hence one less in the message: an image needs 6,
  // reported as 5 words. On failure the keyword's case is passed over and control falls through to
  // the end of the function with the error already set.
  const auto need = [&](size_t count) {
    if (line.words.size() >= count) return true;
    error = "line " + std::to_string(line.number) + ": '" + key + "' needs " +
            std::to_string(count - 1) + " words";
    return false;
  };
  if (key == "layout") return new TiXmlElement("layout");
  if (key == "styles") return new TiXmlElement("Styles");
  if (key == "group") return new TiXmlElement("Group");
  // The keyword is compared first, so the word count is checked only for the matching case. No
  // element is allocated until both hold, so a refused line leaves nothing to free.
  if (key == "imageset" && need(2)) {
    auto* e = new TiXmlElement("imageset");
    e->SetAttribute("name", line.words[1].c_str());
    return e;
  }
  if (key == "widget" && need(3)) {
    auto* e = new TiXmlElement("widget");
    e->SetAttribute("class", line.words[1].c_str());
    e->SetAttribute("name", line.words[2].c_str());
    return e;
  }
  if (key == "property" && need(2)) {
    auto* e = new TiXmlElement("property");
    e->SetAttribute("name", line.words[1].c_str());
    e->SetAttribute("value", Rest(line, 2).c_str());
    return e;
  }
  if (key == "imagesetfile" && need(3)) {
    auto* e = new TiXmlElement("ImageSet");
    e->SetAttribute("Name", line.words[1].c_str());
    e->SetAttribute("Imagefile", line.words[2].c_str());
    return e;
  }
  if (key == "image" && need(6)) {
    auto* e = new TiXmlElement("Image");
    const char* const names[] = {"Name", "XPos", "YPos", "Width", "Height"};
    for (size_t i = 0; i < 5; ++i) e->SetAttribute(names[i], line.words[i + 1].c_str());
    // Flags may come in either order; other extra words are ignored.
    for (size_t i = 6; i < line.words.size(); ++i) {
      if (line.words[i] == "htile") e->SetAttribute("HorizTile", "true");
      if (line.words[i] == "vtile") e->SetAttribute("VertTile", "true");
    }
    return e;
  }
  if (key == "widgetstyles" && need(2)) {
    auto* e = new TiXmlElement("Widget");
    e->SetAttribute("Name", line.words[1].c_str());
    return e;
  }
  if (key == "style" && need(2)) {
    auto* e = new TiXmlElement("Style");
    e->SetAttribute("Name", line.words[1].c_str());
    // The words are positional, so a font can be given only after an image set.
    if (line.words.size() > 2) e->SetAttribute("ImageSet", line.words[2].c_str());
    if (line.words.size() > 3) e->SetAttribute("Font", line.words[3].c_str());
    return e;
  }
  if ((key == "state" || key == "item") && need(2)) {
    auto* e = new TiXmlElement(key == "state" ? "State" : "Item");
    e->SetAttribute("Name", line.words[1].c_str());
    if (key == "item" && line.words.size() > 2) e->SetAttribute("Image", line.words[2].c_str());
    return e;
  }
  // Keeps the message about too few words if one was set above. The error must therefore be empty
  // on entry for an unknown keyword to be named.
  if (error.empty()) error = "line " + std::to_string(line.number) + ": unknown '" + key + "'";
  return nullptr;
}

}  // namespace

bool Write(std::string_view description, std::string& out, std::string& error) {
  std::vector<Line> lines;
  if (!Split(description, lines, error)) return false;
  if (lines.empty() || lines[0].depth != 0) {
    error = "the description has no top line";
    return false;
  }
  // The document owns each node linked below it and frees the tree on every return, including the
  // failing ones.
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  // Entry d is the parent for a line of depth d, with the document itself at 0.
  std::vector<TiXmlNode*> open{&document};
  for (const Line& line : lines) {
    // After "layout" and a widget at depth 1 there are three entries: depth 2 nests in the widget,
    // while depth 3 would skip a level and is refused. Depth 0 is left to the first line, which
    // keeps a single root element.
    if (line.depth + 1 > static_cast<int>(open.size()) ||
        (line.depth == 0 && open.size() > 1 && &line != &lines[0])) {
      error = "line " + std::to_string(line.number) + ": nested too deep or a second top line";
      return false;
    }
    // Drops the previous sibling and whatever was open below it, so the last entry is this line's
    // parent.
    open.resize(static_cast<size_t>(line.depth) + 1);
    TiXmlElement* const element = Element(line, error);
    if (element == nullptr) return false;
    open.push_back(open.back()->LinkEndChild(element));
  }
  TiXmlPrinter printer;
  document.Accept(&printer);
  out = printer.Str();
  return true;
}

}  // namespace widget_writer
