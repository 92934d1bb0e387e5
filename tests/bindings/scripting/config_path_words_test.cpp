// The words of a configuration path: split at single spaces, an empty word
// between two spaces, and a space at the end ending the path.

#include "bindings/scripting/config_path_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(std::string_view path) {
  std::vector<std::string> words;
  size_t position = 0;
  std::string_view word;
  while (NextConfigPathWord(path, position, word)) {
    words.emplace_back(word);
    if (words.size() > path.size() + 1) break;
  }
  return words;
}

TEST(ConfigPathWords, SpacesSplitTheWordsAndTwoOfThemGiveAnEmptyOne) {
  const struct {
    const char* path;
    std::vector<std::string> words;
  } cases[] = {
      {"configfile CfgVehicles Car", {"configfile", "CfgVehicles", "Car"}},
      {"a  b", {"a", "", "b"}},
      {"a ", {"a"}},
      {" a", {"", "a"}},
      {"", {}},
      {"word", {"word"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Words(c.path), c.words);
  }
}

}  // namespace
