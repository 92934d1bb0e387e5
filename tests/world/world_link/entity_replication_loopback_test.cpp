// Entities replicated over the loopback interface: the server's own client
// makes a thousand model-less entities, and a playing headless client
// receives their creations, their positions as differences at most once
// per position step, their damage and their deletion, and ends holding the
// server's transforms; the animation phases of a moving user source reach
// the client step by step to their end; the replayed input steps of an
// entity a player steps send that player its backtracking state; a
// position a client sends for its
// own entity that is not a number or lies far outside the world reaches no
// other client and is counted.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "models/shape_bank.h"
#include "network/manager/client_game.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"
#include "tools/model_builder/model_builder.h"

namespace entity_replication_loopback_test {

using vorn::test::LoopbackServer;

constexpr int32_t kCreateVehicle = 44;
constexpr int32_t kDamageVehicle = 124;
constexpr int32_t kPositionVehicle = 46;
constexpr int32_t kBacktrackingVehicle = 47;
constexpr int kEntityCount = 1000;

class AcceptingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// A model-less type with two hit points, named by its configuration class.
class CrateType final : public EntityType {
 public:
  explicit CrateType(const ParamEntryPtr& entry) : EntityType(entry, 0) {}
  int32_t GetHitPointCount() const override { return 2; }
};

// An entity whose changes go to the loopback manager's own client, as the
// running server's go to the process's manager.
class LoopbackEntity final : public Entity {
 public:
  LoopbackEntity(EntityType* type, NetworkManager* manager)
      : Entity(nullptr, type, CreationRecord{}), manager_(manager) {}
  void MarkNetworkDirty(int32_t updateClass) override {
    if (manager_ != nullptr) manager_->MarkObjectDirty(*this, updateClass);
  }
  void PlaceAt(const Vector3& position) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    CurrentState().SetTransform(transform);
  }

 private:
  NetworkManager* manager_;
};

// What the server's own client makes of a client's entity: an entity of
// the crate type, kept for the test.
class CrateFactory final : public IRemoteObjectFactory {
 public:
  explicit CrateFactory(EntityType& type) : type_(type) {}
  Ref<NetworkObject> Create(int32_t type, NetworkMessage& message) override {
    auto* const creation = dynamic_cast<NetworkMessageCreateVehicle*>(&message);
    if (type != kCreateVehicle || creation == nullptr) return Ref<NetworkObject>();
    NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    Ref<Entity> made = creation->CreateEntityWith(
        context, [this](const RString&, const RString&) { return Ref<Entity>(new LoopbackEntity(&type_, nullptr)); });
    if (made != nullptr) copies.push_back(made);
    return Ref<NetworkObject>(made.Get());
  }
  std::vector<Ref<Entity>> copies;

 private:
  EntityType& type_;
};

class EntityReplicationLoopbackTest : public ::testing::Test {
 protected:
  EntityReplicationLoopbackTest() {
    RegisterEntityMessageFormats();
    storage_.nextCharacter = NetworkId{};
    InstallRemoteObjectFactory(&factory_);
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    if (created_) {
      network_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(network_.get());
    }
  }
  ~EntityReplicationLoopbackTest() override {
    InstallEntityNetwork(nullptr);
    InstallRemoteObjectFactory(nullptr);
  }

  static ParamEntryPtr CrateClass(ParamFile& file) {
    ParamClass* const crate = file.AddClass("LoopbackCrate");
    return ParamEntryPtr(crate, crate);
  }
  static Ref<EntityType> CrateTypeIn(VehicleTypeBank& bank, ParamFile& file) {
    Ref<EntityType> type(new CrateType(CrateClass(file)));
    type->SetCacheOwner(&bank);
    return type;
  }

  HeadlessClient* Play(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = LoopbackServer::Id(client);
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    return playing ? &client : nullptr;
  }
  // The server's frame as the World runs it: its own client's end-of-frame
  // sends first (the loopback's frame steps the server half alone).
  void Frame() {
    loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
    loop_.Frame();
  }
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }
  Vector3 CameraOf(const HeadlessClient& client) {
    return loop_.Server().FindPlayerInfo(LoopbackServer::Id(client))->cameraPosition;
  }

  // The client's messages of a type, by the object they name.
  using Key = std::pair<int32_t, int64_t>;
  static Key KeyOf(const NetworkId& id) { return {id.creator, id.id}; }
  static std::map<Key, std::vector<const RecordedMessage*>> ByObject(const HeadlessClient& client, int32_t type) {
    std::map<Key, std::vector<const RecordedMessage*>> found;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != type) continue;
      if (const std::optional<NetworkId> id = ObjectMessageId(*message.record)) found[KeyOf(*id)].push_back(&message);
    }
    return found;
  }
  // The position the client's copy holds: its last position message,
  // completed from the differences.
  static std::optional<Vector3> HeldPosition(HeadlessClient& client, const NetworkId& id) {
    const RemoteObjects::Entry* const entry = client.RemoteObject(id);
    const NetworkMessage* const held = entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdatePosition) : nullptr;
    return held != nullptr ? MessageVectorItem(*held, kPositionVehicle, "position") : std::nullopt;
  }

  // The World's vehicle list, known to entities only by its address.
  struct VehicleList {
    EntityList* Get() { return reinterpret_cast<EntityList*>(this); }
  } vehicles_;
  ParamFile config_;
  // The crate type goes to this bank's cache once let go, and is freed with
  // it while its configuration still lives (the process's bank would free
  // it in a later test, after the configuration).
  VehicleTypeBank crateTypes_;
  Ref<EntityType> type_{CrateTypeIn(crateTypes_, config_)};
  CrateFactory factory_{*type_};
  vorn::test::LoopbackStorage storage_;
  AcceptingScripts scripts_;
  LoopbackServer loop_{vorn::test::PersistentMissionOptions(storage_, &scripts_)};
  std::unique_ptr<ManagerEntityNetwork> network_;
  bool created_ = false;
};

TEST_F(EntityReplicationLoopbackTest, AThousandEntitiesReachAPlayingClientAndEndAtTheServersTransforms) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  const Vector3 centre = CameraOf(*client);
  // The own client's position step follows a clock the test moves.
  uint64_t now = 1'000'000;
  ClientObjects& own = loop_.LocalClient().Objects();
  own.SetClock([&now] { return now; });

  std::vector<Ref<LoopbackEntity>> entities;
  for (int i = 0; i < kEntityCount; ++i) {
    Ref<LoopbackEntity> entity(new LoopbackEntity(type_.Get(), &loop_.Manager()));
    entity->SetList(vehicles_.Get());
    entity->PlaceAt({centre.x + static_cast<float>(i % 40) * 4.0f - 80.0f, centre.y,
                     centre.z + static_cast<float>(i / 40) * 4.0f - 50.0f});
    ASSERT_TRUE(own.CreateVehicle(entity.Get(), 0, "", -1)) << i;
    entities.push_back(entity);
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (const Ref<LoopbackEntity>& entity : entities) {
      if (client->RemoteObject(entity->GetNetworkId()) == nullptr) return false;
    }
    return true;
  })) << "not every creation arrived";
  const auto creations = ByObject(*client, kCreateVehicle);
  for (const Ref<LoopbackEntity>& entity : entities) {
    const auto found = creations.find(KeyOf(entity->GetNetworkId()));
    ASSERT_NE(found, creations.end());
    ASSERT_EQ(found->second.size(), 1u);
    const auto* const created = dynamic_cast<const NetworkMessageCreateVehicle*>(found->second[0]->record.Get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(std::string(created->type.CStr()), "LoopbackCrate");
    EXPECT_TRUE(created->shape.IsEmpty());
    EXPECT_EQ(created->position, entity->CurrentState().Position());
    EXPECT_EQ(created->list, 0);
  }

  // Every entity moves every 25 ms for half a second: the positions go at
  // most once per 100 ms step, each after the first as a difference, each
  // with the in-world flag.
  constexpr int kFrames = 20;
  for (int frame = 1; frame <= kFrames; ++frame) {
    for (const Ref<LoopbackEntity>& entity : entities) {
      Vector3 position = entity->CurrentState().Position();
      position.y += 0.5f;
      entity->PlaceAt(position);
      entity->MarkNetworkDirty(NMCUpdatePosition);
    }
    now += 25;
    Frame();
  }
  now += 100;
  ASSERT_TRUE(PumpUntil([&] {
    for (const Ref<LoopbackEntity>& entity : entities) {
      if (HeldPosition(*client, entity->GetNetworkId()) != entity->CurrentState().Position()) return false;
    }
    return true;
  })) << "the copies did not reach the server's transforms";
  const auto positions = ByObject(*client, kPositionVehicle);
  for (const Ref<LoopbackEntity>& entity : entities) {
    const auto found = positions.find(KeyOf(entity->GetNetworkId()));
    ASSERT_NE(found, positions.end());
    EXPECT_LE(found->second.size(), static_cast<size_t>(kFrames * 25 / 100 + 1));
    for (size_t i = 0; i < found->second.size(); ++i) {
      const auto* const record =
          dynamic_cast<const NetworkMessageUpdatePositionVehicle*>(found->second[i]->record.Get());
      ASSERT_NE(record, nullptr);
      EXPECT_NE(record->posFlags & NetworkMessageUpdatePositionVehicle::kInWorld, 0);
      if (i > 0) {
        EXPECT_TRUE(found->second[i]->difference);
      }
    }
  }

  // A hit change brings the damage update with the new value.
  LoopbackEntity& hurt = *entities[7];
  const auto damageValue = [&]() -> std::optional<float> {
    const auto found = ByObject(*client, kDamageVehicle);
    const auto about = found.find(KeyOf(hurt.GetNetworkId()));
    if (about == found.end()) return std::nullopt;
    const auto* const hits = dynamic_cast<const NetworkMessageUpdateDamageVehicle*>(about->second.back()->record.Get());
    if (hits == nullptr || hits->hit.Size() != 2) return std::nullopt;
    return hits->hit[1];
  };
  const auto shows = [&](float expected) {
    const std::optional<float> value = damageValue();
    // Hit values travel compressed.
    return value.has_value() && std::abs(*value - expected) < 0.01f;
  };
  EXPECT_FALSE(shows(0.25f));
  hurt.ChangeHit(nullptr, 1, 0.25f, false);
  EXPECT_TRUE(PumpUntil([&] { return shows(0.25f); })) << "no damage update";

  // A deleted entity is deleted on the client at once, although the test
  // still holds it.
  LoopbackEntity& gone = *entities[11];
  gone.SetDelete();
  EXPECT_TRUE(PumpUntil([&] {
    for (const RecordedMessage& message : client->Received()) {
      DeleteObjectMessage body;
      if (message.type == DeleteObjectMessage::kType && ReadNetworkBody(*message.record, nullptr, body) &&
          NetworkId(body.creator, body.id) == gone.GetNetworkId())
        return true;
    }
    return false;
  })) << "no deletion";
  EXPECT_TRUE(PumpUntil([&] { return client->RemoteObject(gone.GetNetworkId()) == nullptr; }));
}

// An inventory entity whose changes go to the loopback manager's own
// client; attachments go straight into its list, as the attach
// operations put them.
class LoopbackItem final : public EntityAI {
 public:
  LoopbackItem(EntityAIType* type, NetworkManager* manager)
      : EntityAI(nullptr, type, CreationRecord{}), manager_(manager) {
    SetKind(ObjectKind::Vehicle);
  }
  void MarkNetworkDirty(int32_t updateClass) override {
    if (manager_ != nullptr) manager_->MarkObjectDirty(*this, updateClass);
  }
  void Attach(int32_t slot, EntityAI& item) {
    MutableAttachments().push_back({slot, Ref<EntityAI>(&item)});
    InventoryLocation location;
    location.SetAttachment(this, &item, slot);
    item.SetCurrentInventoryLocation(location);
  }

 private:
  NetworkManager* manager_;
};

TEST_F(EntityReplicationLoopbackTest, ADeletedBackpackReachesAnotherClientAsItsMagazineWeaponAndItself) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000004");
  ASSERT_NE(client, nullptr) << "never in the game";
  ParamFile items;
  const std::string text = R"(class Backpack { scope = 2; model = ""; itemSize[] = {2, 2}; itemsCargoSize[] = {4, 3}; };
    class Rifle { scope = 2; model = ""; itemSize[] = {1, 2}; };
    class Magazine { scope = 2; model = ""; itemSize[] = {1, 1}; };)";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(items.ParseStream(in), LSOK);
  {
    const auto typeOf = [&](const char* name) {
      Ref<EntityAIType> type(new EntityAIType(items.FindEntry(name)));
      type->SetCacheOwner(&crateTypes_);
      type->Load(items.FindEntry(name), nullptr);
      return type;
    };
    const Ref<EntityAIType> bagType = typeOf("Backpack");
    const Ref<EntityAIType> rifleType = typeOf("Rifle");
    const Ref<EntityAIType> magazineType = typeOf("Magazine");
    const Vector3 centre = CameraOf(*client);
    ClientObjects& own = loop_.LocalClient().Objects();
    const Ref<LoopbackItem> backpack(new LoopbackItem(bagType.Get(), &loop_.Manager()));
    const Ref<LoopbackItem> rifle(new LoopbackItem(rifleType.Get(), &loop_.Manager()));
    const Ref<LoopbackItem> magazine(new LoopbackItem(magazineType.Get(), &loop_.Manager()));
    for (LoopbackItem* const item : {backpack.Get(), rifle.Get(), magazine.Get()}) {
      Matrix4 transform;
      transform.SetIdentity();
      transform.SetTranslation(centre);
      item->CurrentState().SetTransform(transform);
      ASSERT_TRUE(own.CreateVehicle(item, 0, "", -1));
    }
    ASSERT_TRUE(backpack->GetCargo()->AddEntity(backpack.Get(), *rifle));
    rifle->Attach(3, *magazine);
    ASSERT_TRUE(PumpUntil([&] {
      return client->RemoteObject(backpack->GetNetworkId()) != nullptr &&
             client->RemoteObject(rifle->GetNetworkId()) != nullptr &&
             client->RemoteObject(magazine->GetNetworkId()) != nullptr;
    })) << "not every creation arrived";

    backpack->DeleteFromWorld();
    std::vector<NetworkId> deleted;
    EXPECT_TRUE(PumpUntil([&] {
      deleted.clear();
      for (const RecordedMessage& message : client->Received()) {
        DeleteObjectMessage body;
        if (message.type == DeleteObjectMessage::kType && ReadNetworkBody(*message.record, nullptr, body))
          deleted.emplace_back(body.creator, body.id);
      }
      return deleted.size() >= 3;
    })) << "not every deletion arrived";
    const std::vector<NetworkId> expected = {magazine->GetNetworkId(), rifle->GetNetworkId(),
                                             backpack->GetNetworkId()};
    EXPECT_EQ(deleted, expected) << "contents before their containers, each once";
    backpack->GetCargo()->Clear();
  }
  // The item types wait in the bank's cache; they read this file.
  crateTypes_.ReleaseCache();
}

// Each simulated input step sends the player the entity's backtracking
// state at once; counted steps (a riding person's) send after odd steps.
TEST_F(EntityReplicationLoopbackTest, ReplayedInputStepsSendTheirPlayerTheBacktrackingState) {
  ASSERT_TRUE(created_);
  HeadlessClient* const driver = Play("Driver", "76561190000000003");
  ASSERT_NE(driver, nullptr) << "never in the game";
  const Vector3 centre = CameraOf(*driver);
  const Ref<LoopbackEntity> cart(new LoopbackEntity(type_.Get(), &loop_.Manager()));
  cart->SetList(vehicles_.Get());
  cart->PlaceAt({centre.x + 5.0f, centre.y, centre.z});
  ASSERT_TRUE(loop_.LocalClient().Objects().CreateVehicle(cart.Get(), 0, "", -1));
  const NetworkId id = cart->GetNetworkId();
  ASSERT_TRUE(PumpUntil([&] { return driver->RemoteObject(id) != nullptr; }));
  const auto states = [&] {
    const auto found = ByObject(*driver, kBacktrackingVehicle);
    const auto about = found.find(KeyOf(id));
    return about == found.end() ? size_t{0} : about->second.size();
  };
  const int32_t player = LoopbackServer::Id(*driver);
  cart->SetStepCounter(10);
  cart->StepToInputStep(player, 13);
  EXPECT_EQ(cart->StepCounter(), 13);
  EXPECT_TRUE(PumpUntil([&] { return states() == 3; })) << states();
  cart->CountToInputStep(player, 17);
  EXPECT_EQ(cart->StepCounter(), 17);
  EXPECT_TRUE(PumpUntil([&] { return states() == 5; })) << states();
}

TEST_F(EntityReplicationLoopbackTest, AClientsPositionOutsideTheWorldReachesNoOtherClientAndIsCounted) {
  ASSERT_TRUE(created_);
  HeadlessClient* const owner = Play("Owner", "76561190000000001");
  ASSERT_NE(owner, nullptr) << "never in the game";
  HeadlessClient* const watcher = Play("Watcher", "76561190000000002");
  ASSERT_NE(watcher, nullptr) << "never in the game";
  const Vector3 centre = CameraOf(*watcher);

  // The server's cart, handed to the owner (as a driven vehicle is).
  const Ref<LoopbackEntity> cart(new LoopbackEntity(type_.Get(), &loop_.Manager()));
  cart->SetList(vehicles_.Get());
  cart->PlaceAt({centre.x + 10.0f, centre.y, centre.z});
  ASSERT_TRUE(loop_.LocalClient().Objects().CreateVehicle(cart.Get(), 0, "", -1));
  const NetworkId id = cart->GetNetworkId();
  ASSERT_TRUE(PumpUntil([&] { return watcher->RemoteObject(id) != nullptr; }));
  const int32_t player = LoopbackServer::Id(*owner);
  NetworkObjectInfo* const record = loop_.Server().FindObjectInfo(id);
  ASSERT_NE(record, nullptr);
  record->owner = player;

  // The owner's position update of the cart, as its client writes it.
  uint32_t time = 1000;
  const auto send = [&](const Vector3& position) {
    NetworkMessageRef message = CreateNetworkMessage(kPositionVehicle);
    message->time = ++time;
    NetworkMessageContext context(message.Get(), owner->Client(), NMCUpdatePosition,
                                  NetworkTransferDirection::ObjectToRecord);
    if (cart->TransferMsg(context) != kNetworkTransferOk) return false;
    SetMessageVectorItem(*message, kPositionVehicle, "position", position);
    return owner->Client()->SendMessage(kServerPlayerId, *message, kPositionVehicle, network_send_flag::kGuaranteed,
                                        nullptr) >= 0;
  };
  const auto watcherHolds = [&](const Vector3& position) {
    return PumpUntil([&] { return HeldPosition(*watcher, id) == position; });
  };
  const Vector3 sound{centre.x + 12.0f, centre.y, centre.z};
  ASSERT_TRUE(send(sound));
  ASSERT_TRUE(watcherHolds(sound)) << "a sound position is relayed";

  const uint64_t before = loop_.Dropped(player, object_drop::kOutOfBounds);
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  for (const Vector3& bad : {Vector3(kNaN, centre.y, centre.z), Vector3(centre.x, centre.y, 5.0e6f)}) {
    ASSERT_TRUE(send(bad));
  }
  EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(player, object_drop::kOutOfBounds) == before + 2; }));
  // A later sound position arrives; neither refused one came before it,
  // nor did the server keep one.
  const Vector3 later{centre.x + 14.0f, centre.y, centre.z};
  ASSERT_TRUE(send(later));
  ASSERT_TRUE(watcherHolds(later));
  for (const auto& [object, messages] : ByObject(*watcher, kPositionVehicle)) {
    if (object != KeyOf(id)) continue;
    for (const RecordedMessage* message : messages) {
      const std::optional<Vector3> at = MessageVectorItem(*message->record, kPositionVehicle, "position");
      ASSERT_TRUE(at.has_value());
      EXPECT_TRUE(std::isfinite(at->x) && std::abs(at->z) < 1.0e6f) << at->x << " " << at->z;
    }
  }
  EXPECT_EQ(MessageVectorItem(*record->updates[NMCUpdatePosition].message, kPositionVehicle, "position"), later);
}

// A type whose model has one animation on the user source "Lid" (a
// 2 s period), loaded through the type bank.
class LidBoxTypes {
 public:
  LidBoxTypes() {
    constexpr const char* kConfig = R"(class CfgNonAIVehicles {
  class LidBox {
    simulation = "alwayshide"; model = "test\lidbox";
    class AnimationSources { class Lid { source = "user"; animPeriod = 2; }; };
  };
};)";
    const std::string text(kConfig);
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    parsed = config_.ParseStream(in) == LSOK;
    bank_.SetConfig(&config_);
    std::string error;
    model_ = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "lid"}]}]})",
        "test\\lidbox.p3d", error);
    if (model_ == nullptr) return;
    model_->bankName = InternedString("test\\lidbox.p3d");
    model_->bankFlags = 2;
    auto holder = std::make_unique<AnimationHolder>();
    holder->animations.Add(animation_type_text::MakeNamed("Lid", ""));
    model_->animationHolder = std::move(holder);
    GShapeBank().Names().Add(model_.Get());
    type_ = bank_.New("LidBox");
    if (type_ != nullptr) type_->AddShapeUse();
  }
  ~LidBoxTypes() {
    type_.Free();
    bank_.ReleaseCache();
    bank_.Clear();
    if (model_ != nullptr) GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  EntityType* Type() const { return type_.Get(); }
  bool parsed = false;

 private:
  ParamFile config_;
  VehicleTypeBank bank_;
  Ref<LODShape> model_;
  Ref<EntityType> type_;
};

TEST_F(EntityReplicationLoopbackTest, AMovingUserSourceMovesTheClientsAnimationPhasesToTheirEnd) {
  ASSERT_TRUE(created_);
  LidBoxTypes types;
  ASSERT_TRUE(types.parsed);
  ASSERT_NE(types.Type(), nullptr);
  ASSERT_EQ(types.Type()->GetAnimationStateCount(), 1);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  const Ref<LoopbackEntity> box(new LoopbackEntity(types.Type(), &loop_.Manager()));
  box->SetList(vehicles_.Get());
  box->PlaceAt(CameraOf(*client) + Vector3(5.0f, 0.0f, 0.0f));
  ASSERT_TRUE(loop_.LocalClient().Objects().CreateVehicle(box.Get(), 0, "", -1));
  const NetworkId id = box->GetNetworkId();
  const auto heldPhases = [&]() -> std::vector<float> {
    const RemoteObjects::Entry* const entry = client->RemoteObject(id);
    const NetworkMessage* const held = entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdateGeneric) : nullptr;
    const auto* const general = dynamic_cast<const NetworkMessageUpdateVehicle*>(held);
    if (general == nullptr) return {};
    return std::vector<float>(general->animations.begin(), general->animations.end());
  };
  ASSERT_TRUE(PumpUntil([&] { return heldPhases() == std::vector<float>{0.0f}; })) << "no general update";

  // The lid opens over 2 s in steps of half a second: the client sees it
  // move and ends where the server's entity is.
  box->SetAnimationSourcePhase("Lid", 1.0f);
  std::vector<float> seen;
  for (int step = 0; step < 5; ++step) {
    box->AnimateControllers(0.5f, 0);
    ASSERT_TRUE(PumpUntil([&] {
      const std::vector<float> phases = heldPhases();
      return phases.size() == 1 && phases[0] == box->GetAnimationSourcePhase("Lid");
    })) << "step " << step;
    seen.push_back(heldPhases()[0]);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
}

}  // namespace entity_replication_loopback_test
