#pragma once
// One thread's profiler record: its tree of scope nodes with their samples
// of the current frame. The record's lock is held by its own thread while it
// opens and closes scopes and by the service while it writes or drops a frame;
// the methods below expect the caller to hold it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/spin_lock.h"
#include "platform/thread.h"

class WireWriter;

struct ProfilerSample {
  int32_t start;
  int32_t end;  // -1 while the scope is open
  int32_t processor;
};

struct ScopeNode {
  ScopeNode(const char* tag, const char* description, ScopeNode* parent)
      : tag(tag), description(description), parent(parent) {}

  const char* const tag;
  const char* const description;
  ScopeNode* const parent;
  std::vector<ProfilerSample> samples;
  std::vector<std::unique_ptr<ScopeNode>> children;
  bool sent = false;  // tag and description sent to the viewer
};

class ThreadRecord {
 public:
  ThreadRecord(platform::ThreadId threadId, std::string name, bool recording)
      : threadId(threadId), name(std::move(name)), recording(recording) {}

  // Enters the child of the current node with this tag (created on first use)
  // and starts a sample in it.
  void BeginScope(const char* tag, const char* description, int32_t start, int32_t processor);
  // Leaves the current node (not above the floor node) and ends its sample.
  // At top level with the global recording off the record stops recording
  // and frees its tree.
  void EndScope(int32_t end, bool globalRecording);
  void Pin() { floor_ = current_; }
  void Unpin() { floor_ = nullptr; }

  // Writes the name when not sent yet, then the tree, and keeps only the
  // continuation of open scopes for the next frame.
  void WriteFrame(WireWriter& writer, uint32_t frameLength);
  // Forgets the frame's samples, keeping the continuation of open scopes.
  void DropSamples(int32_t processor);
  // Makes the name and every node's texts go to the viewer again.
  void ClearSent();

  SharedSpinLock lock;
  const platform::ThreadId threadId;
  const std::string name;
  int32_t sentIndex = -1;
  bool nameSent = false;
  bool recording;  // touched only by the record's own thread

 private:
  std::vector<std::unique_ptr<ScopeNode>> roots_;
  ScopeNode* current_ = nullptr;
  ScopeNode* floor_ = nullptr;
};
