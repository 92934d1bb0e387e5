#pragma once
// Diary links: the short markup that names a diary subject and a record,
// "<log subject="..." record="...">text</log>".

#include <string>

#include "banks/xml_sax_reader.h"
#include "core/strings/rstring.h"

// The markup for the subject, the record key and the shown text.
std::string MakeDiaryLink(const char* subject, const char* recordKey, const char* text);

// Takes the "subject" and "record" of each "log" element.
class DiaryLinkParser final : public SAXParser {
 public:
  const RString& Subject() const { return subject_; }
  const RString& Record() const { return record_; }

 protected:
  void OnStartElement(const RString& name, const SAXAttributes& attributes) override;

 private:
  RString subject_;
  RString record_;
};

// The key the link opens: "subject:record", the subject alone without a
// record, empty without a "log" element or a subject.
std::string ParseDiaryLink(const char* link);
