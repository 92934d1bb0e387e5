#pragma once
// The option file: further command-line options kept in a file (by default
// "Vorn.par"), named by the option "par". A file whose name ends exactly in
// ".par" is configuration text whose text values are options (in the class
// "Arg" when there is one); any other file is a plain list of options, one a
// line, where blank lines and lines starting with '#' are comments.

#include <map>
#include <string>
#include <string_view>

class ParamClass;
class ParamFile;

// Option names compared without regard to ASCII case.
struct OptionNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Option name to value. The first entry of a name is kept: later ones are
// ignored.
class OptionFileMap {
 public:
  // False, changing nothing, when the name is already there.
  bool Add(std::string name, std::string value);
  const std::string* Find(std::string_view name) const;
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::map<std::string, std::string, OptionNameLess> entries_;
};

// Reads the option file into the tree: ".par" as configuration text, any
// other file as a list of lines. Both forms run through the source
// preprocessor, so includes, macros and "//" comments work. A missing or
// unreadable file leaves the tree empty.
void ReadOptionFile(const std::string& path, ParamFile& tree);

// Enters every text value of the class whose first character is '-', '/' or
// '+' into the map, depth first in member order: the name runs from the
// second character to the first '=', the value is the rest (empty without
// '='). Classes named "XBOX" or "DEBUG" (any case) are skipped.
void CollectOptionFileArguments(const ParamClass& options, OptionFileMap& map);

// The options of the file: ReadOptionFile, then CollectOptionFileArguments
// over its class "Arg" when it has one, else over the whole file. Empty when
// the file is missing.
OptionFileMap LoadOptionFile(const std::string& path);
