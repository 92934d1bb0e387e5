#pragma once
// The objects a client knows by network id: the ones the server created on
// it (remote objects) and the ones it made itself (local objects), each
// with the last update message of every class it received, so that the next
// update of that class can arrive as a difference against it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "network/formats/network_message.h"
#include "network/messages/network_id.h"
#include "network/messages/network_id_maps.h"
#include "network/messages/network_object.h"

class RemoteObjects {
 public:
  // Update classes 0 (generic), 1 (damage), 2 (position), 3, 4 (backtracking).
  static constexpr int32_t kUpdateClassCount = 5;

  struct Entry {
    Ref<NetworkObject> object;
    // The object was made by this client, not by the server.
    bool local = false;
    std::array<NetworkMessageRef, kUpdateClassCount> lastMessage;
  };

  // Adds the object under its id, replacing what was there; null (nothing
  // filed) for an id the table cannot hold: 0:0 and -1:-1.
  Entry* Add(const NetworkId& id, Ref<NetworkObject> object, bool local);
  Entry* Find(const NetworkId& id);
  NetworkObject* FindObject(const NetworkId& id);
  // The entry leaves the table; its object is not destroyed. False when
  // there was none.
  bool Remove(const NetworkId& id, Entry* removed = nullptr);
  // Removes every remote entry the player created, handing each to `gone`.
  void RemoveCreatedBy(int32_t creator, const std::function<void(Entry&)>& gone);
  void Clear() { entries_.Clear(); }
  size_t Size() const { return entries_.Size(); }

  // The last message of the class the entry holds (null: none, or a class
  // outside 0..4).
  static NetworkMessage* LastMessage(const Entry& entry, int32_t updateClass);
  static void StoreMessage(Entry& entry, int32_t updateClass, NetworkMessage& message);

 private:
  // The id table's record around an entry, so that entries keep their place
  // while the table grows.
  class Record;

  NetworkIdRefMap entries_;
};
