#include "services/statistics/stats_services/stats_json.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace StatisticsLib {

template <typename Base>
bool StatsNumberWriter<Base>::Double(double value) {
  if (!std::isfinite(value)) return Base::Null();
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  return Base::RawValue(text, static_cast<size_t>(length), rapidjson::kNumberType);
}

namespace {

using StatsCompactWriter = StatsNumberWriter<rapidjson::Writer<rapidjson::StringBuffer>>;
using StatsPrettyWriter = StatsNumberWriter<rapidjson::PrettyWriter<rapidjson::StringBuffer>>;

class StatsDepthCheck : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StatsDepthCheck> {
 public:
  explicit StatsDepthCheck(size_t maxDepth) : maxDepth_(maxDepth) {}
  bool StartObject() { return ++depth_ <= maxDepth_; }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    return true;
  }
  bool StartArray() { return ++depth_ <= maxDepth_; }
  bool EndArray(rapidjson::SizeType) {
    --depth_;
    return true;
  }

 private:
  size_t maxDepth_;
  size_t depth_ = 0;
};

constexpr unsigned kStatsParseFlags = rapidjson::kParseIterativeFlag;

// Where a text is cut: its first zero byte.
rapidjson::SizeType StatsTextLength(const std::string& text) {
  return static_cast<rapidjson::SizeType>(std::char_traits<char>::length(text.c_str()));
}

}  // namespace

StatsJsonTextWriter::StatsJsonTextWriter() : writer_(buffer_) {}
StatsJsonTextWriter::~StatsJsonTextWriter() = default;
void StatsJsonTextWriter::StartObject() { writer_.StartObject(); }
void StatsJsonTextWriter::EndObject() { writer_.EndObject(); }
void StatsJsonTextWriter::StartArray() { writer_.StartArray(); }
void StatsJsonTextWriter::EndArray() { writer_.EndArray(); }
void StatsJsonTextWriter::Key(const std::string& name) {
  writer_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}
void StatsJsonTextWriter::String(const std::string& text) {
  writer_.String(text.c_str(), StatsTextLength(text));
}
void StatsJsonTextWriter::Int(int32_t value) { writer_.Int(value); }
void StatsJsonTextWriter::Double(double value) { writer_.Double(value); }
void StatsJsonTextWriter::Bool(bool value) { writer_.Bool(value); }
void StatsJsonTextWriter::Null() { writer_.Null(); }
std::string StatsJsonTextWriter::Text() const {
  return std::string(buffer_.GetString(), buffer_.GetSize());
}

std::string WriteStatsJson(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  StatsCompactWriter writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string WriteStatsJsonPretty(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  StatsPrettyWriter writer(buffer);
  writer.SetIndent(' ', 4);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool ParseStatsJson(std::string_view text, rapidjson::Document& document, size_t maxDepth) {
  document.SetNull();
  {
    // The iterative reader keeps the stack off the call stack; the check
    // refuses deep nesting before any value is built.
    rapidjson::MemoryStream memory(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    rapidjson::Reader reader;
    StatsDepthCheck check(maxDepth);
    if (reader.Parse<kStatsParseFlags>(input, check).IsError()) return false;
  }
  rapidjson::MemoryStream memory(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
  document.ParseStream<kStatsParseFlags>(input);
  if (document.HasParseError()) {
    document.SetNull();
    return false;
  }
  return true;
}

}  // namespace StatisticsLib
