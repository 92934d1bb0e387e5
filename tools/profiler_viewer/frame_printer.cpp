/*
 * Turns one decoded message into text: the short kinds take one line each, and a frame becomes a
 * header followed by its threads, their scope trees and the counter trees. The two recursive
 * helpers walk the trees depth first, two spaces per level. Nothing is kept between calls, so the
 * caller passes in the frequency it learnt from the greeting.
 */
#include "tools/profiler_viewer/frame_printer.h"

#include <string>

namespace profiler_viewer {
namespace {

// 5000 ticks at 10000000 per second give 500. A frequency of 0 returns the ticks unscaled instead
// of dividing by zero.
double Microseconds(int64_t ticks, uint64_t frequency) {
  return frequency == 0 ? static_cast<double>(ticks) : static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency);
}

void PrintNode(std::ostream& out, const Node& node, int depth, uint64_t frequency) {
  int64_t total = 0;
  // Widening before the subtraction keeps it from overflowing 32 bits.
  for (const Sample& sample : node.samples) total += int64_t{sample.end} - sample.start;
  out << std::string(2 * depth, ' ') << node.tag << " \"" << node.description << "\" x" << node.samples.size()
      << " " << Microseconds(total, frequency) << " us\n";
  for (const Node& child : node.children) PrintNode(out, child, depth + 1, frequency);
}

void PrintCounter(std::ostream& out, const Counter& counter, int depth) {
  out << std::string(2 * depth, ' ') << "counter " << counter.name << " = " << counter.value << "\n";
  for (const Counter& child : counter.children) PrintCounter(out, child, depth + 1);
}

}  // namespace

void PrintMessage(std::ostream& out, const Message& message, uint64_t frequency) {
  switch (message.kind) {
    case Message::Kind::kGreeting:
      out << "greeting frequency " << message.frequency << "\n";
      return;
    case Message::Kind::kState:
      out << "state " << (message.recording ? "recording" : "not recording") << "\n";
      return;
    case Message::Kind::kHeartbeat:
      out << "heartbeat\n";
      return;
    case Message::Kind::kFrame:
      break;
  }
  const Frame& frame = message.frame;
  out << "frame " << Microseconds(frame.length, frequency) << " us, active " << frame.appActive << ", "
      << frame.threads.size() << " threads";
  if (!frame.removedThreads.empty()) {
    out << ", ended";
    // Ended threads are shown by index because the frame carries no names for them.
    for (const int32_t index : frame.removedThreads) out << " " << index;
  }
  out << "\n";
  for (const Thread& thread : frame.threads) {
    out << " thread " << thread.name << "\n";
    for (const Node& root : thread.roots) PrintNode(out, root, 2, frequency);
  }
  for (const Counter& counter : frame.counters) PrintCounter(out, counter, 1);
}

}  // namespace profiler_viewer
