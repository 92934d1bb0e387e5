#pragma once
// The writer of the authored animation files' text syntax: key lines,
// blocks indented by their depth with a TAB each, and values separated by
// one blank. A block's values stay on its line before its " {".

#include <cstdint>
#include <string>
#include <string_view>

namespace zrn {

class AnimTextWriter {
 public:
  explicit AnimTextWriter(std::string& output, char indent = '\t')
      : output_(output), indent_(indent) {}

  void NewLine();
  void KeyLine(std::string_view name);
  void OpenBlock(std::string_view name);
  void CloseBlock();

  void WriteInt(int32_t value);
  // "%.*f" with the trailing zeros cut to one digit after the point;
  // magnitudes below 10^-precision are written as 0.
  void WriteFloat(float value, int32_t precision);
  void WriteWord(std::string_view text);
  // Between quotes, without escaping.
  void WriteQuoted(std::string_view text);

  int32_t Depth() const { return depth_; }
  int32_t Lines() const { return lines_; }

 private:
  std::string& output_;
  char indent_;
  int32_t depth_ = 0;
  int32_t lines_ = 0;
  bool bracePending_ = false;
  bool atLineStart_ = false;
};

}  // namespace zrn
