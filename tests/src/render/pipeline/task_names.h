#pragma once
// How many of this process's threads the kernel knows by a name.

#include <filesystem>
#include <fstream>
#include <string>

namespace zrn::render_test {

inline size_t CountTasksNamed(const std::string& name) {
  size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string text;
    std::getline(comm, text);
    count += text == name ? 1 : 0;
  }
  return count;
}

}  // namespace zrn::render_test
