/*
 * Writes the log markup of a diary link and reads it back through a SAX handler, which
 * ParseDiaryLink runs over the whole string before joining the two captured values into one key.
 */
#include "missions/tasks/diary_link.h"

#include <cstring>

#include "banks/streams/input_stream.h"

std::string MakeDiaryLink(const char* subject, const char* recordKey, const char* text) {
  return std::string("<log subject=\"") + subject + "\" record=\"" + recordKey + "\">" + text + "</log>";
}

void DiaryLinkParser::OnStartElement(const RString& name, const SAXAttributes& attributes) {
  if (std::strcmp(name.CStr(), "log") != 0) return;
  const SAXAttribute* const subject = attributes.Find("subject");
  const SAXAttribute* const record = attributes.Find("record");
  // Both fields are set at each log element, so the last one wins and a missing attribute clears
  // what an earlier element left.
  subject_ = subject != nullptr ? subject->value : RString("");
  record_ = record != nullptr ? record->value : RString("");
}

std::string ParseDiaryLink(const char* link) {
  const size_t length = link != nullptr ? std::strlen(link) : 0;
  QIStrStream in(link != nullptr ? link : "", static_cast<int32_t>(length));
  DiaryLinkParser parser;
  parser.Parse(in);
  if (parser.Subject().IsEmpty()) return std::string();
  if (parser.Record().IsEmpty()) return parser.Subject().CStr();
  return std::string(parser.Subject().CStr()) + ":" + parser.Record().CStr();
}
