// A body through its transfer into a fresh record and the encoder, as a
// body send does, for FireWeapon, Chat and the identity's Login; beside
// each, its peer: the same record made by the factory, filled by direct
// assignments to its fields (what a hand-written transfer would do) and
// encoded.

#include <benchmark/benchmark.h>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"

namespace {

// Compares two routes from field values to encoded bytes. In the body benchmarks a body is filled
// once, and each SendNetworkBody call hands a record to EncodingSend, which encodes it on the
// spot. In the peers each iteration creates the record, assigns the same values and calls Encode,
// so the difference in time is the cost of the transfer. Stub objects supply the network ids that
// bodies and records refer to. Shared registers the formats and must run before a record is
// created or a format looked up.
class BenchObject final : public NetworkObject {
 public:
  // The stubs share the first part of the id and differ in the second, 10 to 13, so references to
  // them stay distinct.
  explicit BenchObject(int64_t id) : id_(2, id) {}
  // The object exists to be referred to by its id, so questions about its own messages get fixed
  // answers.
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}
  bool IsKindOf(NetworkObjectKind) const override { return true; }

 private:
  NetworkId id_;
};

// Encodes what the body send hands it.
class EncodingSend final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  int32_t SendRecord(int32_t, NetworkMessage& record, int32_t type, uint32_t) override {
    // A new writer per record puts the cost of setting one up into the time. Encode below does the
    // same, which keeps the two routes equal from this point on.
    NetworkMessageWriter writer;
    // The format lookup is dereferenced directly, so the type must have been registered.
    EncodeMessage(writer, record, *GetNetworkMessageFormat(type));
    benchmark::DoNotOptimize(writer.Data());
    return 0;
  }
};

void Encode(NetworkMessage& record, int32_t type) {
  NetworkMessageWriter writer;
  EncodeMessage(writer, record, *GetNetworkMessageFormat(type));
  benchmark::DoNotOptimize(writer.Data());
}

struct Objects {
  Objects() {
    // Registration sits in the constructor so that whoever gets the objects also has the formats
    // in place.
    RegisterNetworkFormats();
    for (int i = 0; i < 4; ++i) objects[i] = Ref<BenchObject>(new BenchObject(10 + i));
  }
  Ref<BenchObject> objects[4];
};

Objects& Shared() {
  // Built on the first call and kept until the program ends, so it doesn't matter which benchmark
  // runs first or whether others are filtered out.
  static Objects shared;
  return shared;
}

void BM_FireWeaponBodyToWire(benchmark::State& state) {
  Objects& o = Shared();
  FireWeaponMessage body;
  // Vehicle and gunner are the same object, as in the peer, so both routes encode equal
  // references.
  body.vehicle.Set(o.objects[0].Get());
  body.gunner.Set(o.objects[0].Get());
  body.target.Set(o.objects[1].Get());
  body.pos = Vector3(1, 2, 3);
  body.dir = Vector3(0, 0, 1);
  body.weapon.Set(o.objects[2].Get());
  body.muzzle = 1;
  body.shotTimestamp = 123456;
  body.magazine.Set(o.objects[3].Get());
  body.ammoType = "Bullet_556x45";
  body.damageByAmmo = 0.5f;
  EncodingSend send;
  // The body is reused unchanged. What repeats is the transfer into a record and the encoding.
  for (auto _ : state) benchmark::DoNotOptimize(SendNetworkBody(send, 1, &body, 0));
}
BENCHMARK(BM_FireWeaponBodyToWire);

void BM_FireWeaponRecordPeer(benchmark::State& state) {
  Objects& o = Shared();
  // Built ahead of the loop because the body also holds its string ready-made; the peer then pays
  // for an assignment, not for construction from a literal.
  const RString ammo = "Bullet_556x45";
  for (auto _ : state) {
    const NetworkMessageRef record = CreateNetworkMessage(32);
    // The cast relies on type 32 being created as this class, and the same number has to be passed
    // to Encode to pick the matching format.
    auto& fire = static_cast<NetworkMessageFireWeapon&>(*record);
    // Ids are fetched and converted inside the loop, so the peer pays for turning objects into
    // references as well.
    fire.vehicle = o.objects[0]->GetNetworkId().ToRef();
    fire.gunner = o.objects[0]->GetNetworkId().ToRef();
    fire.target = o.objects[1]->GetNetworkId().ToRef();
    fire.pos = Vector3(1, 2, 3);
    fire.dir = Vector3(0, 0, 1);
    fire.weapon = o.objects[2]->GetNetworkId().ToRef();
    fire.muzzle = 1;
    fire.shotTimestamp = 123456;
    fire.magazine = o.objects[3]->GetNetworkId().ToRef();
    fire.ammoType = ammo;
    fire.damageByAmmo = 0.5f;
    Encode(*record, 32);
  }
}
BENCHMARK(BM_FireWeaponRecordPeer);

void BM_ChatBodyToWire(benchmark::State& state) {
  Objects& o = Shared();
  ChatMessage body;
  body.channel = 3;
  body.sender.Set(o.objects[0].Get());
  // Object 0 is the sender, so the units are objects 1 to 3.
  for (int i = 0; i < 3; ++i) body.units.Add(Ref<NetworkObject>(o.objects[i + 1].Get()));
  body.name = "Survivor";
  body.text = "anyone near the airfield?";
  EncodingSend send;
  for (auto _ : state) benchmark::DoNotOptimize(SendNetworkBody(send, 1, &body, 0));
}
BENCHMARK(BM_ChatBodyToWire);

void BM_ChatRecordPeer(benchmark::State& state) {
  Objects& o = Shared();
  const RString name = "Survivor";
  const RString text = "anyone near the airfield?";
  for (auto _ : state) {
    const NetworkMessageRef record = CreateNetworkMessage(15);
    auto& chat = static_cast<NetworkMessageChat&>(*record);
    chat.channel = 3;
    chat.sender = o.objects[0]->GetNetworkId().ToRef();
    // The three elements must exist before the loop below assigns them by index.
    chat.units.Resize(3);
    for (int i = 0; i < 3; ++i) chat.units[i] = o.objects[i + 1]->GetNetworkId().ToRef();
    chat.name = name;
    chat.text = text;
    Encode(*record, 15);
  }
}
BENCHMARK(BM_ChatRecordPeer);

void BM_LoginBodyToWire(benchmark::State& state) {
  // Called for the registration alone; a login refers to none of the shared objects.
  Shared();
  PlayerIdentity identity;
  identity.dpnid = 5;
  identity.name = "Survivor";
  identity.id = "76561190000000000";
  identity.face = "face_01";
  // The ticket has the same size as in the peer, so both encode an equal amount of raw data.
  identity.platformTicket.Resize(256);
  EncodingSend send;
  for (auto _ : state) benchmark::DoNotOptimize(SendNetworkBody(send, 1, &identity, 0));
}
BENCHMARK(BM_LoginBodyToWire);

void BM_LoginRecordPeer(benchmark::State& state) {
  Shared();
  const RString name = "Survivor";
  const RString id = "76561190000000000";
  const RString face = "face_01";
  NetworkRawData ticket;
  // Sized once outside the loop; within it the ticket is assigned to each new record.
  ticket.Resize(256);
  for (auto _ : state) {
    const NetworkMessageRef record = CreateNetworkMessage(13);
    auto& login = static_cast<NetworkMessageLogin&>(*record);
    login.dpnid = 5;
    login.name = name;
    login.id = id;
    login.face = face;
    login.steamSessionTicket = ticket;
    Encode(*record, 13);
  }
}
BENCHMARK(BM_LoginRecordPeer);

}  // namespace
