#include "game/scripting/config_paths.h"

#include <array>
#include <strings.h>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "missions/mission_location.h"

namespace game {

namespace {

// One word as the configuration's look-ups take it: NUL-terminated.
class PathWord {
 public:
  // False when the word does not fit.
  bool Assign(std::string_view word) {
    if (word.size() > kMaxConfigPathWordLength) return false;
    word.copy(text_.data(), word.size());
    text_[word.size()] = '\0';
    return true;
  }
  const char* Text() const { return text_.data(); }

 private:
  std::array<char, kMaxConfigPathWordLength + 1> text_{};
};

// The words of a path, each a view into it; false when the path is too long
// in words or in one word.
class PathWords {
 public:
  bool Split(std::string_view path) {
    while (true) {
      if (count_ == kMaxConfigPathWords) return false;
      const size_t space = path.find(' ');
      const std::string_view word = path.substr(0, space);
      if (word.size() > kMaxConfigPathWordLength) return false;
      words_[count_++] = word;
      if (space == std::string_view::npos) return true;
      path.remove_prefix(space + 1);
      // A single space at the end ends the path.
      if (path.empty()) return true;
    }
  }
  size_t Count() const { return count_; }
  std::string_view operator[](size_t n) const { return words_[n]; }

 private:
  std::array<std::string_view, kMaxConfigPathWords> words_{};
  size_t count_ = 0;
};

bool IsWord(std::string_view word, const char* name) {
  const size_t length = std::char_traits<char>::length(name);
  return word.size() == length && strncasecmp(word.data(), name, length) == 0;
}

ParamEntryPtr WholeClass(ParamClass* cls) {
  return cls != nullptr ? ParamEntryPtr(cls, cls) : ParamEntryPtr();
}

}  // namespace

ConfigPathResult ResolveConfigPath(std::string_view path, const ConfigRoots& roots) {
  if (path.empty()) return {};
  PathWords words;
  if (!words.Split(path)) return {};
  PathWord word;

  // The class looked in is locked once, at the end: the walk holds the entry
  // it stands on, which for a class keeps that class locked.
  ParamClass* lookedIn = nullptr;
  ParamEntryPtr entry;
  if (IsWord(words[0], "configfile")) {
    lookedIn = roots.main;
    entry = WholeClass(lookedIn);
  } else if (IsWord(words[0], "missionconfigfile")) {
    lookedIn = roots.mission;
    entry = WholeClass(lookedIn);
  } else {
    if (roots.main == nullptr) return {};
    lookedIn = roots.main;
    word.Assign(words[0]);
    entry = roots.main->FindEntry(word.Text());
  }

  for (size_t n = 1; n < words.Count() && entry; ++n) {
    ParamClass* const cls = entry->GetClassInterface();
    if (cls == nullptr) return {};
    word.Assign(words[n]);
    ParamEntryPtr found = cls->FindEntry(word.Text());
    lookedIn = cls;
    entry = std::move(found);
  }
  return ConfigPathResult{WholeClass(lookedIn), std::move(entry)};
}

ConfigPathResult ResolveConfigPath(std::string_view path) {
  return ResolveConfigPath(path, ConfigRoots{&GlobalConfig(), &CurrentMissionDescription()});
}

}  // namespace game
