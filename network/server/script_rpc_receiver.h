#pragma once
// Where the server hands the script calls ("ScriptRPC") its clients send:
// the game takes them with the sending player's number, so its "OnRPC"
// knows who called. Until a game installs itself the stand-in leaves each
// call to be passed on to the server's own client, as any other relayed
// message.

#include <cstdint>

class NetworkScriptRPCRecord;

class IScriptRpcReceiver {
 public:
  virtual ~IScriptRpcReceiver() = default;
  // A call from player `from` (already checked for size and rate); false
  // when the receiver does not take it.
  virtual bool Receive(int32_t from, const NetworkScriptRPCRecord& call) = 0;
};

// The installed receiver; never null.
IScriptRpcReceiver& TheScriptRpcReceiver();
// Installs one (null: the stand-in again) and returns the previous.
IScriptRpcReceiver* InstallScriptRpcReceiver(IScriptRpcReceiver* receiver);
