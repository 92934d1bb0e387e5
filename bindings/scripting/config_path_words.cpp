/*
 * Cuts off one word per call, keeping all state in the caller's position: "a  b" yields "a", "",
 * "b", then false.
 */
#include "bindings/scripting/config_path_words.h"

bool NextConfigPathWord(std::string_view text, size_t& position, std::string_view& word) {
  if (position >= text.size()) {
    word = {};
    return false;
  }
  const size_t space = text.find(' ', position);
  const size_t end = space == std::string_view::npos ? text.size() : space;
  word = text.substr(position, end - position);
  position = space == std::string_view::npos ? text.size() : space + 1;
  return true;
}
