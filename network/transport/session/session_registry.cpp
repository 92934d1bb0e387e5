/*
 * Connects the transport's plain function handlers to the session objects alive at the moment. One
 * mutex guards a slot each for the server, the client and the enumerator; a handler holds it
 * through a SessionRegistration from the lookup to the end of the call into the object.
 * Unregistering therefore waits for a running handler, and once it returns no handler here can
 * reach the object through its slot. The mutex is not recursive, so code called from a handler
 * must not register, unregister or create another SessionRegistration on the same thread.
 */
#include "network/transport/session/session_registry.h"

#include "network/transport/net_message.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/net_session_enum.h"
#include "network/transport/session_transport.h"

namespace {

struct Registry {
  std::mutex lock;
  NetServer* server = nullptr;
  NetClient* client = nullptr;
  NetSessionEnum* enumerator = nullptr;
};

// A function's static is built on first use, so registering works even during the start-up of
// other static objects.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// With no server registered the message is still reported as received, and nothing else is done
// with it.
uint32_t ServerConnectionHandler(NetMessage& message, uint32_t, void*) {
  const SessionRegistration registration;
  if (NetServer* server = registration.Server()) server->OnConnection(message);
  return net_message_state::kReceived;
}

// Client and enumerator may both be registered; each then gets the message, the client first,
// under one hold of the lock.
uint32_t ClientPeerHandler(NetMessage& message, uint32_t, void*) {
  const SessionRegistration registration;
  if (NetClient* client = registration.Client()) client->OnPeerMessage(message);
  if (NetSessionEnum* enumerator = registration.Enumerator()) enumerator->OnPeerMessage(message);
  return net_message_state::kReceived;
}

}  // namespace

// The handlers look up their object on each call, so they can be installed before any session
// exists and need not be changed when one goes.
void InstallSessionHandlers() {
  SessionPeerHandlers handlers;
  handlers.clientPeer = &ClientPeerHandler;
  handlers.serverConnection = &ServerConnectionHandler;
  SetSessionPeerHandlers(handlers);
}

// Replaces whatever server was registered before, without telling it.
void RegisterSessionServer(NetServer* server) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.server = server;
}

void RegisterSessionClient(NetClient* client) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.client = client;
}

void RegisterSessionEnumerator(NetSessionEnum* enumerator) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.enumerator = enumerator;
}

// Clears the slot only if it still holds this server. If A was replaced by B, a late call for A
// returns false and leaves B registered. The client and enumerator versions behave alike.
bool UnregisterSessionServer(const NetServer* server) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  if (registry.server != server) return false;
  registry.server = nullptr;
  return true;
}

bool UnregisterSessionClient(const NetClient* client) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  if (registry.client != client) return false;
  registry.client = nullptr;
  return true;
}

bool UnregisterSessionEnumerator(const NetSessionEnum* enumerator) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  if (registry.enumerator != enumerator) return false;
  registry.enumerator = nullptr;
  return true;
}

// Takes the registry's lock for as long as this object lives. The pointers from the accessors are
// to be used only within that time, and the accessors do not lock, as a second lock on this thread
// would deadlock.
SessionRegistration::SessionRegistration() : guard_(TheRegistry().lock) {}

NetServer* SessionRegistration::Server() const {
  return TheRegistry().server;
}

NetClient* SessionRegistration::Client() const {
  return TheRegistry().client;
}

NetSessionEnum* SessionRegistration::Enumerator() const {
  return TheRegistry().enumerator;
}

uint32_t ServerPlayerChannelHandler(NetMessage& message, uint32_t, void*) {
  const SessionRegistration registration;
  if (NetServer* server = registration.Server()) server->OnChannelMessage(message);
  return net_message_state::kReceived;
}

uint32_t ClientChannelHandler(NetMessage& message, uint32_t, void*) {
  const SessionRegistration registration;
  if (NetClient* client = registration.Client()) client->OnChannelMessage(message);
  return net_message_state::kReceived;
}

uint32_t KickSentHandler(NetMessage& message, uint32_t, void* context) {
  // The context is no pointer to anything: it carries the id itself in the pointer's bits, so
  // there is nothing to free or outlive. An id of 20 arrives as the pointer value 20.
  const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(context));
  const SessionRegistration registration;
  // The reported state is not looked at, so the server is told whichever state the message is in.
  if (NetServer* server = registration.Server()) server->OnKickSent(id, message.GetChannel());
  return net_message_state::kNoCancelNotice;
}
