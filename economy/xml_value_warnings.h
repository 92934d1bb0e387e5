#pragma once
// Warnings about values of the economy's XML files that are not what their
// field takes: each names the file, the element, the attribute or child as
// written and what is used instead, so an admin finds the line to mend. At
// most kListedPerFile values a file are listed; the rest are counted in one
// line when the file is done.

#include <cstdint>
#include <string>
#include <string_view>

// A whole number as the readers take it (the digits up to the first other
// character, kept within 32 bits) and what was wrong with the text.
struct CheckedWholeNumber {
  int32_t value = 0;
  // Null when the text is a whole number of 32 bits (blanks around it
  // allowed); else why it is not.
  const char* problem = nullptr;
};
CheckedWholeNumber CheckWholeNumber(std::string_view text);

// A number as the C library reads it, and what was wrong with the text. A
// value that is not finite as a float (NaN, infinity, beyond the float
// range) is a problem and leaves value at 0.
struct CheckedFloat {
  float value = 0.0f;
  const char* problem = nullptr;
};
CheckedFloat CheckFloat(std::string_view text);

class XmlValueWarnings {
 public:
  static constexpr int kListedPerFile = 20;

  // The file as lines show it.
  explicit XmlValueWarnings(std::string_view enginePath);
  ~XmlValueWarnings();
  XmlValueWarnings(const XmlValueWarnings&) = delete;
  XmlValueWarnings& operator=(const XmlValueWarnings&) = delete;

  // One value: the element it belongs to ("<type name=\"Hammer\">"), the
  // field as written ("<min>-5</min>", "value=\"NaN\""), what is wrong and
  // what is used instead.
  void Warn(std::string_view element, std::string_view field, std::string_view problem,
            std::string_view used);
  // A line about the file as a whole; not counted against the list.
  void Note(std::string_view text);
  int Count() const { return count_; }

 private:
  std::string file_;
  int count_ = 0;
};

// How a field shows in a warning: a child's text as "<name>text</name>", an
// attribute as name="text"; long texts are cut.
std::string ChildField(std::string_view child, std::string_view text);
std::string AttributeField(std::string_view attribute, std::string_view text);
