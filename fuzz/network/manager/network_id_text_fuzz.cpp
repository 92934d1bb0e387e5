// Arbitrary script text into the network id reader, against a client that
// holds one object. The first 12 bytes give that object's id; the rest is
// the text. A text found must name the object, and the object's own text
// form must always find it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_id.h"
#include "network/messages/network_object.h"
#include "tests/network/manager/fixed_id_object.h"

namespace network_id_text_fuzz {

namespace {

class OneObjectClient final : public NetworkClientHalf {
 public:
  explicit OneObjectClient(NetworkObject& object) : object_(object) {}
  NetworkObject* GetObject(const NetworkId& id) override {
    return object_.GetNetworkId() == id ? &object_ : nullptr;
  }

 private:
  NetworkObject& object_;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(network_id_text_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size < 12) return 0;
  FixedIdObject object;
  int32_t creator = 0;
  int64_t id = 0;
  std::memcpy(&creator, data, sizeof creator);
  std::memcpy(&id, data + 4, sizeof id);
  object.id = NetworkId(creator, id);

  NetworkManager manager;
  NetworkManagerHooks hooks;
  hooks.makeRemoteClient = [&object](NetworkManager&, const std::string&, const std::string&) {
    return std::make_unique<OneObjectClient>(object);
  };
  manager.InstallHooks(hooks);
  if (manager.CreateClient("127.0.0.1:2302", "") != 0) std::abort();

  const std::string text(reinterpret_cast<const char*>(data + 12), size - 12);
  NetworkObject* const found = ObjectFromNetworkIdText(text.c_str(), manager);
  if (found != nullptr && found != &object) std::abort();
  if (ObjectFromNetworkIdText(FormatNetworkId(&object, manager).c_str(), manager) != &object) {
    std::abort();
  }
  return 0;
}

}  // namespace network_id_text_fuzz
