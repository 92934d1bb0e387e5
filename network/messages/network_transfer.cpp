/*
 * Moves values between objects and message records, with one function serving both directions as
 * the context dictates. References leave as ids and return through an installable resolver and a
 * kind check, so an id that names nothing, or an object of the wrong kind, ends as a null link and
 * not as a failure. Nested records go to the body's own TransferMsg under a context derived from
 * the outer one. Byte and reference arrays are measured on receipt before their target is touched.
 * For nested records, results of 2 and up mean failure and lower ones are folded into success.
 */
#include "network/messages/network_transfer.h"

#include <atomic>
#include <utility>

#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"

namespace {

// Atomic, so that installing a resolver does not race with threads that are resolving ids.
std::atomic<NetworkObjectResolver> installedResolver{nullptr};

// The nested context differs from the outer one in its record. Keeping the component matters
// because references inside the nested body are resolved through it.
NetworkMessageContext Nested(const NetworkMessageContext& context, NetworkMessage* record) {
  NetworkMessageContext nested(record, context.Component(), context.MessageClass(),
                               context.IsSending() ? NetworkTransferDirection::ObjectToRecord
                                                   : NetworkTransferDirection::RecordToObject);
  nested.SetGuaranteed(context.IsGuaranteed());
  return nested;
}

}  // namespace

void InstallNetworkObjectResolver(NetworkObjectResolver resolver) {
  installedResolver.store(resolver);
}

NetworkObjectResolver InstalledNetworkObjectResolver() { return installedResolver.load(); }

NetworkObject* ResolveNetworkObject(NetworkComponent* component, const NetworkId& id) {
  // Loaded once, so the null test and the call use the same pointer even if another thread
  // replaces the resolver in between.
  const NetworkObjectResolver resolver = installedResolver.load();
  return resolver != nullptr ? resolver(component, id) : nullptr;
}

NetworkObject* CastNetworkObject(NetworkObject* object, NetworkObjectKind kind) {
  return object != nullptr && object->IsKindOf(kind) ? object : nullptr;
}

int32_t TransferBuffer(const NetworkMessageContext& context, NetworkRawData& item,
                       std::vector<uint8_t>& buffer) {
  if (context.IsSending()) {
    item.Clear();
    item.Resize(static_cast<int>(buffer.size()));
    for (size_t i = 0; i < buffer.size(); ++i) item[static_cast<int>(i)] = buffer[i];
    return kNetworkTransferOk;
  }
  // Exactly 16384 bytes pass and 16385 are refused. Sending does not test the limit, so a sender
  // has to keep its buffer within it.
  if (item.Size() > kNetworkBufferLimit) return kNetworkTransferBadRecord;
  buffer.assign(item.Data(), item.Data() + item.Size());
  return kNetworkTransferOk;
}

namespace {

// Sending one reference: the target's id, {0,0} for none.
NetworkRef SentRef(NetworkObject* target) {
  if (target == nullptr) return NetworkRef{};
  const NetworkId id = target->GetNetworkId();
  // The report does not stop the transfer: the id is still written, and its creator of 0 reads as
  // "no reference" on the receiving side.
  if (id.creator == 0) ErrF("Ref to nonnetwork object %s", target->GetDebugName());
  return id.ToRef();
}

// Receiving one reference: the object of the kind that the id names, else null.
NetworkObject* ReceivedRef(const NetworkMessageContext& context, const NetworkRef& item,
                           NetworkObjectKind kind) {
  // A creator of 0 means no object whatever the id part holds, so the resolver is not asked.
  if (item.creator == 0) return nullptr;
  return CastNetworkObject(ResolveNetworkObject(context.Component(), NetworkId(item)), kind);
}

// Serves the link types that offer Get and Set; a plain Ref is assigned instead and has its own
// overload.
template <class Link>
int32_t TransferLink(const NetworkMessageContext& context, NetworkRef& item, Link& link,
                     NetworkObjectKind kind) {
  if (context.IsSending()) {
    item = SentRef(link.Get());
  } else {
    link.Set(ReceivedRef(context, item, kind));
  }
  return kNetworkTransferOk;
}

}  // namespace

int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item,
                    Ref<NetworkObject>& link, NetworkObjectKind kind) {
  if (context.IsSending()) {
    item = SentRef(link.Get());
  } else {
    // The old link is replaced even when nothing was resolved, so a received empty reference
    // clears it.
    link = Ref<NetworkObject>(ReceivedRef(context, item, kind));
  }
  return kNetworkTransferOk;
}

int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item, NetworkTrackerRef& link,
                    NetworkObjectKind kind) {
  return TransferLink(context, item, link, kind);
}

int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item, NetworkSoftLink& link,
                    NetworkObjectKind kind) {
  return TransferLink(context, item, link, kind);
}

int32_t TransferRef(const NetworkMessageContext& context, NetworkRef& item, NetworkHeldLink& link,
                    NetworkObjectKind kind) {
  return TransferLink(context, item, link, kind);
}

int32_t TransferRefArray(const NetworkMessageContext& context, NetworkRefArray& item,
                         AutoArray<Ref<NetworkObject>>& objects, bool warn) {
  if (context.IsSending()) {
    item.Clear();
    item.Resize(objects.Size());
    for (int i = 0; i < objects.Size(); ++i) {
      NetworkObject* const object = objects[i].Get();
      if (object == nullptr) {
        // An empty element keeps its slot as {0,0}, so the indexes agree on both sides.
        item[i] = NetworkRef{};
        continue;
      }
      const NetworkId id = object->GetNetworkId();
      if (id.creator == 0 && warn) ErrF("Ref to nonnetwork object %s", object->GetDebugName());
      item[i] = id.ToRef();
    }
    return kNetworkTransferOk;
  }
  if (item.Size() > kNetworkRefArrayLimit) return kNetworkTransferBadRecord;
  // Filled apart from the caller's array, which is replaced in one move once all elements have
  // been handled.
  AutoArray<Ref<NetworkObject>> received;
  received.Resize(item.Size());
  for (int i = 0; i < item.Size(); ++i) {
    if (item[i].creator == 0) {
      if (warn) ErrF("Ref to nonnetwork or nonexistent object !");
      // The slot stays in the array without an object, so later elements do not shift.
      continue;
    }
    received[i] = Ref<NetworkObject>(
        CastNetworkObject(ResolveNetworkObject(context.Component(), NetworkId(item[i])),
                          NetworkObjectKind::NetworkObject));
  }
  objects = std::move(received);
  return kNetworkTransferOk;
}

int32_t TransferNestedMessage(const NetworkMessageContext& context, NetworkMessageRef& item,
                              NetworkSimpleObject& body) {
  if (context.IsSending()) {
    // The body picks the record type for this message class; a type for which no record can be
    // made fails the transfer.
    item = CreateNetworkMessage(body.GetNMType(context.MessageClass()));
    if (item.Get() == nullptr) return kNetworkTransferBadRecord;
  } else if (item.Get() == nullptr) {
    // An absent nested record is no error on receipt: the body keeps what it held.
    return kNetworkTransferOk;
  }
  NetworkMessageContext nested = Nested(context, item.Get());
  const int32_t result = body.TransferMsg(nested);
  return result >= 2 ? result : kNetworkTransferOk;
}

int32_t TransferNestedMessageArray(const NetworkMessageContext& context,
                                   AutoArray<NetworkMessageRef>& items, NetworkBodyArray& bodies) {
  if (context.IsSending()) {
    items.Clear();
    items.Resize(bodies.Size());
    for (int i = 0; i < bodies.Size(); ++i) {
      const int32_t result = TransferNestedMessage(context, items[i], bodies.At(i));
      // Elements before the failing one have already been written and stay so.
      if (result >= 2) return result;
    }
    return kNetworkTransferOk;
  }
  // The bodies must match the record count before At is called with the indexes below.
  bodies.Resize(items.Size());
  for (int i = 0; i < items.Size(); ++i) {
    const int32_t result = TransferNestedMessage(context, items[i], bodies.At(i));
    if (result >= 2) return result;
  }
  return kNetworkTransferOk;
}
