#pragma once
// The statistics library's JSON on rapidjson: compact text with floats in
// the C "%g" form and integers never with a fraction, and a reader that
// refuses documents nested deeper than a limit before building them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace StatisticsLib {

inline constexpr size_t kStatsJsonMaxDepth = 64;

// A rapidjson writer that writes a double as "%g" (six significant digits)
// and a value with no JSON form (infinite, not a number) as null. Its
// members are instantiated in stats_json.cpp only.
template <typename Base>
class StatsNumberWriter : public Base {
 public:
  using Base::Base;
  bool Double(double value);
};

// Compact JSON text written value by value, as the direct service's data
// item exports an event: texts are taken up to their first zero byte. The
// text is the one WriteStatsJson gives for the same values (the same
// escapes and number forms), written straight into one string: an event
// costs no tree and no per-character reload of a buffer's end.
class StatsJsonTextWriter {
 public:
  StatsJsonTextWriter();
  ~StatsJsonTextWriter();
  StatsJsonTextWriter(const StatsJsonTextWriter&) = delete;
  StatsJsonTextWriter& operator=(const StatsJsonTextWriter&) = delete;

  void StartObject();
  void EndObject();
  void StartArray();
  void EndArray();
  void Key(std::string_view name);
  void String(std::string_view text);
  void Int(int32_t value);
  void Double(double value);
  void Bool(bool value);
  void Null();
  std::string Text() const { return std::string(text_.get(), size_); }

 private:
  // What the innermost open object or array holds so far, one character a
  // level (short nesting stays in the string's own bytes).
  enum Level : char {
    kObjectEmpty,
    kObjectAfterKey,
    kObjectAfterValue,
    kArrayEmpty,
    kArrayAfterValue,
  };
  // The separator before a key or value at the current level, or 0.
  char Separator();
  // Room for the separator and the bytes at the text's end; where the
  // bytes go.
  char* Grow(size_t bytes);
  void Reserve(size_t bytes);
  void Close(char bracket);
  void Quoted(std::string_view text);
  void Raw(std::string_view text);

  // Grown without filling: each byte is written once.
  std::unique_ptr<char[]> text_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::string levels_;
};

// Compact: no spaces, no line breaks, members in insertion order.
std::string WriteStatsJson(const rapidjson::Value& value);
// Four spaces of indentation.
std::string WriteStatsJsonPretty(const rapidjson::Value& value);
// False (the document left empty) for text that is not one JSON document
// or that nests objects and arrays deeper than `maxDepth`.
bool ParseStatsJson(std::string_view text, rapidjson::Document& document,
                    size_t maxDepth = kStatsJsonMaxDepth);

}  // namespace StatisticsLib
