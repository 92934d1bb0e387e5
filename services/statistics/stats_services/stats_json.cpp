/*
 * Writes JSON by two routes and reads it by one. A rapidjson tree goes through StatsNumberWriter,
 * while StatsJsonTextWriter appends straight to its own buffer and lets levels_, a stack with one
 * state per open object or array, decide the separator before each key or value. Nothing there
 * checks the calls, so callers must pair every Start with its End and give a Key before each value
 * in an object. Reading goes over the text twice, first for depth and syntax, then to build the
 * document.
 */
#include "services/statistics/stats_services/stats_json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace StatisticsLib {

// Value::Accept is a template on the writer's type, so this Double is called without being
// virtual. RawValue leaves the separators to the base. Six digits are kept: 1234567 comes out as
// 1.23457e+06.
template <typename Base>
bool StatsNumberWriter<Base>::Double(double value) {
  if (!std::isfinite(value)) return Base::Null();
  char text[64];
  // In the C locale the longest result has 13 characters, as in -1.23457e+308, so nothing is cut
  // and the length is that of the text.
  const int length = std::snprintf(text, sizeof text, "%g", value);
  return Base::RawValue(text, static_cast<size_t>(length), rapidjson::kNumberType);
}

namespace {

using StatsCompactWriter = StatsNumberWriter<rapidjson::Writer<rapidjson::StringBuffer>>;
using StatsPrettyWriter = StatsNumberWriter<rapidjson::PrettyWriter<rapidjson::StringBuffer>>;

// Builds nothing and only counts open objects and arrays; a Start call that returns false makes
// the reader stop with an error. With a limit of 2, [[1]] passes and [[[1]]] stops at the third
// bracket.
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

// Without the flag to stop when done, anything but white space after the root value is a parse
// error.
constexpr unsigned kStatsParseFlags = rapidjson::kParseIterativeFlag;

}  // namespace

StatsJsonTextWriter::StatsJsonTextWriter() {
  Reserve(256);
}
StatsJsonTextWriter::~StatsJsonTextWriter() = default;

// Returns the separator and moves the level on in one step, so it must run exactly once per key or
// value. In {"a":1,"b":2} the key a gets nothing, 1 gets a colon, b a comma and 2 a colon.
char StatsJsonTextWriter::Separator() {
  if (levels_.empty()) return 0;
  char& level = levels_.back();
  switch (level) {
    case kObjectEmpty:
      level = kObjectAfterKey;
      return 0;
    case kObjectAfterKey:
      level = kObjectAfterValue;
      return ':';
    case kObjectAfterValue:
      level = kObjectAfterKey;
      return ',';
    case kArrayEmpty:
      level = kArrayAfterValue;
      return 0;
    default:
      return ',';
  }
}

// At least doubles the capacity, so repeated appending stays cheap: from 256, a need of 257 gives
// 512 and a need of 2000 gives 2000. Pointers into the old buffer are invalid afterwards.
void StatsJsonTextWriter::Reserve(size_t bytes) {
  const size_t capacity = std::max(bytes, capacity_ * 2);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ != 0) std::memcpy(grown.get(), text_.get(), size_);
  text_ = std::move(grown);
  capacity_ = capacity;
}

// Counts the bytes as written before they are, so the caller must fill exactly that many before
// the text is read or grown again.
char* StatsJsonTextWriter::Grow(size_t bytes) {
  const char separator = Separator();
  const size_t needed = size_ + bytes + (separator != 0 ? 1 : 0);
  if (needed > capacity_) Reserve(needed);
  // Taken only after Reserve, which may have moved the text.
  char* out = text_.get() + size_;
  size_ = needed;
  if (separator != 0) *out++ = separator;
  return out;
}

namespace {

// The escapes of rapidjson's Writer: the quote, the backslash and the
// control characters; every other byte as it is. 0 for a byte as it is,
// 'u' for the \u00XX form.
constexpr char EscapeOf(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return c < 0x20 ? 'u' : 0;
  }
}

constexpr auto kEscapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<size_t>(c)] = EscapeOf(static_cast<unsigned char>(c));
  return table;
}();

// Whether any byte needs an escape, eight bytes a step: a byte below 0x20,
// a quote or a backslash.
bool NeedsEscape(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  // A borrow can also mark a byte above a real hit, but the result is nonzero only if some byte is
  // zero, and that is all the caller asks.
  const auto zeroByte = [](uint64_t word) { return (word - kOnes) & ~word & kHigh; };
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    // Per byte, 0x0A - 0x20 gives 0xEA with the high bit set, a hit; 'A' gives 0x21, no hit; 0xC3
    // gives 0xA3, but ~word clears it, so UTF-8 bytes pass.
    const uint64_t control = (word - 0x20 * kOnes) & ~word & kHigh;
    if ((control | zeroByte(word ^ ('"' * kOnes)) | zeroByte(word ^ ('\\' * kOnes))) != 0)
      return true;
  }
  for (; at < text.size(); ++at)
    if (kEscapes[static_cast<unsigned char>(text[at])] != 0) return true;
  return false;
}

}  // namespace

// Measures first, then writes, so that a single Grow call gets the exact length.
void StatsJsonTextWriter::Quoted(std::string_view text) {
  size_t length = text.size() + 2;
  if (NeedsEscape(text)) {
    for (const char c : text) {
      const char escape = kEscapes[static_cast<unsigned char>(c)];
      // The 'u' form turns one byte into six, a short escape into two. The three bytes a, line
      // feed and 0x01 need 3 + 2 + 1 + 5 = 11 with the quotes.
      length += escape == 0 ? 0 : escape == 'u' ? 5 : 1;
    }
  }
  char* out = Grow(length);
  *out++ = '"';
  // Every escape lengthens the text, so an unchanged length means it can be copied as a block.
  if (length == text.size() + 2) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  } else {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      const char escape = kEscapes[byte];
      if (escape == 0) {
        *out++ = c;
        continue;
      }
      *out++ = '\\';
      *out++ = escape;
      if (escape != 'u') continue;
      *out++ = '0';
      *out++ = '0';
      *out++ = kHex[byte >> 4];
      *out++ = kHex[byte & 15];
    }
  }
  *out = '"';
}

void StatsJsonTextWriter::Raw(std::string_view text) {
  std::memcpy(Grow(text.size()), text.data(), text.size());
}

// Goes round Grow because a closing bracket takes no separator; the enclosing level already moved
// on when the matching bracket was opened.
void StatsJsonTextWriter::Close(char bracket) {
  if (size_ == capacity_) Reserve(size_ + 1);
  text_[size_++] = bracket;
}

void StatsJsonTextWriter::StartObject() {
  *Grow(1) = '{';
  // Pushed after Grow, so that the bracket's separator comes from the enclosing level and not from
  // the new one.
  levels_ += static_cast<char>(kObjectEmpty);
}
void StatsJsonTextWriter::EndObject() {
  if (!levels_.empty()) levels_.pop_back();
  Close('}');
}
void StatsJsonTextWriter::StartArray() {
  *Grow(1) = '[';
  levels_ += static_cast<char>(kArrayEmpty);
}
void StatsJsonTextWriter::EndArray() {
  if (!levels_.empty()) levels_.pop_back();
  Close(']');
}
void StatsJsonTextWriter::Key(std::string_view name) {
  Quoted(name);
}
void StatsJsonTextWriter::String(std::string_view text) {
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  Quoted(text.substr(0, text.find('\0')));
}
void StatsJsonTextWriter::Int(int32_t value) {
  char digits[16];
  // The longest value, -2147483648, has 11 characters, so the conversion cannot run out of room.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  Raw(std::string_view(digits, static_cast<size_t>(end - digits)));
}
void StatsJsonTextWriter::Double(double value) {
  if (!std::isfinite(value)) return Null();
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  Raw(std::string_view(text, static_cast<size_t>(length)));
}
void StatsJsonTextWriter::Bool(bool value) {
  Raw(value ? "true" : "false");
}
void StatsJsonTextWriter::Null() {
  Raw("null");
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
  // Cleared first, so that a refusal by the depth check also leaves the document null.
  document.SetNull();
  {
    // The iterative reader keeps the stack off the call stack; the check
    // refuses deep nesting before any value is built.
    rapidjson::MemoryStream memory(text.data(), text.size());
    // This stream passes over a leading UTF-8 byte order mark, which the parser would otherwise
    // refuse.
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
