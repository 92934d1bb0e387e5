#pragma once
// What scripts say and write: spoken sounds at a unit, chat lines on the
// global, vehicle and custom channels, radio messages queued on the radio
// channels, status and system lines, a status line sent to one player, and
// the ten custom radio channels (created, given members, a call sign and a
// label). The chat list, the radio channels' queues and the sound entities
// belong to layers above; the handlers check operands, choose the channel
// and call them through the seams below.
//
// Chat channels: -1 none, 0 global, 1 vehicle, 2 item transmitter, 3
// public address, 4 megaphone, 5 direct, 6 to 15 the custom channels
// (script index 1 to 10), 16 status, 17 system. Labels and call signs from
// scripts are cut at 1,024 bytes, since every player receives them.

#include <cstdint>

#include "core/strings/rstring.h"
#include "exprscript/game_state.h"
#include "network/server/chat_list_sink.h"

class EntityAI;
class NetworkManager;

// The process's chat list. The stand-in drops every line: nobody reads the
// chat on this server until the list exists.
class ScriptChat {
 public:
  virtual ~ScriptChat() = default;
  // A line of the channel from the sender (null: none).
  virtual void AddMessage(int32_t channel, EntityAI* sender, const RString& text) {}
  virtual void AddStatusMessage(const RString& text, const RString& colorClass) {}
  virtual void Clear() {}
  // The colour of the channel's lines (ARGB).
  virtual void SetChannelColor(int32_t channel, int32_t color) {}
};
ScriptChat& TheScriptChat();
ScriptChat* InstallScriptChat(ScriptChat* chat);

// A queued radio text message: the message name, seconds to live, the
// sending unit (null: none).
struct ScriptRadioMessage {
  RString wave;
  float ttl = 2.0f;
  EntityAI* sender = nullptr;
};

// The World's radio channels as these commands use them: one global, one
// per custom index 1 to 10, one in each crewed vehicle, one for each
// person's direct speech. The stand-in has every channel on except the
// custom ones, which it switches itself (and tells the World's radio);
// its queues drop their messages, as the channels would at their ttl.
class ScriptRadio {
 public:
  virtual ~ScriptRadio() = default;
  virtual bool GlobalOn() { return true; }
  virtual bool VehicleOn(EntityAI& vehicle) { return true; }
  virtual bool CustomOn(int32_t index);
  virtual void SetCustomOn(int32_t index, bool on);
  // The crewed vehicle the unit belongs to; the stand-in knows none.
  virtual EntityAI* VehicleOf(EntityAI& unit) { return nullptr; }
  virtual void EnqueueGlobal(const ScriptRadioMessage& message) {}
  virtual void EnqueueVehicle(EntityAI& vehicle, const ScriptRadioMessage& message) {}
  virtual void EnqueueDirect(EntityAI& person, const ScriptRadioMessage& message) {}
  virtual void EnqueueCustom(int32_t index, const ScriptRadioMessage& message) {}

 private:
  bool customOn_[10] = {};
};
ScriptRadio& TheScriptRadio();
ScriptRadio* InstallScriptRadio(ScriptRadio* radio);

// The spoken sound at a speaker. The stand-in's sound entity ends at once:
// nothing is created that lasts and no update is sent.
class ScriptSpeech {
 public:
  virtual ~ScriptSpeech() = default;
  virtual void Say(EntityAI& speaker, const RString& sound, bool threeD, float titlesDistance, float speed,
                   EntityAI* target) {}
};
ScriptSpeech& TheScriptSpeech();
ScriptSpeech* InstallScriptSpeech(ScriptSpeech* speech);

// What the custom-channel and status commands send. The default goes
// through the network manager: the channel's part from the process's own
// client, a status line from the server component to one player.
class ScriptChatNetwork {
 public:
  // manager null: the process's network manager.
  explicit ScriptChatNetwork(NetworkManager* manager = nullptr) : manager_(manager) {}
  virtual ~ScriptChatNetwork() = default;
  ScriptChatNetwork(const ScriptChatNetwork&) = delete;
  ScriptChatNetwork& operator=(const ScriptChatNetwork&) = delete;
  // Kind 0 creation, 1 label, 2 call sign, 3 members.
  virtual void SendRadioChannel(int32_t channel, int32_t kind);
  // To the player with the client id; false where there is no server
  // component or no player has the id.
  virtual bool SendStatusChat(int32_t client, const RString& text, const RString& colorClass);

 private:
  NetworkManager& Manager();

  NetworkManager* const manager_;
};
ScriptChatNetwork& TheScriptChatNetwork();
ScriptChatNetwork* InstallScriptChatNetwork(ScriptChatNetwork* network);

inline constexpr int kMaxRadioChannelUnitsPerCall = 1024;

GameValue Say(GameState* state, const GameValue& speaker, const GameValue& speech);
GameValue Say2D(GameState* state, const GameValue& speaker, const GameValue& speech);
GameValue Say3D(GameState* state, const GameValue& speaker, const GameValue& speech);
GameValue GlobalChat(GameState* state, const GameValue& unit, const GameValue& text);
GameValue VehicleChat(GameState* state, const GameValue& vehicle, const GameValue& text);
GameValue CustomChat(GameState* state, const GameValue& unit, const GameValue& operand);
GameValue GlobalRadio(GameState* state, const GameValue& unit, const GameValue& message);
GameValue VehicleRadio(GameState* state, const GameValue& unit, const GameValue& message);
GameValue DirectSay(GameState* state, const GameValue& unit, const GameValue& message);
GameValue CustomRadio(GameState* state, const GameValue& unit, const GameValue& operand);
GameValue StatusChat(GameState* state, const GameValue& line);
GameValue StatusChatToPlayer(GameState* state, const GameValue& player, const GameValue& line);
GameValue SystemChat(GameState* state, const GameValue& text);
GameValue ClearRadio(GameState* state);
GameValue EnableRadio(GameState* state, const GameValue& enabled);
GameValue EnableSentences(GameState* state, const GameValue& enabled);
// [colour, label, call sign, units]: the index 1 to 10; 0 away from the
// server, with every record in use or for another array size.
GameValue RadioChannelCreate(GameState* state, const GameValue& operand);
GameValue RadioChannelAdd(GameState* state, const GameValue& index, const GameValue& units);
GameValue RadioChannelRemove(GameState* state, const GameValue& index, const GameValue& units);
GameValue RadioChannelSetCallSign(GameState* state, const GameValue& index, const GameValue& callSign);
GameValue RadioChannelSetLabel(GameState* state, const GameValue& index, const GameValue& label);

// [r, g, b, a] of 0..1 as ARGB, each channel rounded and held to 0..255;
// false (after the errors) for another operand.
bool ScriptColorToArgb(GameState& state, const GameValue& color, int32_t& argb);
