#pragma once
// Where the server hands the script calls ("ScriptRPC") its clients send:
// the game takes them with the sending player's number, so its "OnRPC"
// knows who called. Until a game installs itself the stand-in leaves each
// call to be passed on to the server's own client, as any other relayed
// message.

#include <cstdint>

class NetworkScriptRPCRecord;

// Who sent a call, as the server knows it from the sending channel and its
// own administrator role; nothing here is taken from the message.
struct ScriptRpcSender {
  int32_t player = 0;
  bool administrator = false;
};

class IScriptRpcReceiver {
 public:
  virtual ~IScriptRpcReceiver() = default;
  // A call (already checked for size and rate); false when the receiver
  // does not take it.
  virtual bool Receive(const ScriptRpcSender& sender, const NetworkScriptRPCRecord& call) = 0;
};

// The installed receiver; never null.
IScriptRpcReceiver& TheScriptRpcReceiver();
// Installs one (null: the stand-in again) and returns the previous.
IScriptRpcReceiver* InstallScriptRpcReceiver(IScriptRpcReceiver* receiver);
