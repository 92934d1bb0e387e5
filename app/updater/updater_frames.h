#pragma once
// The framing of the updater channel: every message is its text between "<"
// and ">", and texts hold neither character.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// The most bytes of an unfinished message kept while waiting for its ">"; a
// peer that sends more is not speaking the protocol.
inline constexpr size_t kUpdaterFrameCap = 64 * 1024;

// "<text>", or an empty string when the text cannot be framed (it holds "<"
// or ">").
std::string FrameUpdaterMessage(std::string_view text);

// Cuts received bytes into messages.
class UpdaterFrameReader {
 public:
  // Appends bytes and queues every complete message with non-empty contents,
  // in order. Text outside "<...>" is dropped; an unfinished message is kept
  // from its last "<". False when that unfinished message has grown past the
  // cap: the buffer is then emptied and the peer should be dropped.
  bool Append(std::string_view bytes);
  bool HasMessage() const { return !messages_.empty(); }
  // The oldest queued message, or an empty text when none is queued.
  std::string PopMessage();
  // Bytes kept of an unfinished message.
  size_t Pending() const { return buffer_.size(); }
  void Clear();

 private:
  std::string buffer_;
  std::deque<std::string> messages_;
};
