// The engine's list of on-screen messages and the scene properties it
// reads.

#include "engine/engine.h"

int32_t Engine::FindMessage(int32_t id, int32_t subId) const {
  for (size_t i = 0; i < messages_.size(); ++i) {
    if (messages_[i].id == id && messages_[i].subId == subId) return static_cast<int32_t>(i);
  }
  return -1;
}

namespace {

// The base never expires a message; so that a caller repeating itself
// cannot grow the list without bound, the oldest one gives way.
void MakeRoom(std::vector<EngineMessage>& messages) {
  if (static_cast<int32_t>(messages.size()) >= Engine::kMaxMessages)
    messages.erase(messages.begin());
}

}  // namespace

int32_t Engine::ShowMessage(int32_t id, int32_t subId, int32_t durationMs, const char* text) {
  if (id < 0) id = nextMessageId_++;
  const int32_t now = ClockMs();
  const int32_t found = FindMessage(id, subId);
  if (found >= 0) {
    EngineMessage& message = messages_[static_cast<size_t>(found)];
    message.text = RString(text);
    message.timeMs = now + durationMs;
    return id;
  }
  MakeRoom(messages_);
  EngineMessage message;
  message.id = id;
  message.subId = subId;
  message.timeMs = now + durationMs;
  message.text = RString(text);
  messages_.push_back(std::move(message));
  return id;
}

int32_t Engine::ShowMessageAt(int32_t x, int32_t y, int32_t color, int32_t durationMs,
                              const char* text) {
  MakeRoom(messages_);
  EngineMessage message;
  message.x = x;
  message.y = y;
  message.color = color;
  message.durationMs = durationMs;
  message.timeMs = ClockMs();
  message.text = RString(text);
  messages_.push_back(std::move(message));
  return durationMs;
}

void Engine::SetSceneProperties(EngineSceneProperties* properties) {
  sceneProperties_ = properties != nullptr ? properties : &DefaultEngineSceneProperties();
}
