/*
 * Puts a static callback into the engine log's sink and appends each line it receives to one
 * static vector, which the tests search by substring. Construction empties the vector; destruction
 * puts the previous sink back and empties it again. As the vector belongs to no instance, a second
 * capture inside the first would wipe the first one's lines.
 */
#pragma once
// The animation tests' capture of the engine log's lines, one capture at a
// time.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "src/system/engine_log.h"

namespace zrn::animation_test {

struct LoggedLine {
  uint32_t level;
  uint32_t channel;
  std::string text;
};

class LogLines {
 public:
  LogLines() : previous_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~LogLines() {
    SetEngineLogSink(previous_);
    Lines().clear();
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  static std::vector<LoggedLine>& Lines() {
    static std::vector<LoggedLine> lines;
    return lines;
  }
  // Lines holding the text.
  size_t Count(const std::string& part) const {
    return static_cast<size_t>(std::count_if(Lines().begin(), Lines().end(), [&](const LoggedLine& line) {
      return line.text.find(part) != std::string::npos;
    }));
  }
  // The first match, pointing into the vector: another logged line may move it.
  const LoggedLine* Find(const std::string& part) const {
    for (const LoggedLine& line : Lines())
      if (line.text.find(part) != std::string::npos) return &line;
    return nullptr;
  }

 private:
  static void Capture(uint32_t level, uint32_t channel, const char* text) {
    Lines().push_back({level, channel, text});
  }

  EngineLogSink previous_;
};

}  // namespace zrn::animation_test
