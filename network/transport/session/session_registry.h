#pragma once
// The process's session server and session client as the listener threads
// reach them. The peers' default channels and the players' channels call
// the static handlers here, which find the registered object under the
// registry lock and keep holding it while the object handles the message:
// an object that unregisters waits for a running handler to finish, so a
// handler never runs on a destroyed object.
//
// The registry lock comes before every lock of the session objects.

#include <cstdint>
#include <mutex>

class NetClient;
class NetMessage;
class NetServer;
class NetSessionEnum;

// Points both peers' default channels at the handlers below; call before
// the peers are made.
void InstallSessionHandlers();

// Registers the object, replacing any other.
void RegisterSessionServer(NetServer* server);
void RegisterSessionClient(NetClient* client);
void RegisterSessionEnumerator(NetSessionEnum* enumerator);
// Ends the object's registration; false when another object holds it.
bool UnregisterSessionServer(const NetServer* server);
bool UnregisterSessionClient(const NetClient* client);
bool UnregisterSessionEnumerator(const NetSessionEnum* enumerator);

// The registered object for the life of the registration, or null.
class SessionRegistration {
 public:
  SessionRegistration();
  SessionRegistration(const SessionRegistration&) = delete;
  SessionRegistration& operator=(const SessionRegistration&) = delete;
  NetServer* Server() const;
  NetClient* Client() const;
  NetSessionEnum* Enumerator() const;

 private:
  std::lock_guard<std::mutex> guard_;
};

// Receive handlers of the server's player channels and of the client's
// channel, and the notification of a sent kick (its context the kicked id).
uint32_t ServerPlayerChannelHandler(NetMessage& message, uint32_t state, void* context);
uint32_t ClientChannelHandler(NetMessage& message, uint32_t state, void* context);
uint32_t KickSentHandler(NetMessage& message, uint32_t state, void* context);
