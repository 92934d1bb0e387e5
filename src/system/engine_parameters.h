#pragma once
// The engine's start-up parameters, parsed from the command-line text: the
// (name, value) pairs in command-line order and an index from name to the
// latest value. Names compare without regard to ASCII case, but the index
// hashes the exact characters, so a lookup spelt differently from the
// command line is normally not found.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "src/system/name_hash_map.h"

namespace zrn {

class EngineParameters {
 public:
  // A name or value longer than this is not taken (a warning names it).
  static constexpr size_t kMaxTextLength = 65535;

  struct Parameter {
    std::string name;
    std::string value;
  };

  EngineParameters() = default;
  EngineParameters(const EngineParameters&) = delete;
  EngineParameters& operator=(const EngineParameters&) = delete;

  // Tokens beginning with '-' or '+' name parameters: "-name=value", or
  // "-name" followed by a value token. A double-quoted token runs to the
  // next quote. A name with no value gets an empty one.
  void Parse(std::string_view commandLine);
  // Appends the pair; a later pair of the same name wins in lookups.
  void Add(std::string_view name, std::string_view value);

  // Null when the parameter was not given; a parameter without a value
  // answers an empty text.
  const char* Get(const char* name) const;
  // The value as a decimal integer: 0 when it is empty or not a number, the
  // default when the parameter is missing or the number is out of range.
  int32_t GetInt(const char* name, int32_t defaultValue) const;

  const std::deque<Parameter>& List() const { return list_; }

 private:
  std::deque<Parameter> list_;
  NameHashTable<uint32_t, AsciiCaseNameCompare> index_;
};

}  // namespace zrn
