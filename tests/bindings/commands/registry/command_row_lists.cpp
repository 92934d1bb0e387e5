#include "tests/bindings/commands/registry/command_row_lists.h"
#include "tests/support/source_tree.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vorn::test {
namespace {

std::string Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "|") + name;
  return text;
}

}  // namespace

std::string TypeText(const GameType& type) {
  std::vector<std::string> names;
  for (int i = 0; i < type.MemberCount(); ++i) names.emplace_back(type.Member(i)->typeName.CStr());
  return Sorted(names);
}

std::string ListedTypes(const std::string& listed) {
  std::vector<std::string> names;
  std::stringstream in(listed);
  for (std::string name; std::getline(in, name, '|');) names.push_back(name);
  return Sorted(names);
}

std::vector<std::string> ListedLines(const char* file) {
  std::ifstream in(vorn::test::SourceTree() / "tests/bindings/commands/registry" / file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vorn::test
