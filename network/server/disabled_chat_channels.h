#pragma once
// The chat channels the running mission switched off ("disableChannels"):
// the mission cycle disables them as the mission loads, and the server
// relays no player's chat on them. The game keeps the list (its chat reads
// it too); without the game the server keeps its own.

#include <cstdint>
#include <set>

class IDisabledChatChannels {
 public:
  virtual ~IDisabledChatChannels() = default;
  virtual void Disable(int32_t channel) = 0;
  virtual bool IsDisabled(int32_t channel) const = 0;
};

class ServerDisabledChatChannels final : public IDisabledChatChannels {
 public:
  void Disable(int32_t channel) override { channels_.insert(channel); }
  bool IsDisabled(int32_t channel) const override { return channels_.count(channel) != 0; }

 private:
  std::set<int32_t> channels_;
};
