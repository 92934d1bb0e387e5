/*
 * Collects received bytes in a buffer and cuts them into messages: first an 8-byte greeting, then
 * records that begin with their own length. Feed appends, and Next takes at most one message off
 * the front, so one Feed can be followed by several successful calls of Next. Frame decoding walks
 * the record and the tables of known names side by side, reading a name from the stream just when
 * a position is new to the tables. Messages must therefore be decoded in order, since a frame can
 * depend on names from earlier ones.
 */
#include "tools/profiler_viewer/stream_decoder.h"

#include <cstring>

#include "core/profiler/profiler_wire.h"

namespace profiler_viewer {

// Bounds-checked little-endian reads over one message.
class StreamDecoder::Reader {
 public:
  // position_ never passes size_, so size_ - position_ is the count of unread bytes and cannot
  // wrap below zero. The bytes are not copied and must outlive the reader.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool U8(uint8_t& value) {
    if (size_ - position_ < 1) return false;
    value = data_[position_++];
    return true;
  }
  bool U32(uint32_t& value) {
    if (size_ - position_ < 4) return false;
    value = 0;
    // Shifting gives the same value on a host of either byte order: the hex bytes 10 27 00 00 read
    // as 10000.
    for (int i = 0; i < 4; ++i) value |= uint32_t{data_[position_ + i]} << (8 * i);
    position_ += 4;
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
  }
  bool F32(float& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    std::memcpy(&value, &raw, sizeof value);
    return true;
  }
  bool Text(std::string& text) {
    uint32_t length = 0;
    if (!U32(length) || size_ - position_ < length) return false;
    text.assign(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return true;
  }
  // A count of records of at least `recordSize` bytes that can still fit.
  bool Count(uint32_t& count, size_t recordSize) { return U32(count) && count <= (size_ - position_) / recordSize; }
  bool AtEnd() const { return position_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

void StreamDecoder::Feed(const uint8_t* data, size_t size) { buffer_.insert(buffer_.end(), data, data + size); }

void StreamDecoder::Forget() {
  threads_.clear();
  counters_.clear();
}

StreamDecoder::Result StreamDecoder::Next(Message& message, std::string& error) {
  message = Message{};
  if (!greeted_) {
    // The greeting has no length or version field: it is just the frequency, low word first. It is
    // expected once per decoder, so a new connection needs a new decoder.
    if (buffer_.size() < 8) return Result::kNeedMore;
    Reader reader(buffer_.data(), 8);
    uint32_t low = 0;
    uint32_t high = 0;
    reader.U32(low);
    reader.U32(high);
    buffer_.erase(buffer_.begin(), buffer_.begin() + 8);
    greeted_ = true;
    message.kind = Message::Kind::kGreeting;
    message.frequency = uint64_t{high} << 32 | low;
    return Result::kMessage;
  }
  if (buffer_.size() < 4) return Result::kNeedMore;
  uint32_t length = 0;
  Reader(buffer_.data(), 4).U32(length);
  // The length counts its own four bytes, so 12 is the least that holds length, version and kind.
  // On this error the buffer stays as it is, and another call would report the same error.
  if (length < 12 || length > profiler_wire::kMaxMessageLength) {
    error = "message length " + std::to_string(length) + " out of range";
    return Result::kError;
  }
  if (buffer_.size() < length) return Result::kNeedMore;

  Reader reader(buffer_.data() + 4, length - 4);
  uint32_t version = 0;
  uint32_t kind = 0;
  reader.U32(version);
  reader.U32(kind);
  bool ok = version == profiler_wire::kWireVersion;
  if (!ok) error = "unknown version " + std::to_string(version);
  if (ok && (kind == profiler_wire::kMessageState || kind == profiler_wire::kMessageHeartbeat)) {
    uint32_t value = 0;
    ok = length == profiler_wire::kShortMessageLength && reader.U32(value);
    if (kind == profiler_wire::kMessageState) {
      message.kind = Message::Kind::kState;
      message.recording = value == profiler_wire::kStateRecording;
      // The server sends every name again after a recording switch.
      Forget();
    } else {
      message.kind = Message::Kind::kHeartbeat;
    }
    if (!ok) error = "bad short message";
  } else if (ok && kind == profiler_wire::kMessageFrame) {
    message.kind = Message::Kind::kFrame;
    ok = DecodeFrame(reader, message.frame) && reader.AtEnd();
    if (!ok) error = "malformed frame record";
  } else if (ok) {
    ok = false;
    error = "unknown message kind " + std::to_string(kind);
  }
  // The record is removed whether it decoded or not, so the next call starts at the following
  // length field.
  buffer_.erase(buffer_.begin(), buffer_.begin() + length);
  return ok ? Result::kMessage : Result::kError;
}

bool StreamDecoder::DecodeFrame(Reader& reader, Frame& frame) {
  uint8_t active = 0;
  uint32_t removedCount = 0;
  if (!reader.U8(active) || !reader.Count(removedCount, 4)) return false;
  frame.appActive = active != 0;
  for (uint32_t i = 0; i < removedCount; ++i) {
    int32_t index = 0;
    if (!reader.I32(index)) return false;
    frame.removedThreads.push_back(index);
    // Descending indices: erasing one does not move the next.
    if (index >= 0 && static_cast<size_t>(index) < threads_.size()) threads_.erase(threads_.begin() + index);
  }
  uint32_t threadCount = 0;
  if (!reader.U32(frame.length) || !reader.Count(threadCount, 4)) return false;
  for (uint32_t i = 0; i < threadCount; ++i) {
    // Only a thread one past the table carries its name: with two known threads and a count of
    // three, the third record starts with a name.
    if (i == threads_.size()) {
      KnownThread added;
      if (!reader.Text(added.name)) return false;
      threads_.push_back(std::move(added));
    }
    KnownThread& known = threads_[i];
    Thread thread;
    thread.name = known.name;
    uint32_t rootCount = 0;
    // A node takes at least 8 bytes, a sample count and a child count. With 20 bytes left a count
    // of 3 is refused, which bounds the loop before any node is read.
    if (!reader.Count(rootCount, 8) || !DecodeNodes(reader, rootCount, known.roots, thread.roots)) return false;
    frame.threads.push_back(std::move(thread));
  }
  // The server lists threads in table order: any beyond are gone.
  threads_.resize(threadCount);

  uint32_t decoded = 0;
  if (!reader.Count(frame.counterCount, 8)) return false;
  // counterCount includes children, so roots are read one at a time until the total is reached: a
  // root with one child and then a lone root bring decoded to 2, then 3. A tree that runs past the
  // total fails the test below.
  while (decoded < frame.counterCount) {
    if (!DecodeCounters(reader, 1, counters_, frame.counters, decoded)) return false;
  }
  return decoded == frame.counterCount;
}

bool StreamDecoder::DecodeNodes(Reader& reader, uint32_t count, std::vector<KnownNode>& known,
                                std::vector<Node>& out) {
  for (uint32_t i = 0; i < count; ++i) {
    if (i > known.size()) return false;
    if (i == known.size()) {
      KnownNode added;
      if (!reader.Text(added.tag) || !reader.Text(added.description)) return false;
      known.push_back(std::move(added));
    }
    Node node;
    node.tag = known[i].tag;
    node.description = known[i].description;
    uint32_t sampleCount = 0;
    if (!reader.Count(sampleCount, 12)) return false;
    // A node without samples still sends a child count, which must be zero. Its known children
    // stay in the table, so their names are there when it next has samples.
    if (sampleCount == 0) {
      uint32_t childCount = 0;
      if (!reader.U32(childCount) || childCount != 0) return false;
    } else {
      for (uint32_t s = 0; s < sampleCount; ++s) {
        Sample sample{};
        if (!reader.I32(sample.start) || !reader.I32(sample.end) || !reader.I32(sample.processor)) return false;
        node.samples.push_back(sample);
      }
      uint32_t childCount = 0;
      if (!reader.Count(childCount, 8) || !DecodeNodes(reader, childCount, known[i].children, node.children)) {
        return false;
      }
    }
    out.push_back(std::move(node));
  }
  return true;
}

bool StreamDecoder::DecodeCounters(Reader& reader, uint32_t count, std::vector<KnownCounter>& known,
                                   std::vector<Counter>& out, uint32_t& decoded) {
  for (uint32_t i = 0; i < count; ++i) {
    // The position comes from out and not from i, because DecodeFrame calls this with a count of 1
    // for each root and the same out. With i, the second root would get the first one's name.
    const size_t position = out.size();
    if (position > known.size()) return false;
    if (position == known.size()) {
      KnownCounter added;
      if (!reader.Text(added.name)) return false;
      known.push_back(std::move(added));
    }
    Counter counter;
    counter.name = known[position].name;
    uint32_t childCount = 0;
    if (!reader.F32(counter.value) || !reader.Count(childCount, 8)) return false;
    ++decoded;
    if (!DecodeCounters(reader, childCount, known[position].children, counter.children, decoded)) return false;
    out.push_back(std::move(counter));
  }
  return true;
}

}  // namespace profiler_viewer
