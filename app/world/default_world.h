#pragma once
// The world the server loads when the mission names none: "CfgWorlds" >>
// "initWorld", or the "world" option when "CfgWorlds" has a class of that
// name.

#include <string_view>

class ParamClass;

// The default world's name, held in a fixed member of at most 95
// characters.
class DefaultWorldName {
 public:
  static constexpr size_t kMaxLength = 95;

  // A name that does not fit is refused (reported, the member left empty):
  // a cut name would name some other world.
  bool Set(std::string_view name);
  const char* CStr() const { return text_; }
  bool Empty() const { return text_[0] == 0; }

 private:
  char text_[kMaxLength + 1] = {};
};

// The name chosen from the configuration and the option: empty when the
// option names a world that "CfgWorlds" lacks.
std::string ChooseDefaultWorld(const ParamClass& config, std::string_view worldOption);
