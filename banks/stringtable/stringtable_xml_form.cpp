/*
 * Finds the XML file that stands for a requested table name and turns its SAX events into table
 * entries. The hook opens a stream, then Parse runs a StringtableParser over it; the base class
 * tracks which key and which language element are open, while the subclass ranks the texts and
 * adds the chosen one when the key closes. An empty keyId_ or languageElement_ means that none is
 * open, so the handlers rely on both being cleared at closing tags. The installed hook is one
 * process-wide pointer.
 */
#include "banks/stringtable/stringtable_xml_form.h"

#include <cstring>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// The ".xml" name a ".csv" name stands for; null text for any other name.
RString XmlNameForCsv(const char* name) {
  const char* const dot = std::strrchr(name, '.');
  if (dot == nullptr || StrICmp(dot, ".csv") != 0) return RString();
  RString stem;
  stem.AssignChars(name, static_cast<size_t>(dot - name));
  return RString::Concat(stem.CStr(), ".xml");
}

StringtableXMLParserFunctions& XmlForm() {
  static StringtableXMLParserFunctions functions;
  return functions;
}

// Null means the XML form is in use. The pointer is not owned, so an installed hook must stay
// alive until another replaces it.
StringtableExtParserFunctions* gInstalled = nullptr;

}  // namespace

bool StringtableXMLParserFunctions::OpenInBank(QFBank& bank, const char* name, QIFStreamB& stream) {
  const RString xmlName = XmlNameForCsv(name);
  if (xmlName.IsNull() || !bank.FileExists(xmlName.CStr())) return false;
  ::OpenInBank(stream, bank, xmlName.CStr());
  return true;
}

bool StringtableXMLParserFunctions::Open(const char* name, QIFStreamB& stream) {
  const RString xmlName = XmlNameForCsv(name);
  const char* const candidate = xmlName.IsNull() ? name : xmlName.CStr();
  if (!FileExists(candidate)) return false;
  stream.AutoOpen(candidate);
  return true;
}

// False does not mean that nothing was loaded: keys reach the table as they close, even when a
// fallback text or a read failure makes the result false.
bool StringtableXMLParserFunctions::Parse(QIStream& stream, Stringtable& table,
                                          const RString& language) {
  StringtableParser parser(table, language);
  const bool read = parser.Parse(stream);
  return read && parser.LowestRank() == 4;
}

StringtableExtParserFunctions& StringtableExtParser() {
  return gInstalled != nullptr ? *gInstalled : XmlForm();
}

StringtableExtParserFunctions* InstallStringtableExtParser(
    StringtableExtParserFunctions* functions) {
  StringtableExtParserFunctions* const previous = &StringtableExtParser();
  gInstalled = functions;
  return previous;
}

StringtableParserXMLBase::StringtableParserXMLBase() {
  SetTrimText(true);
  SetDecodeAttributeEntities(true);
}

void StringtableParserXMLBase::OnStartDocument(QIStream&) {
  keyElement_ = RString();
  keyId_ = RString();
  languageElement_ = RString();
  languageText_ = RString();
}

void StringtableParserXMLBase::ReportUnexpectedElement() const {
  LstF("Unexpected stringtable format inside <Text ID=\"%s\"><%s>", keyId_.CStr(),
       languageElement_.CStr());
}

void StringtableParserXMLBase::OnStartElement(const RString& name,
                                              const SAXAttributes& attributes) {
  if (keyId_.IsEmpty()) {
    if (name == "Text" || name == "Key") {
      keyElement_ = name;
      if (const SAXAttribute* const id = attributes.Find("ID")) {
        keyId_ = id->value;
        languageElement_ = RString();
        OnKeyStart();
      }
    }
    return;
  }
  // An element nested in a language element takes its place: after a "b" element inside "English",
  // the closing tag of "English" finds nothing open and its text is not offered.
  if (!languageElement_.IsEmpty()) ReportUnexpectedElement();
  languageElement_ = name;
  languageText_ = RString();
  OnLanguageStart();
}

void StringtableParserXMLBase::OnEndElement(const RString& name) {
  if (name == keyElement_) {
    if (!languageElement_.IsEmpty()) {
      ReportUnexpectedElement();
      languageElement_ = RString();
    }
    if (!keyId_.IsEmpty()) OnKeyEnd();
    keyId_ = RString();
    keyElement_ = RString();
    return;
  }
  if (!languageElement_.IsEmpty()) {
    OnLanguageEnd();
    languageElement_ = RString();
  }
}

void StringtableParserXMLBase::OnCharacters(const RString& text) {
  if (!languageElement_.IsEmpty()) languageText_ = text;
}

void StringtableParser::OnKeyStart() {
  chosen_ = RString();
  rank_ = kNone;
}

// The order of elements in the file does not decide between ranks. With Czech requested, Original
// (3) is kept when English (2) follows and gives way to Czech (4); with German requested, English
// and Czech leave English at rank 2.
void StringtableParser::OnLanguageEnd() {
  const char* const element = LanguageElement().CStr();
  if (StrICmp(element, language_.CStr()) == 0) {
    // A later text of the requested language replaces an earlier one.
    chosen_ = LanguageText();
    rank_ = kRequested;
  } else if (StrICmp(element, "Original") == 0) {
    if (rank_ < kRequested) {
      chosen_ = LanguageText();
      rank_ = kOriginal;
    }
  } else if (StrICmp(element, "English") == 0) {
    if (rank_ < kOriginal) {
      chosen_ = LanguageText();
      rank_ = kEnglish;
    }
  } else if (rank_ == kNone) {
    chosen_ = LanguageText();
    rank_ = kOtherLanguage;
  }
}

// A key without a language element arrives here with rank 0 and a null chosen_, and is still
// passed to the table.
void StringtableParser::OnKeyEnd() {
  if (rank_ < lowestRank_) lowestRank_ = rank_;
  table_.Add(KeyId(), chosen_);
}
