#pragma once
// What objects ask of the network manager about their own replication:
// whether this process is the server, and the registration of a map object
// so that its damage can be sent. Until the manager installs its answer the
// stand-in asks the process's network manager whether it serves and
// registers nothing, saying so once in the report log.

class NetworkObject;

class ObjectNetwork {
 public:
  virtual ~ObjectNetwork() = default;
  virtual bool IsServer() const = 0;
  virtual void CreateLocalObject(NetworkObject& object) = 0;
  // Whether this process is a client still joining its game (its
  // connection not yet past loading the mission), when received states
  // are taken whole rather than followed; a server never is.
  virtual bool JoiningClient() const { return false; }
};

// The installed answer, or the stand-in; never null.
ObjectNetwork& CurrentObjectNetwork();
// Installing null goes back to the stand-in.
void InstallObjectNetwork(ObjectNetwork* network);
