#pragma once
// The chat as the World reaches it: the current channel, whether it can be
// used, and a switch to one that can. The chat layer installs its own; the
// stand-in has one channel, 0, always usable.

#include <cstdint>

class Entity;

class WorldChat {
 public:
  virtual ~WorldChat() = default;
  virtual int32_t CurrentChannel() { return 0; }
  virtual bool IsChannelUsable(int32_t channel) { return true; }
  virtual void SelectUsableChannel();
  // The player's chat channels made again for the entity now played.
  virtual void RebuildPlayerChannels(Entity* player) {}
  // Every frame: the chat-channel and voice keys of the real player, who
  // can use them when alive and connected; without such a player a running
  // voice transmission ends.
  virtual void SimulatePlayerKeys(bool playerReady) {}
};

// The installed chat; never null.
WorldChat& TheWorldChat();
// Installs one (null: the stand-in again) and returns the previous.
WorldChat* InstallWorldChat(WorldChat* chat);
