#pragma once
// The game's engine events: what the world, the missions layer and the
// network raise for the script game object, and the raw key event the game
// object's input handler hears. Each is a plain record built on the
// sender's stack and broadcast through the engine; a handler tells them
// apart by their type.

#include <cstdint>
#include <string>
#include <string_view>

#include "src/system/engine_events.h"

namespace zrn {
class Instance;
}

namespace game {

// One event class of the game: its own type, and a kind of engine event.
#define VORN_GAME_EVENT_TYPE(ClassName)                      \
 public:                                                     \
  static const zrn::TypeInfo kTypeInfo;                      \
  bool IsKindOf(const zrn::TypeInfo* type) const override {  \
    return type == &kTypeInfo || zrn::Event::IsKindOf(type); \
  }                                                          \
  const zrn::TypeInfo* GetTypeInfo() const override {        \
    return &kTypeInfo;                                       \
  }                                                          \
  const char* GetClassName() const override {                \
    return #ClassName;                                       \
  }

// The game has started: the game object begins to hear input events.
class StartupEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(StartupEvent)
};

// Loading progress: stage 0 starts with its text, 1 is a keep-alive step, 2
// an update with the completed fraction, 3 the end.
class ProgressEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ProgressEvent)
  ProgressEvent(uint8_t progressStage, float completed, std::string_view progressText)
      : stage(progressStage), fraction(completed), text(progressText) {}
  uint8_t stage;
  float fraction;
  std::string_view text;
};

// The network update of an entity was applied.
class EntityNetworkUpdateEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(EntityNetworkUpdateEvent)
  explicit EntityNetworkUpdateEvent(zrn::Instance* updated) : entity(updated) {}
  zrn::Instance* entity;
};

class SQFConsoleEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(SQFConsoleEvent)
  explicit SQFConsoleEvent(uint8_t consoleValue) : value(consoleValue) {}
  uint8_t value;
};

// A chat line: its channel, sender, text and, for system messages, its
// second text.
class ChatMessageEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ChatMessageEvent)
  ChatMessageEvent(int32_t chatChannel, std::string_view sender, std::string_view line,
                   std::string_view second)
      : channel(chatChannel), from(sender), text(line), secondText(second) {}
  int32_t channel;
  std::string_view from;
  std::string_view text;
  std::string_view secondText;
};

class ChatChannelEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ChatChannelEvent)
  explicit ChatChannelEvent(int32_t chatChannel) : channel(chatChannel) {}
  int32_t channel;
};

// A title effect starts (starting 1), or the fade that ends a client's
// preload (starting 0, default time -1, no text).
class TileEffectEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(TileEffectEvent)
  TileEffectEvent(int32_t effectType, uint8_t isStarting, float titleTime,
                  std::string_view titleText)
      : type(effectType), starting(isStarting), defaultTime(titleTime), text(titleText) {}
  int32_t type;
  uint8_t starting;
  float defaultTime;
  std::string_view text;
};

// The actions offered to a character for an entity (and a second one).
class InventoryActionsEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(InventoryActionsEvent)
  InventoryActionsEvent(zrn::Instance* asking, zrn::Instance* target, zrn::Instance* other,
                        zrn::Instance* offered)
      : character(asking), entity(target), second(other), actions(offered) {}
  zrn::Instance* character;
  zrn::Instance* entity;
  zrn::Instance* second;
  zrn::Instance* actions;
};

class ClientNewEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ClientNewEvent)
  zrn::Instance* identity = nullptr;
  float position[3] = {};
  int32_t values[4] = {};
};

class ClientRespawnEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ClientRespawnEvent)
  zrn::Instance* identity = nullptr;
};

class ClientReadyEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ClientReadyEvent)
  zrn::Instance* identity = nullptr;
  zrn::Instance* player = nullptr;
};

class ClientDisconnectedEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ClientDisconnectedEvent)
  zrn::Instance* identity = nullptr;
  zrn::Instance* player = nullptr;
};

class ClientQueuedEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ClientQueuedEvent)
  zrn::Instance* identity = nullptr;
};

class SetFreeCameraEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(SetFreeCameraEvent)
  zrn::Instance* camera = nullptr;
};

// Events that reach the scripts without parameters.
class WorldCleaupEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(WorldCleaupEvent)
};

class MPSessionStartEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(MPSessionStartEvent)
};

class MPSessionEndEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(MPSessionEndEvent)
};

class MPSessionFailEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(MPSessionFailEvent)
};

// The network manager's client state and the server's state changed; the
// new state travels with the event for native listeners.
class NetworkManagerClientEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(NetworkManagerClientEvent)
  explicit NetworkManagerClientEvent(int32_t clientState) : state(clientState) {}
  int32_t state;
};

class NetworkManagerServerEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(NetworkManagerServerEvent)
  explicit NetworkManagerServerEvent(int32_t serverState) : state(serverState) {}
  int32_t state;
};

class DialogQueuedEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(DialogQueuedEvent)
};

class ActionMenuChangedEvent final : public zrn::Event {
  VORN_GAME_EVENT_TYPE(ActionMenuChangedEvent)
};

#undef VORN_GAME_EVENT_TYPE

}  // namespace game

namespace zrn {

// A key as the raw input reports it: its code and whether it went down (1).
class RawKeyEvent final : public Event {
 public:
  static const TypeInfo kTypeInfo;
  RawKeyEvent(uint32_t keyCode, uint8_t isPress) : key(keyCode), press(isPress) {}
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Event::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RawKeyEvent"; }
  uint32_t key;
  uint8_t press;
};

}  // namespace zrn
