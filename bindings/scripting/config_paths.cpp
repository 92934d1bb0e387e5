#include "bindings/scripting/config_paths.h"

#include <strings.h>

#include "bindings/scripting/config_path_words.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "missions/mission_location.h"

namespace game {

namespace {

// One word as the configuration's look-ups take it: NUL-terminated. Left
// unfilled until a word is copied in, as a lookup is made per word.
class PathWord {
 public:
  void Assign(std::string_view word) {
    word.copy(text_, word.size());
    text_[word.size()] = '\0';
  }
  const char* Text() const { return text_; }

 private:
  char text_[kMaxConfigPathWordLength + 1];
};

// The words of a path in order.
class PathWords {
 public:
  explicit PathWords(std::string_view path) : path_(path) {}
  bool Next(std::string_view& word) { return NextConfigPathWord(path_, position_, word); }

 private:
  std::string_view path_;
  size_t position_ = 0;
};

bool IsWord(std::string_view word, const char* name) {
  const size_t length = std::char_traits<char>::length(name);
  return word.size() == length && strncasecmp(word.data(), name, length) == 0;
}

ParamEntryPtr WholeClass(ParamClass* cls) {
  return cls != nullptr ? ParamEntryPtr(cls, cls) : ParamEntryPtr();
}

}  // namespace

ConfigPathResult ResolveConfigPath(std::string_view path, const ConfigRoots& roots,
                                   bool terminated) {
  if (path.empty()) return {};
  PathWords words(path);
  std::string_view name;
  words.Next(name);
  if (name.size() > kMaxConfigPathWordLength) return {};
  size_t count = 1;
  PathWord word;
  // A word is copied out to be NUL-terminated, but for the last of a path
  // that is.
  const auto text = [&](std::string_view of) {
    if (terminated && of.data() + of.size() == path.data() + path.size()) return of.data();
    word.Assign(of);
    return word.Text();
  };

  // The class looked in is locked once, at the end; the walk holds the entry
  // it stands on, which for a class keeps that class locked. A root needs no
  // lock: it lives as long as the process.
  ParamClass* lookedIn = nullptr;
  ParamClass* current = nullptr;
  ParamEntryPtr entry;
  bool found = true;
  if (IsWord(name, "configfile")) {
    lookedIn = current = roots.main;
    if (current == nullptr) return {};
  } else if (IsWord(name, "missionconfigfile")) {
    lookedIn = current = roots.mission;
    if (current == nullptr) return {};
  } else {
    if (roots.main == nullptr) return {};
    lookedIn = roots.main;
    entry = roots.main->FindEntry(text(name));
    found = static_cast<bool>(entry);
    current = found ? entry->GetClassInterface() : nullptr;
  }

  // The limits are checked as the words are walked, and the words after one
  // not found alone, so that a path too long names nothing however far its
  // walk goes.
  while (found && words.Next(name)) {
    if (++count > kMaxConfigPathWords || name.size() > kMaxConfigPathWordLength) return {};
    // A word after a value.
    if (current == nullptr) return {};
    ParamEntryPtr next = current->FindEntry(text(name));
    lookedIn = current;
    found = static_cast<bool>(next);
    current = found ? next->GetClassInterface() : nullptr;
    entry = std::move(next);
  }
  while (words.Next(name)) {
    if (++count > kMaxConfigPathWords || name.size() > kMaxConfigPathWordLength) return {};
  }
  // A root named alone is its own entry.
  if (found && !entry) return {WholeClass(lookedIn), WholeClass(current)};
  return {WholeClass(lookedIn), std::move(entry)};
}

ConfigPathResult ResolveConfigPath(const char* path) {
  if (path == nullptr) return {};
  return ResolveConfigPath(path, ConfigRoots{&GlobalConfig(), &CurrentMissionDescription()}, true);
}

}  // namespace game
