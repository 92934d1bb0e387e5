#pragma once
// The report lines a call with nothing behind it yet writes once a process
// ("<call>: not present in this build"), and a filter that leaves them out.
//
// Whichever test first uses such a call sees its line, so a test that
// compares whole logs leaves these out to compare only what it caused.

#include <string>
#include <vector>

namespace vorn::test {

inline bool IsOnceOnlyNotice(const std::string& line) {
  return line.find(": not present in this build") != std::string::npos;
}

inline std::vector<std::string> WithoutOnceOnlyNotices(std::vector<std::string> lines) {
  std::erase_if(lines, IsOnceOnlyNotice);
  return lines;
}

}  // namespace vorn::test
