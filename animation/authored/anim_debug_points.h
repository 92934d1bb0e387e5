#pragma once
// The trace an attached animation debugger records of one evaluation pass:
// a start and an end point per evaluated node, info points about blend
// weights, source and state times and queue items, and free-text messages.
// Each point prints itself as one line. Without a point list every
// recording operation does nothing, which is the server's case.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/diagnostics.h"

namespace zrn {

class AnimNode;

class AnimNodeDebugger {
 public:
  enum PointKind : int32_t { kNodeStart = 2, kNodeEnd = 3, kInfo = 4 };

  struct SPoint {
    int32_t kind = kInfo;
    const AnimNode* node = nullptr;
    uint8_t level = 1;
    // The node's point before this one, -1 for its first.
    int32_t next = -1;
  };
  struct SPointNodeStart : SPoint {
    float time = 0.0f;
    float syncTime = 0.0f;
    float deltaTime = 0.0f;
    int32_t stateHandle = 0;
  };
  struct SPointNodeEnd : SPoint {
    float syncAdvance = 0.0f;
    float remainingTime = 0.0f;
    float stateTime = 0.0f;
    int32_t stateHandle = 0;
  };
  struct SPointNodeBlend2Info : SPoint {
    float weight = 0.0f;
  };
  struct SPointNodeSourceInfo : SPoint {
    float time = 0.0f;
    float length = 0.0f;
  };
  struct SPointNodeStateInfo : SPoint {
    float time = 0.0f;
    bool normalized = false;
  };
  struct SPointNodeQueueItem : SPoint {
    uint8_t position = 0;
    float time = 0.0f;
    float length = 0.0f;
    int32_t number = 0;
    uint8_t flags = 0;
  };

  using Point = std::variant<SPointNodeStart, SPointNodeEnd, SPointNodeBlend2Info, SPointNodeSourceInfo,
                             SPointNodeStateInfo, SPointNodeQueueItem>;

  // Appends the point's line to the text and counts it.
  static void Print(const Point& point, std::string& text, int32_t& lines);
  static const SPoint& Base(const Point& point);
};

class AnimDebugPointList {
 public:
  // A pass begins: the points go, the message strings stay for reuse.
  void Clear();
  // A pass ends: each point links to its node's previous newest one.
  void Close();

  void Add(const AnimNodeDebugger::Point& point) { points_.push_back(point); }
  void AddMessage(const char* name, const char* text);

  const std::vector<AnimNodeDebugger::Point>& Points() const { return points_; }
  uint32_t MessageCount() const { return messageCount_; }
  const std::string& Message(uint32_t index) const { return messages_[index]; }
  // The node's newest point after Close, -1 for none.
  int32_t NewestPoint(const AnimNode* node) const;
  // The lines of the node, oldest first.
  std::string NodeText(const AnimNode* node, int32_t& lines) const;

 private:
  std::vector<AnimNodeDebugger::Point> points_;
  std::vector<std::string> messages_;
  uint32_t messageCount_ = 0;
  std::unordered_map<const AnimNode*, int32_t> newest_;
};

// What an evaluation context records through; a null list records nothing.
struct AnimDebugRecorder {
  AnimDebugPointList* list = nullptr;

  void AddNodeStart(const AnimNode& node, float time, float syncTime, float deltaTime, int32_t incomingHandle) const;
  void AddNodeEnd(const AnimNode& node, float syncAdvance, float remainingTime, float stateTime,
                  int32_t outgoingHandle) const;
  void AddBlend2Info(const AnimNode& node, float weight) const;
  void AddSourceInfo(const AnimNode& node, float time, float length) const;
  void AddStateInfo(const AnimNode& node, float time, bool normalized) const;
  void AddQueueItem(const AnimNode& node, uint8_t position, float time, float length, int32_t number,
                    uint8_t flags) const;
  // "name:text", the name of the node among the core's names, or
  // "Expression" without a node.
  void AddMessage(const AnimNode* node, const char* format, ...) const VORN_PRINTF(3, 4);
  void AddMessageV(const AnimNode* node, const char* format, va_list arguments) const VORN_PRINTF(3, 0);
};

}  // namespace zrn
