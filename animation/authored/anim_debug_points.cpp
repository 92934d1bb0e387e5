/*
 * Collects typed trace points and messages during a pass and turns the points into text
 * afterwards. The recorder's operations each fill one point and append it to the list in call
 * order. Close then links the points backwards by node through their next fields, and NodeText
 * follows those links to print a node's lines. The order is Clear, recording, Close, then queries
 * by node, since newest_ is filled only by Close.
 */
#include "animation/authored/anim_debug_points.h"

#include <cstdio>
#include <type_traits>

#include "animation/authored/anim_node.h"

namespace zrn {

namespace {

// Unset values are found by exact comparison, so they must be passed as exactly this number or its
// negative; kAnimLargestFloat in the evaluation context is the same number.
constexpr float kDebugLargest = 3.4028235e38f;

VORN_PRINTF(2, 3) void DebugAppendF(std::string& text, const char* format, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the full text needs, so a 300-character line is cut to the 255
  // that fit; a negative result appends nothing.
  if (written > 0) text.append(line, static_cast<size_t>(std::min<int>(written, sizeof(line) - 1)));
}

// The outputs a node did not set print as their marks.
void DebugAppendValue(std::string& text, float value, float unset, const char* mark) {
  if (value == unset) {
    text += mark;
  } else {
    DebugAppendF(text, "%g", static_cast<double>(value));
  }
}

// Fills the base fields: start and end points get level 0, info points level 1, and next keeps its
// -1 until Close.
template <typename Point>
Point DebugPointOf(const AnimNode& node, int32_t kind) {
  Point point;
  point.kind = kind;
  point.node = &node;
  point.level = kind == AnimNodeDebugger::kInfo ? 1 : 0;
  return point;
}

}  // namespace

const AnimNodeDebugger::SPoint& AnimNodeDebugger::Base(const Point& point) {
  // Each alternative derives from SPoint, so the result refers into the variant itself and lasts
  // no longer than the point.
  return std::visit([](const auto& held) -> const SPoint& { return held; }, point);
}

void AnimNodeDebugger::Print(const Point& point, std::string& text, int32_t& lines) {
  std::visit(
      [&text](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, SPointNodeStart>) {
          // Only the low 16 bits of the handle are shown, as a signed number: 65535 and -1 both
          // print as -1.
          DebugAppendF(text, "In:\tRT:%g,NT:%g,DT:%g [ctx:%d] \n", static_cast<double>(held.time),
                       static_cast<double>(held.syncTime), static_cast<double>(held.deltaTime),
                       static_cast<int>(static_cast<int16_t>(held.stateHandle)));
        } else if constexpr (std::is_same_v<Held, SPointNodeEnd>) {
          text += "Out: Rem:";
          DebugAppendValue(text, held.remainingTime, kDebugLargest, "INF");
          text += ",LT:";
          DebugAppendValue(text, held.stateTime, -kDebugLargest, "x");
          text += ",NDT:";
          DebugAppendValue(text, held.syncAdvance, -kDebugLargest, "x");
          DebugAppendF(text, " [ctx:%d]\n", static_cast<int>(static_cast<int16_t>(held.stateHandle)));
        } else if constexpr (std::is_same_v<Held, SPointNodeBlend2Info>) {
          DebugAppendF(text, "%f\n", static_cast<double>(held.weight));
        } else if constexpr (std::is_same_v<Held, SPointNodeSourceInfo>) {
          DebugAppendF(text, "%f of %f\n", static_cast<double>(held.time), static_cast<double>(held.length));
        } else if constexpr (std::is_same_v<Held, SPointNodeStateInfo>) {
          DebugAppendF(text, held.normalized ? "NT:%f\n" : "RT:%f\n", static_cast<double>(held.time));
        } else {
          // The remaining alternative is the queue item: position 2, time 0.5, length 1.25, number
          // 7 and flags 3 print as "2:0.5of 1.25(7,fl3)". Another type added to the variant would
          // land in this branch too.
          DebugAppendF(text, "%d:", static_cast<int>(held.position));
          if (held.time == -kDebugLargest) {
            text += "wait";
          } else {
            DebugAppendF(text, "%g", static_cast<double>(held.time));
            if (held.length != kDebugLargest) DebugAppendF(text, "of %g", static_cast<double>(held.length));
          }
          DebugAppendF(text, "(%d,fl%d) \n", held.number, static_cast<int>(held.flags));
        }
      },
      point);
  ++lines;
}

void AnimDebugPointList::Clear() {
  points_.clear();
  for (uint32_t i = 0; i < messageCount_; ++i) messages_[i].clear();
  messageCount_ = 0;
  newest_.clear();
}

void AnimDebugPointList::Close() {
  for (size_t i = 0; i < points_.size(); ++i) {
    AnimNodeDebugger::SPoint& base =
        std::visit([](auto& held) -> AnimNodeDebugger::SPoint& { return held; }, points_[i]);
    // newest_ holds the latest index seen for each node. For a node with points 0, 3 and 7, next
    // becomes -1, 0 and 3, and newest_ ends at 7. A second Close without a Clear would link point
    // 0 to 7 and make a ring.
    const auto [place, fresh] = newest_.try_emplace(base.node, static_cast<int32_t>(i));
    base.next = fresh ? -1 : place->second;
    place->second = static_cast<int32_t>(i);
  }
}

void AnimDebugPointList::AddMessage(const char* name, const char* text) {
  // Strings kept by Clear are used up before the vector grows.
  if (messageCount_ == messages_.size()) messages_.emplace_back();
  std::string& message = messages_[messageCount_++];
  message.assign(name != nullptr ? name : "");
  message += ':';
  message += text != nullptr ? text : "";
}

int32_t AnimDebugPointList::NewestPoint(const AnimNode* node) const {
  const auto found = newest_.find(node);
  return found != newest_.end() ? found->second : -1;
}

std::string AnimDebugPointList::NodeText(const AnimNode* node, int32_t& lines) const {
  std::vector<int32_t> order;
  for (int32_t at = NewestPoint(node); at >= 0 && static_cast<size_t>(at) < points_.size();
       at = AnimNodeDebugger::Base(points_[static_cast<size_t>(at)]).next) {
    order.push_back(at);
    // Ends the walk if the links form a ring, since a node cannot have more points than the whole
    // list.
    if (order.size() > points_.size()) break;
  }
  std::string text;
  // The links run from newest to oldest, so walking them in reverse restores the recording order.
  for (auto at = order.rbegin(); at != order.rend(); ++at)
    AnimNodeDebugger::Print(points_[static_cast<size_t>(*at)], text, lines);
  return text;
}

void AnimDebugRecorder::AddNodeStart(const AnimNode& node, float time, float syncTime, float deltaTime,
                                     int32_t incomingHandle) const {
  if (list == nullptr) return;
  auto point = DebugPointOf<AnimNodeDebugger::SPointNodeStart>(node, AnimNodeDebugger::kNodeStart);
  point.time = time;
  point.syncTime = syncTime;
  point.deltaTime = deltaTime;
  point.stateHandle = incomingHandle;
  list->Add(point);
}

// The three floats come in a different order from the printed line, which shows remaining time,
// state time and then sync advance; arguments swapped by a caller would still compile.
void AnimDebugRecorder::AddNodeEnd(const AnimNode& node, float syncAdvance, float remainingTime, float stateTime,
                                   int32_t outgoingHandle) const {
  if (list == nullptr) return;
  auto point = DebugPointOf<AnimNodeDebugger::SPointNodeEnd>(node, AnimNodeDebugger::kNodeEnd);
  point.syncAdvance = syncAdvance;
  point.remainingTime = remainingTime;
  point.stateTime = stateTime;
  point.stateHandle = outgoingHandle;
  list->Add(point);
}

void AnimDebugRecorder::AddBlend2Info(const AnimNode& node, float weight) const {
  if (list == nullptr) return;
  auto point = DebugPointOf<AnimNodeDebugger::SPointNodeBlend2Info>(node, AnimNodeDebugger::kInfo);
  point.weight = weight;
  list->Add(point);
}

void AnimDebugRecorder::AddSourceInfo(const AnimNode& node, float time, float length) const {
  if (list == nullptr) return;
  auto point = DebugPointOf<AnimNodeDebugger::SPointNodeSourceInfo>(node, AnimNodeDebugger::kInfo);
  point.time = time;
  point.length = length;
  list->Add(point);
}

void AnimDebugRecorder::AddStateInfo(const AnimNode& node, float time, bool normalized) const {
  if (list == nullptr) return;
  auto point = DebugPointOf<AnimNodeDebugger::SPointNodeStateInfo>(node, AnimNodeDebugger::kInfo);
  point.time = time;
  point.normalized = normalized;
  list->Add(point);
}

// Print reads a time of -kDebugLargest as a waiting item, for which it omits the length, and also
// omits a length equal to kDebugLargest.
void AnimDebugRecorder::AddQueueItem(const AnimNode& node, uint8_t position, float time, float length,
                                     int32_t number, uint8_t flags) const {
  if (list == nullptr) return;
  auto point = DebugPointOf<AnimNodeDebugger::SPointNodeQueueItem>(node, AnimNodeDebugger::kInfo);
  point.position = position;
  point.time = time;
  point.length = length;
  point.number = number;
  point.flags = flags;
  list->Add(point);
}

void AnimDebugRecorder::AddMessage(const AnimNode* node, const char* format, ...) const {
  if (list == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  AddMessageV(node, format, arguments);
  va_end(arguments);
}

void AnimDebugRecorder::AddMessageV(const AnimNode* node, const char* format, va_list arguments) const {
  if (list == nullptr) return;
  char text[512];
  const int written = std::vsnprintf(text, sizeof(text), format, arguments);
  // After a formatting error the message keeps its name and gets an empty text. Text longer than
  // 511 characters is cut by the buffer size.
  if (written < 0) text[0] = '\0';
  const char* const name = node != nullptr ? AnimNameOrEmpty(node->Name()) : "Expression";
  list->AddMessage(name, text);
}

}  // namespace zrn
