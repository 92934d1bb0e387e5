#pragma once
// Action lists of the server's cursor output: the comparison that tells
// whether the output changed, and the transfer of a list into or out of a
// message, one sub-message per action.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/auto_array.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"

// One action a player may take. It reports the message type that carries
// it (GetNMType) and copies itself into or out of such a message.
class ActionDescriptor : public NetworkSimpleObject {
 public:
  virtual bool Equals(const ActionDescriptor& other, int32_t comparisonFlag) const = 0;
};

using ActionList = std::vector<std::unique_ptr<ActionDescriptor>>;

// The action types: makes an empty descriptor for a received sub-message.
class IActionTypes {
 public:
  virtual ~IActionTypes() = default;
  // Null when no action type travels in messages of that type.
  virtual std::unique_ptr<ActionDescriptor> CreateForMessageType(int32_t messageType) = 0;
};

// Until the action types exist no received action can be read.
IActionTypes& NoActionTypes();

// True for the same list; false for other counts; else whether every pair
// at the same index compares equal under the flag.
bool ActionListEquals(const ActionList& a, const ActionList& b, int32_t comparisonFlag);

// Into the message (the context sends): the message's list gets one new
// sub-message per own action, each filled by its action. Out of it: the own
// list gets one action per sub-message, made by `types` and read from it.
// The first result above 1 stops and is returned; 0 otherwise.
int32_t ActionListTransfer(NetworkMessageContext& context, AutoArray<NetworkMessageRef>& messages,
                           ActionList& own, IActionTypes& types);
