// physics_trace: walks characters over the course and prints where their
// feet are after every frame ("frame character x y z falling").
//   physics_trace [--simple] [--frames N] [--lanes N] [--rows N]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/physics_trace/course.h"

namespace {

bool ReadCount(const char* text, int& value) {
  char* end = nullptr;
  const long read = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || read <= 0 || read > 100000) return false;
  value = static_cast<int>(read);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: physics_trace [--simple] [--frames N] [--lanes N] [--rows N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool simple = false;
  int frames = 400;
  int lanes = 1;
  int rows = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--simple") {
      simple = true;
    } else if ((argument == "--frames" || argument == "--lanes" || argument == "--rows") && i + 1 < argc) {
      int& target = argument == "--frames" ? frames : (argument == "--lanes" ? lanes : rows);
      if (!ReadCount(argv[++i], target)) return Usage();
    } else {
      return Usage();
    }
  }
  zrn::course::Course course(lanes, rows, simple);
  const std::string trace = zrn::course::FormatTrace(course.Walk(frames));
  std::fwrite(trace.data(), 1, trace.size(), stdout);
  return 0;
}
