#pragma once
// The XML form of a string table and the hook through which the loader
// reaches alternative file forms:
//
//   <Project><Package><Key ID="STR_HELLO">
//     <Original>Hello</Original><English>Hello</English><Czech>Ahoj</Czech>
//   </Key></Package></Project>
//
// Every element named "Key" or "Text" with an attribute "ID" is a key; each
// element inside it holds the key's text in the language it is named after.
// Element and attribute names compare exactly.

#include <cstdint>

#include "banks/xml_sax_reader.h"
#include "core/strings/rstring.h"

class QFBank;
class QIFStreamB;
class QIStream;
class Stringtable;

// An alternative file form of string tables. The base knows none.
class StringtableExtParserFunctions {
 public:
  virtual ~StringtableExtParserFunctions() = default;
  // Opens the file of this form that stands for the name inside the bank.
  virtual bool OpenInBank(QFBank& bank, const char* name, QIFStreamB& stream) { return false; }
  // Opens the file of this form that stands for the name.
  virtual bool Open(const char* name, QIFStreamB& stream) { return false; }
  // Adds the stream's keys to the table; true when every key had a text in
  // the language.
  virtual bool Parse(QIStream& stream, Stringtable& table, const RString& language) {
    return false;
  }
};

// The XML form. A name ending with ".csv" stands for the same name ending
// with ".xml"; outside a bank any other name stands for itself.
class StringtableXMLParserFunctions : public StringtableExtParserFunctions {
 public:
  bool OpenInBank(QFBank& bank, const char* name, QIFStreamB& stream) override;
  bool Open(const char* name, QIFStreamB& stream) override;
  bool Parse(QIStream& stream, Stringtable& table, const RString& language) override;
};

// The installed hook the loader goes through; never null. Installing null
// restores the XML form. Returns the hook installed before.
StringtableExtParserFunctions& StringtableExtParser();
StringtableExtParserFunctions* InstallStringtableExtParser(
    StringtableExtParserFunctions* functions);

// Tracks keys and their language elements; subclasses decide what a key
// and a language text mean.
class StringtableParserXMLBase : public SAXParser {
 public:
  StringtableParserXMLBase();

 protected:
  void OnStartDocument(QIStream& in) override;
  void OnStartElement(const RString& name, const SAXAttributes& attributes) override;
  void OnEndElement(const RString& name) override;
  void OnCharacters(const RString& text) override;

  virtual void OnKeyStart() = 0;
  virtual void OnLanguageStart() = 0;
  virtual void OnKeyEnd() = 0;
  virtual void OnLanguageEnd() = 0;

  const RString& KeyId() const { return keyId_; }
  const RString& LanguageElement() const { return languageElement_; }
  const RString& LanguageText() const { return languageText_; }

 private:
  void ReportUnexpectedElement() const;

  RString keyElement_;
  RString keyId_;
  RString languageElement_;
  RString languageText_;
};

// Chooses each key's text: the requested language, else "Original", else
// "English", else the first other language.
class StringtableParser : public StringtableParserXMLBase {
 public:
  StringtableParser(Stringtable& table, const RString& language)
      : table_(table), language_(language) {}

  // 4 when every key had a text in the requested language (or there were no
  // keys); otherwise the lowest rank a key's text had.
  int32_t LowestRank() const { return lowestRank_; }

 protected:
  void OnKeyStart() override;
  void OnLanguageStart() override {}
  void OnKeyEnd() override;
  void OnLanguageEnd() override;

 private:
  enum Rank : int32_t {
    kNone = 0,
    kOtherLanguage = 1,
    kEnglish = 2,
    kOriginal = 3,
    kRequested = 4
  };

  Stringtable& table_;
  RString language_;
  RString chosen_;
  int32_t rank_ = kNone;
  int32_t lowestRank_ = kRequested;
};
