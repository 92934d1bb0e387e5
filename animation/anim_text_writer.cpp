/*
 * Builds the text by appending to the caller's string, which must outlive the writer. NewLine ends
 * the previous line, adding the brace that OpenBlock left pending, so a block's values can be
 * written between the two calls.
 */
#include "animation/anim_text_writer.h"

#include <cmath>
#include <cstdio>

namespace zrn {

void AnimTextWriter::NewLine() {
  if (bracePending_) {
    output_ += " {";
    bracePending_ = false;
  }
  if (!atLineStart_) {
    atLineStart_ = true;
    if (!output_.empty()) output_ += '\n';
  }
  ++lines_;
  for (int32_t i = 0; i < depth_; ++i) output_ += indent_;
  atLineStart_ = false;
}

void AnimTextWriter::KeyLine(std::string_view name) {
  NewLine();
  output_ += '#';
  output_ += name;
}

void AnimTextWriter::OpenBlock(std::string_view name) {
  NewLine();
  output_ += '$';
  output_ += name;
  ++depth_;
  bracePending_ = true;
}

void AnimTextWriter::CloseBlock() {
  // The depth drops before NewLine so that the brace lines up with its block's '$' line; the break
  // written after it makes the next NewLine add none.
  if (depth_ > 0) --depth_;
  NewLine();
  output_ += "}\n";
  atLineStart_ = true;
}

void AnimTextWriter::WriteInt(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, " %d", value);
  output_ += text;
}

void AnimTextWriter::WriteFloat(float value, int32_t precision) {
  if (precision < 0) precision = 0;
  if (precision > 30) precision = 30;
  double shown = value;
  if (std::fabs(shown) < std::pow(10.0, -precision)) shown = 0.0;
  char text[400];
  const int length = std::snprintf(text, sizeof text, " %.*f", precision, shown);
  std::string_view written(text, length > 0 ? static_cast<size_t>(length) : 0);
  // Without a point the zeros count: at precision 0, 100 stays " 100", while 2.5000000 becomes 2.5
  // and 2.0000000 stops at 2.0.
  if (written.find('.') != std::string_view::npos) {
    while (written.size() > 2 && written.back() == '0' && written[written.size() - 2] != '.')
      written.remove_suffix(1);
  }
  output_ += written;
}

void AnimTextWriter::WriteWord(std::string_view text) {
  output_ += ' ';
  output_ += text;
}

void AnimTextWriter::WriteQuoted(std::string_view text) {
  output_ += " \"";
  output_ += text;
  output_ += '"';
}

}  // namespace zrn
