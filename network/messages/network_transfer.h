#pragma once
// Moving what needs more than an assignment between an object or body and
// a message record, in the context's direction: byte buffers, references
// to network objects, and nested records.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"
#include "network/messages/network_id.h"
#include "network/messages/network_links.h"
#include "network/messages/network_object.h"

// The object a network id names, asked of the context's component. The
// network component installs it; until then no id names an object.
using NetworkObjectResolver = NetworkObject* (*)(NetworkComponent* component, const NetworkId& id);
// Installing null goes back to resolving nothing.
void InstallNetworkObjectResolver(NetworkObjectResolver resolver);
NetworkObjectResolver InstalledNetworkObjectResolver();
NetworkObject* ResolveNetworkObject(NetworkComponent* component, const NetworkId& id);

// The object when it is of the kind, else null (also for null).
NetworkObject* CastNetworkObject(NetworkObject* object, NetworkObjectKind kind);

// An array item of references holds at most this many elements.
inline constexpr int kNetworkRefArrayLimit = 65536;
// A byte-array item holds at most this many bytes.
inline constexpr int kNetworkBufferLimit = 16384;

// Byte buffer against a byte-array item; a received array past the limit
// is refused (2) and leaves the buffer as it was.
int32_t TransferBuffer(const NetworkMessageContext& context, NetworkRawData& item,
                       std::vector<uint8_t>& buffer);

// One reference. Sending writes the target's id ({0,0} for none) and
// reports "Ref to nonnetwork object %s" for a target without an id.
// Receiving links the object the id names when it is of `kind`, else
// nothing, without a report.
int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item,
                    Ref<NetworkObject>& link, NetworkObjectKind kind);
// The same for the tracker links; a received null or unresolved id gives
// the empty link (the shared empty tracker), a held link keeps its lock.
int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item, NetworkTrackerRef& link,
                    NetworkObjectKind kind);
int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item, NetworkSoftLink& link,
                    NetworkObjectKind kind);
int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item, NetworkHeldLink& link,
                    NetworkObjectKind kind);

// References in an array. A received array past the limit is refused (2)
// and leaves the objects as they were: a partly filled array never looks
// complete.
int32_t TransferRefArray(const NetworkMessageContext& context, NetworkRefArray& item,
                         AutoArray<Ref<NetworkObject>>& objects, bool warn);

// One nested record against one body.
int32_t TransferNestedMessage(const NetworkMessageContext& context, NetworkMessageRef& item,
                              NetworkSimpleObject& body);

// The bodies of a nested-record array, as the caller keeps them.
class NetworkBodyArray {
 public:
  virtual ~NetworkBodyArray() = default;
  virtual int Size() const = 0;
  virtual void Resize(int count) = 0;
  virtual NetworkSimpleObject& At(int index) = 0;
};

// Nested records in an array; stops at the first element whose result is
// 2 or more and answers it.
int32_t TransferNestedMessageArray(const NetworkMessageContext& context,
                                   AutoArray<NetworkMessageRef>& items, NetworkBodyArray& bodies);
