#pragma once
// Small stand-ins the person tests share.

#include <string>
#include <vector>

#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "objects/object_network.h"

namespace entities_test {

// The object network of a process that is the server or a client.
class FakeServer final : public ObjectNetwork {
 public:
  explicit FakeServer(bool server) : server_(server) {}
  bool IsServer() const override { return server_; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  bool server_;
};

// The server's object network, installed while it lives (for benchmarks and
// tests that step entities as the server does).
class InstalledServerNetwork final : public ObjectNetwork {
 public:
  InstalledServerNetwork() { InstallObjectNetwork(this); }
  ~InstalledServerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// Records the events it raises among a test's steps.
class RecordingPerson final : public Person {
 public:
  RecordingPerson(EntityAIType* type, std::vector<std::string>& steps)
      : Person(nullptr, type, CreationRecord{}), steps_(steps) {}
  void OnEvent(int32_t event) override { steps_.push_back("event " + std::to_string(event)); }
  void OnEventWithObject(int32_t event, Object* object) override {
    steps_.push_back("event " + std::to_string(event));
    eventObjects.push_back(object);
  }

  // The object argument of each event raised with one, in order.
  std::vector<const Object*> eventObjects;

 private:
  std::vector<std::string>& steps_;
};

}  // namespace entities_test
