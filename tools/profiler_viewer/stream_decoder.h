#pragma once
// Decodes the profiler link's byte stream into messages. Names travel once
// per connection and recording switch, so the decoder keeps what it has
// learnt by thread index and by position in each scope and counter tree,
// and fills the names into every decoded frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace profiler_viewer {

struct Sample {
  int32_t start;
  int32_t end;
  int32_t processor;
};

struct Node {
  std::string tag;
  std::string description;
  std::vector<Sample> samples;
  std::vector<Node> children;  // not sent in a frame where the node has no samples
};

struct Thread {
  std::string name;
  std::vector<Node> roots;
};

struct Counter {
  std::string name;
  float value = 0;
  std::vector<Counter> children;
};

struct Frame {
  bool appActive = false;
  std::vector<int32_t> removedThreads;
  uint32_t length = 0;  // counter ticks
  std::vector<Thread> threads;
  uint32_t counterCount = 0;
  std::vector<Counter> counters;
};

struct Message {
  enum class Kind { kGreeting, kState, kHeartbeat, kFrame };
  Kind kind = Kind::kGreeting;
  uint64_t frequency = 0;  // greeting
  bool recording = false;  // state
  Frame frame;
};

class StreamDecoder {
 public:
  void Feed(const uint8_t* data, size_t size);

  enum class Result { kMessage, kNeedMore, kError };
  // The next complete message; kError (with a reason) when the stream cannot
  // be what the server sends.
  Result Next(Message& message, std::string& error);

 private:
  struct KnownNode {
    std::string tag;
    std::string description;
    std::vector<KnownNode> children;
  };
  struct KnownThread {
    std::string name;
    std::vector<KnownNode> roots;
  };
  struct KnownCounter {
    std::string name;
    std::vector<KnownCounter> children;
  };
  class Reader;

  bool DecodeFrame(Reader& reader, Frame& frame);
  bool DecodeNodes(Reader& reader, uint32_t count, std::vector<KnownNode>& known, std::vector<Node>& out);
  bool DecodeCounters(Reader& reader, uint32_t count, std::vector<KnownCounter>& known, std::vector<Counter>& out,
                      uint32_t& decoded);
  void Forget();

  std::vector<uint8_t> buffer_;
  bool greeted_ = false;
  std::vector<KnownThread> threads_;
  std::vector<KnownCounter> counters_;
};

}  // namespace profiler_viewer
