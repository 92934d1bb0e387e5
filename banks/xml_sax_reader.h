#pragma once
// The engine's own small XML reader. It reads a document from an input stream
// in one pass and reports the start and end of the document, each element
// with its attributes, each run of text and each end tag to virtual
// operations that a subclass overrides; it builds no tree.
//
// It understands elements, attributes, text, the five predefined entities
// and numeric character references (delivered as UTF-8). Declarations,
// processing instructions and comments are skipped without interpretation
// (each ends at its first '>'). Malformed markup is not rejected: end tags
// are reported as they come, unknown entities become '?', and element names
// hold letters and digits only.

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class QIStream;

struct SAXAttribute {
  RString name;
  RString value;
};

// The attributes of one start tag, in document order.
class SAXAttributes : public AutoArray<SAXAttribute> {
 public:
  // The first attribute of exactly that name (bytes compared), or null.
  const SAXAttribute* Find(const char* name) const;
};

class SAXParser {
 public:
  SAXParser() = default;
  virtual ~SAXParser() = default;
  SAXParser(const SAXParser&) = delete;
  SAXParser& operator=(const SAXParser&) = delete;

  // False when the stream reports a read failure; true when the data ended
  // (after OnEndDocument) or a callback stopped the parse (without it).
  bool Parse(QIStream& in);

  // Ends the parse after the current callback returns.
  void Stop() { stop_ = true; }

  // Skip white space before a text run and remove it after the run.
  void SetTrimText(bool trim) { trimText_ = trim; }
  bool TrimText() const { return trimText_; }
  // Decode entities in attribute values (text is always decoded).
  void SetDecodeAttributeEntities(bool decode) { decodeAttributeEntities_ = decode; }
  bool DecodeAttributeEntities() const { return decodeAttributeEntities_; }

 protected:
  virtual void OnStartDocument(QIStream& in) {}
  virtual void OnEndDocument() {}
  // The attributes live only for the duration of the call.
  virtual void OnStartElement(const RString& name, const SAXAttributes& attributes) {}
  virtual void OnEndElement(const RString& name) {}
  virtual void OnCharacters(const RString& text) {}

 private:
  bool stop_ = false;
  bool trimText_ = false;
  bool decodeAttributeEntities_ = false;
};
