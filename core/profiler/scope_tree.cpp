/*
 * Turns one thread's begin and end calls into a tree of timed samples and serializes that tree
 * once per frame. Beginning a scope descends from the current node and ending one climbs back.
 * Writing or dropping a frame clears the samples but keeps the nodes, so texts already sent need
 * not go out again.
 */
#include "core/profiler/scope_tree.h"

#include "core/profiler/profiler_wire.h"
#include "core/profiler/wire_writer.h"

namespace {

using profiler_wire::kOpenSampleEnd;

bool IsOpen(const ScopeNode& node) { return !node.samples.empty() && node.samples.back().end == kOpenSampleEnd; }

void WriteNode(WireWriter& writer, ScopeNode& node, uint32_t frameLength) {
  if (!node.sent) {
    writer.Text(node.tag);
    writer.Text(node.description);
    node.sent = true;
  }
  // A child gets samples only while its parent is open, so a node without samples has no sampled
  // descendants. The two zeros are its sample and child counts.
  if (node.samples.empty()) {
    writer.U32(0);
    writer.U32(0);
    return;
  }
  writer.U32(static_cast<uint32_t>(node.samples.size()));
  for (const ProfilerSample& sample : node.samples) {
    writer.I32(sample.start);
    writer.I32(sample.end == kOpenSampleEnd ? static_cast<int32_t>(frameLength) : sample.end);
    writer.I32(sample.processor);
  }
  writer.U32(static_cast<uint32_t>(node.children.size()));
  for (const auto& child : node.children) WriteNode(writer, *child, frameLength);

  // Read before the samples are cleared. A scope opened at 300 in a frame of length 1000 is
  // written as 300 to 1000, then continues in the next frame from 0.
  const bool open = IsOpen(node);
  const int32_t processor = node.samples.back().processor;
  node.samples.clear();
  if (open) node.samples.push_back({0, kOpenSampleEnd, processor});
}

void DropNode(ScopeNode& node, int32_t processor) {
  const bool open = IsOpen(node);
  node.samples.clear();
  if (open) node.samples.push_back({0, kOpenSampleEnd, processor});
  for (const auto& child : node.children) DropNode(*child, processor);
}

void ClearNodeSent(ScopeNode& node) {
  node.sent = false;
  for (const auto& child : node.children) ClearNodeSent(*child);
}

}  // namespace

void ThreadRecord::BeginScope(const char* tag, const char* description, int32_t start, int32_t processor) {
  auto& siblings = current_ != nullptr ? current_->children : roots_;
  ScopeNode* node = nullptr;
  for (const auto& sibling : siblings) {
    // Compares addresses, not characters: equal text at another address makes a second sibling.
    if (sibling->tag == tag) {
      node = sibling.get();
      break;
    }
  }
  if (node == nullptr) {
    siblings.push_back(std::make_unique<ScopeNode>(tag, description, current_));
    node = siblings.back().get();
  }
  current_ = node;
  node->samples.push_back({start, kOpenSampleEnd, processor});
}

void ThreadRecord::EndScope(int32_t end, bool globalRecording) {
  ScopeNode* const ended = current_;
  if (current_ != nullptr && current_ != floor_) current_ = current_->parent;
  if (ended != nullptr && !ended->samples.empty()) ended->samples.back().end = end;
  // The tree may be freed only here, where current_ is null and no open scope points into it.
  if (current_ == nullptr && !globalRecording) {
    recording = false;
    floor_ = nullptr;
    roots_.clear();
  }
}

void ThreadRecord::WriteFrame(WireWriter& writer, uint32_t frameLength) {
  if (!nameSent) {
    writer.Text(name);
    nameSent = true;
  }
  writer.U32(static_cast<uint32_t>(roots_.size()));
  for (const auto& root : roots_) WriteNode(writer, *root, frameLength);
}

void ThreadRecord::DropSamples(int32_t processor) {
  for (const auto& root : roots_) DropNode(*root, processor);
}

void ThreadRecord::ClearSent() {
  nameSent = false;
  for (const auto& root : roots_) ClearNodeSent(*root);
}
