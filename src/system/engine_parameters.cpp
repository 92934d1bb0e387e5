/*
 * Turns the command line into a list of name and value pairs and answers lookups from it. Parse
 * cuts the text into tokens and hands each pair to Add, which appends it to the list and points
 * the index at its position. Get goes from the index into the list, and GetInt reads the text Get
 * finds.
 */
#include "src/system/engine_parameters.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "src/system/log_print.h"

namespace zrn {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsSpace(char c) {
  return IsBlank(c) || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

void EngineParameters::Parse(std::string_view commandLine) {
  std::optional<std::string_view> waiting;
  size_t position = 0;
  while (position < commandLine.size()) {
    // Any white space before a token is skipped: a line break or a carriage
    // return must not stop the reading.
    while (position < commandLine.size() && IsSpace(commandLine[position])) ++position;
    if (position >= commandLine.size()) break;
    std::string_view token;
    if (commandLine[position] == '"') {
      const size_t start = position + 1;
      size_t end = commandLine.find('"', start);
      // An unclosed quote takes the rest of the command line as one token.
      if (end == std::string_view::npos) end = commandLine.size();
      token = commandLine.substr(start, end - start);
      position = end < commandLine.size() ? end + 1 : end;
    } else {
      const size_t start = position;
      while (position < commandLine.size() && !IsSpace(commandLine[position])) ++position;
      token = commandLine.substr(start, position - start);
    }
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
      // A new name ends the wait for a value, so "-a -b 5" stores a as empty and b as "5". A
      // negative value therefore needs the equals form, "-x=-5".
      if (waiting) Add(*waiting, {});
      waiting.reset();
      const std::string_view named = token.substr(1);
      // The first equals sign splits, so "-a=b=c" gives the value "b=c".
      const size_t equals = named.find('=');
      if (equals != std::string_view::npos)
        Add(named.substr(0, equals), named.substr(equals + 1));
      else
        waiting = named;
    } else if (waiting) {
      Add(*waiting, token);
      waiting.reset();
    }
  }
  if (waiting) Add(*waiting, {});
}

void EngineParameters::Add(std::string_view name, std::string_view value) {
  if (name.size() > kMaxTextLength || value.size() > kMaxTextLength) {
    LogPrint(kLogWarning, kLogChannelEngine,
             "Parameter \"%.64s...\" is longer than %zu characters and is ignored",
             std::string(name.substr(0, 64)).c_str(), kMaxTextLength);
    return;
  }
  // Growing a deque at its end moves no element, so texts handed out by Get stay valid through
  // later calls.
  const Parameter& added = list_.emplace_back(Parameter{std::string(name), std::string(value)});
  const auto position = static_cast<uint32_t>(list_.size() - 1);
  index_.Remove(added.name.c_str());
  index_.Insert(added.name.c_str(), position);
}

const char* EngineParameters::Get(const char* name) const {
  if (name == nullptr) return nullptr;
  const uint32_t* const position = index_.FindValue(name);
  return position != nullptr ? list_[*position].value.c_str() : nullptr;
}

int32_t EngineParameters::GetInt(const char* name, int32_t defaultValue) const {
  const char* const value = Get(name);
  if (value == nullptr) return defaultValue;
  // strtoll sets errno on overflow but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(value, &end, 10);
  // Trailing text is ignored: "12ab" gives 12, "ab" gives 0.
  if (end == value) return 0;
  if (errno == ERANGE || number > INT32_MAX || number < INT32_MIN) return defaultValue;
  return static_cast<int32_t>(number);
}

}  // namespace zrn
