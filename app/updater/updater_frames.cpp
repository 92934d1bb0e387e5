#include "app/updater/updater_frames.h"

std::string FrameUpdaterMessage(std::string_view text) {
  if (text.find_first_of("<>") != std::string_view::npos) return {};
  std::string framed;
  framed.reserve(text.size() + 2);
  framed += '<';
  framed += text;
  framed += '>';
  return framed;
}

bool UpdaterFrameReader::Append(std::string_view bytes) {
  buffer_ += bytes;
  size_t from = 0;
  for (;;) {
    const size_t close = buffer_.find('>', from);
    if (close == std::string::npos) break;
    // The message starts at the last "<" before its ">": anything between an
    // earlier "<" and this one is junk.
    const size_t open = buffer_.rfind('<', close);
    if (open != std::string::npos && open >= from && close > open + 1) {
      messages_.emplace_back(buffer_, open + 1, close - open - 1);
    }
    from = close + 1;
  }
  const size_t lastOpen = buffer_.rfind('<');
  if (lastOpen == std::string::npos || lastOpen < from) {
    buffer_.clear();
  } else {
    buffer_.erase(0, lastOpen);
  }
  if (buffer_.size() > kUpdaterFrameCap) {
    buffer_.clear();
    return false;
  }
  return true;
}

std::string UpdaterFrameReader::PopMessage() {
  if (messages_.empty()) return {};
  std::string message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

void UpdaterFrameReader::Clear() {
  buffer_.clear();
  messages_.clear();
}
