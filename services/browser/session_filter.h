#pragma once
// The player's saved filter settings of the server browser, stored by name;
// a tri-state is saved as its name ("none", "required", "without").

#include <cstdint>
#include <map>
#include <string>

enum class TriState : int32_t { None = 0, Required = 1, Without = 2 };

const char* TriStateName(TriState value);
// The tri-state of a saved text: its name, or its number; anything else,
// and any number above 2, is None.
TriState TriStateFromText(const std::string& text);

class SessionFilter {
 public:
  bool filterByPing = true;
  int32_t maxPing = 100;
  TriState passwordedServers = TriState::None;
  TriState favorite = TriState::None;
  TriState friendsPlay = TriState::None;
  TriState previouslyPlayed = TriState::None;
  TriState versionMatch = TriState::None;
  TriState fullServers = TriState::None;
  TriState thirdPerson = TriState::None;
  TriState publicServers = TriState::None;
  TriState accelerateTime = TriState::None;
  // Not saved.
  std::string text;
  bool enabled = true;

  // The saved values by their names; names missing on load keep their
  // values.
  std::map<std::string, std::string> Save() const;
  void Load(const std::map<std::string, std::string>& saved);
};
