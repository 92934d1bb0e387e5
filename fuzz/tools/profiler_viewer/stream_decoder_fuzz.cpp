// Decodes arbitrary bytes as the profiler link's stream. Fed in one piece or
// in pieces of any size, the decoder must give the same messages and stop at
// the same error.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "tools/profiler_viewer/stream_decoder.h"

namespace stream_decoder_fuzz {

namespace {

using profiler_viewer::Counter;
using profiler_viewer::Message;
using profiler_viewer::Node;
using profiler_viewer::StreamDecoder;

// Writes a node depth first, with its children inside braces, so two trees with the same nodes but
// different nesting give different text.
void Describe(const Node& node, std::string& out) {
  out += node.tag + '|' + node.description + '|' + std::to_string(node.samples.size());
  for (const auto& sample : node.samples) {
    out += ',' + std::to_string(sample.start) + ':' + std::to_string(sample.end) + ':' +
           std::to_string(sample.processor);
  }
  out += '{';
  for (const Node& child : node.children) Describe(child, out);
  out += '}';
}

void Describe(const Counter& counter, std::string& out) {
  out += counter.name + '=' + std::to_string(counter.value) + '{';
  for (const Counter& child : counter.children) Describe(child, out);
  out += '}';
}

// The comparison of the two runs sees only what is written here: a message field left out of this
// text could differ between them unnoticed.
std::string Describe(const Message& message) {
  std::string out = std::to_string(static_cast<int>(message.kind)) + ' ' +
                    std::to_string(message.frequency) + ' ' + std::to_string(message.recording);
  const auto& frame = message.frame;
  out += ' ' + std::to_string(frame.appActive) + ' ' + std::to_string(frame.length) + ' ' +
         std::to_string(frame.counterCount) + " removed";
  for (const int32_t thread : frame.removedThreads) out += ' ' + std::to_string(thread);
  for (const auto& thread : frame.threads) {
    out += " thread " + thread.name + '{';
    for (const Node& root : thread.roots) Describe(root, out);
    out += '}';
  }
  for (const Counter& counter : frame.counters) Describe(counter, out);
  return out;
}

// Everything the decoder says until it needs more or fails; false once it
// failed.
bool Drain(StreamDecoder& decoder, std::string& log) {
  // The bound is 2097152 turns, twice the largest input the entry point accepts.
  for (int guard = 0; guard < (1 << 21); ++guard) {
    // Both are made anew each turn, so nothing left from an earlier message can get into the log.
    Message message;
    std::string error;
    switch (decoder.Next(message, error)) {
      case StreamDecoder::Result::kMessage:
        log += Describe(message) + '\n';
        break;
      case StreamDecoder::Result::kNeedMore:
        return true;
      case StreamDecoder::Result::kError:
        // The error's text goes into the log too, so both runs must fail with the same words after
        // the same messages.
        log += "error " + error + '\n';
        return false;
    }
  }
  std::abort();  // more messages than bytes: a decoder that never stops
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(stream_decoder_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // The first byte only picks the piece sizes and is not decoded. An input of one byte leaves an
  // empty stream, for which the whole run must log nothing, as the loop below never runs.
  const uint8_t seed = data[0];
  ++data;
  --size;

  StreamDecoder whole;
  whole.Feed(data, size);
  std::string wholeLog;
  Drain(whole, wholeLog);

  StreamDecoder pieces;
  std::string piecesLog;
  size_t position = 0;
  // Starts between 1 and 7. Seed 10 gives 4, then (20 + 10) % 31 + 1 = 31, then 11, then 4 again.
  size_t step = seed % 7 + 1;
  bool decoding = true;
  while (position < size && decoding) {
    const size_t count = std::min(step, size - position);
    pieces.Feed(data + position, count);
    position += count;
    // Draining after each piece makes the decoder stop and resume wherever the cut falls. After an
    // error no more is fed, since the whole run's log ends there too.
    decoding = Drain(pieces, piecesLog);
    // The result lies between 1 and 31, never 0, so each turn of the loop moves forward.
    step = (step * 5 + seed) % 31 + 1;
  }
  if (wholeLog != piecesLog) std::abort();
  return 0;
}

}  // namespace stream_decoder_fuzz
