#pragma once
// A SAX reader that writes down what it is told, one line per event:
//   "<name a=1 b=2>", "<name/>" never (a self-closing element gives a start
//   and an end), "text:...", "</name>", "end".

#include <string>
#include <vector>

#include "banks/xml_sax_reader.h"

namespace vorn::test {

class SaxRecorder : public SAXParser {
 public:
  std::vector<std::string> events;

 protected:
  void OnStartDocument(QIStream&) override { events.clear(); }
  void OnEndDocument() override { events.emplace_back("end"); }
  void OnStartElement(const RString& name, const SAXAttributes& attributes) override {
    std::string event = "<" + std::string(name.CStr());
    for (const SAXAttribute& attribute : attributes) {
      event += " " + std::string(attribute.name.CStr()) + "=" + attribute.value.CStr();
    }
    events.push_back(event + ">");
  }
  void OnEndElement(const RString& name) override {
    events.push_back("</" + std::string(name.CStr()) + ">");
  }
  void OnCharacters(const RString& text) override {
    events.push_back("text:" + std::string(text.CStr()));
  }
};

}  // namespace vorn::test
