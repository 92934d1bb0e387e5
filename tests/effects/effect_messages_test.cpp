// The creation message of destruction effects: what the server sends, what
// a client builds from it (a house's going off at once), and what is
// refused.

#include "effects/effect_messages.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "effects/destruction_effects.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "tests/effects/effects_test_support.h"

namespace effect_messages_test {
namespace {

// The two classes differ in their simulation, a house against a scripted vehicle, and this decides
// whether a received effect goes off at once. The lifetimes of 2 and 3 s are the base that the
// sent factors multiply.
const std::string kTankConfig = R"(
class CfgVehicles {
  class FuelDepot {
    scope = 1; simulation = "house"; model = "test\effect_box"; secondaryExplosion = 400;
    coefInside = 2; coefInsideHeur = 0.25; windSockExist = 0; destrType = 1;
    class DestructionEffects {
      class Light1 { simulation = "light"; type = "ExploLight"; position = ""; intensity = 1; interval = 1; lifeTime = 2; };
    };
  };
  class FuelTank {
    scope = 1; simulation = "scripted"; model = "test\effect_box"; secondaryExplosion = 400;
    class DestructionEffects {
      class Light1 { simulation = "light"; type = "ExploLight"; position = "flame"; intensity = 1; interval = 1; lifeTime = 2; };
      class Smoke1 { simulation = "particles"; type = "ExploSmoke"; position = ""; intensity = 1; interval = 1; lifeTime = 3; };
    };
  };
};
)";

// The resolver is a plain function without a context, so the one object it can find is kept here.
// It is not owned; the test keeps the object alive.
Object* gKnownObject = nullptr;

// Anything but the known object's id gives null, as for an object that the client does not have.
NetworkObject* ResolveKnown(NetworkComponent*, const NetworkId& id) {
  return gKnownObject != nullptr && gKnownObject->GetNetworkId() == id ? gKnownObject : nullptr;
}

// Plays server and client in one process: SentAndReceived makes and encodes the message, and a
// test hands the decoded record to the factory. The formats are registered once for the suite,
// since encoding and decoding look them up.
class EffectMessagesTest : public effects_test::EffectsTest {
 protected:
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterEffectMessageFormats();
  }
  EffectMessagesTest() {
    UseGlobalConfig(kTankConfig);
    model_ = EnterModel("test\\effect_box", effects_test::kEffectModel);
    auto* const type = dynamic_cast<EntityAIType*>(BoundType("FuelTank"));
    entities_.push_back(Ref<Entity>(new EntityAI(nullptr, type, CreationRecord{})));
    tank_ = static_cast<EntityAI*>(entities_.back().Get());
    // The message names the object by this id, so it must be set before an effect is sent.
    tank_->SetNetworkId(NetworkId(1, 5));
    gKnownObject = tank_;
    InstallNetworkObjectResolver(&ResolveKnown);
  }
  ~EffectMessagesTest() override {
    InstallNetworkObjectResolver(nullptr);
    gKnownObject = nullptr;
  }

  // The server's effect on the tank, sent and read back as a client gets it.
  NetworkMessageRef SentAndReceived(const DestructionFactors& factors) {
    // The server's effect lives until the end of this function. A test receives the decoded record
    // alone, so whatever the client builds must come from it and from the object's type.
    const Ref<DestructionEffects> effects(new DestructionEffects(DestructionEffectsType()));
    const AutoArray<DestructionEffectInfo>& list = tank_->GetEntityType()->DestructionEffects();
    effects->Init(std::span<const DestructionEffectInfo>(list.Data(), static_cast<size_t>(list.Size())), nullptr,
                  tank_, factors, nullptr);
    Matrix4 transform;
    transform.position = Vector3(30.0f, 2.0f, 40.0f);
    effects->CurrentState().SetTransform(transform);
    const NetworkMessageRef record = CreateNetworkMessage(NetworkMessageCreateDestructionEffects::kType);
    auto* const sent = dynamic_cast<NetworkMessageCreateDestructionEffects*>(record.Get());
    EXPECT_NE(sent, nullptr);
    if (sent == nullptr) return record;
    NetworkMessageContext sending(sent, nullptr, NMCCreate, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(effects->TransferMsg(sending), 1);
    // The list and the new object's id are filled in by hand here, after the transfer. The
    // client's effect takes the id (2, 9) from them.
    sent->list = 0;
    sent->objectCreator = 2;
    sent->objectId = 9;
    const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageCreateDestructionEffects::kType);
    EXPECT_NE(format, nullptr);
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, *sent, *format));
    // Decoding goes into a fresh record, so a value that the format failed to carry would show up
    // as missing instead of being left over from the sender.
    const NetworkMessageRef read = CreateNetworkMessage(NetworkMessageCreateDestructionEffects::kType);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    EXPECT_TRUE(DecodeItems(*read, reader, *format, NetworkMessageCreateDestructionEffects::kType));
    return read;
  }

  EntityAI* tank_ = nullptr;
};

// A type of -1 means that there is no message for that class of update.
TEST_F(EffectMessagesTest, TheEffectTravelsInItsOwnCreationWithoutDamageUpdates) {
  const Ref<DestructionEffects> effects(new DestructionEffects(DestructionEffectsType()));
  EXPECT_EQ(effects->GetNMType(NMCCreate), 100);
  EXPECT_EQ(effects->GetNMType(NMCUpdateDamage), -1);
  EXPECT_STREQ(effects->GetEntityType()->GetClassName().CStr(), "#destructioneffects");
}

TEST_F(EffectMessagesTest, AClientRebuildsTheItemsFromTheObjectsTypeAndTheSentFactors) {
  // Five different values, so that two factors swapped on the way would be noticed.
  const NetworkMessageRef read = SentAndReceived(DestructionFactors{0.5f, 0.25f, 2.0f, 4.0f, 1.5f});
  auto* const received = dynamic_cast<NetworkMessageCreateDestructionEffects*>(read.Get());
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->object, (NetworkRef{1, 5}));
  // An effect without an owner sends the empty reference.
  EXPECT_EQ(received->owner, NetworkRef{});
  EXPECT_FLOAT_EQ(received->intensity, 0.5f);
  EXPECT_FLOAT_EQ(received->interval, 0.25f);
  EXPECT_FLOAT_EQ(received->fireIntensity, 2.0f);
  EXPECT_FLOAT_EQ(received->fireInterval, 4.0f);
  EXPECT_FLOAT_EQ(received->lifeTime, 1.5f);

  // False stands for a client; on the server the factory refuses to create.
  EffectRemoteFactory client(false);
  const Ref<NetworkObject> made = client.Create(NetworkMessageCreateDestructionEffects::kType, *read);
  auto* const effects = dynamic_cast<DestructionEffects*>(made.Get());
  ASSERT_NE(effects, nullptr);
  EXPECT_FALSE(effects->IsLocal());
  EXPECT_EQ(effects->GetNetworkId(), NetworkId(2, 9));
  EXPECT_EQ(effects->DestroyedObject(), tank_);
  // The factory also attaches the effect to its object, so it can be found from there.
  EXPECT_EQ(tank_->EffectEntity(), effects);
  ASSERT_EQ(effects->LightItems().size(), 1u);
  // The items are not in the message. The type's 2 s times the sent factor 1.5 gives 3 s, and the
  // particles' 3 s gives 4.5 s.
  EXPECT_FLOAT_EQ(effects->LightItems()[0].timeToLive, 3.0f);
  ASSERT_EQ(effects->ParticleItems().size(), 1u);
  EXPECT_FLOAT_EQ(effects->ParticleItems()[0].timeToLive, 4.5f);
  // A remote copy lights up but never damages.
  effects->ExplodeAt(Time(0));
  EXPECT_TRUE(effects->Exploded());
  EXPECT_EQ(effects->FuelExplosionsApplied(), 0);
}

TEST_F(EffectMessagesTest, AnUnknownObjectGivesAnEffectWithoutItemsThatEndsAtItsFirstStep) {
  const NetworkMessageRef read = SentAndReceived(DestructionFactors{1, 1, 1, 1, 1});
  // The object was known while sending and is gone on arrival. The factory still returns an
  // effect, which has no object to follow and so ends by itself.
  gKnownObject = nullptr;
  EffectRemoteFactory client(false);
  const Ref<NetworkObject> made = client.Create(NetworkMessageCreateDestructionEffects::kType, *read);
  auto* const effects = dynamic_cast<DestructionEffects*>(made.Get());
  ASSERT_NE(effects, nullptr);
  EXPECT_TRUE(effects->LightItems().empty());
  effects->Simulate(0.1f, 0);
  EXPECT_TRUE(effects->IsMarkedDeleted());
}

// A refusal must leave no trace but the counter: nothing is filed with the world and nothing is
// attached to the tank. The bad factors pass through encoding and decoding unchanged, so it is the
// factory that has to catch them.
TEST_F(EffectMessagesTest, TheServerAndBadFactorsMakeNothingAndAreCounted) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    bool onServer;
    DestructionFactors factors;
  };
  const Case cases[] = {{"on the server", true, {1, 1, 1, 1, 1}},
                        {"infinite intensity", false, {inf, 1, 1, 1, 1}},
                        {"NaN lifetime", false, {1, 1, 1, 1, nan}}};
  for (const Case& c : cases) {
    const NetworkMessageRef read = SentAndReceived(c.factors);
    // The counter keeps growing over the whole process, so each case compares with its value just
    // before.
    const uint64_t dropped = DroppedEffectCreations();
    const size_t filed = world_.added.size();
    EffectRemoteFactory factory(c.onServer);
    EXPECT_EQ(factory.Create(NetworkMessageCreateDestructionEffects::kType, *read), nullptr) << c.what;
    EXPECT_EQ(DroppedEffectCreations(), dropped + 1) << c.what;
    EXPECT_EQ(world_.added.size(), filed) << c.what;
    EXPECT_EQ(tank_->EffectEntity(), nullptr) << c.what;
  }
  // A non-finite position is bad input too.
  const NetworkMessageRef read = SentAndReceived(DestructionFactors{1, 1, 1, 1, 1});
  // Spoiled after decoding, with good factors, so that the position alone can be the reason for
  // the refusal.
  static_cast<NetworkMessageCreateDestructionEffects&>(*read).position.x = nan;
  const uint64_t dropped = DroppedEffectCreations();
  EXPECT_EQ(EffectRemoteFactory(false).Create(NetworkMessageCreateDestructionEffects::kType, *read), nullptr);
  EXPECT_EQ(DroppedEffectCreations(), dropped + 1);
}

// A received effect of a house goes off at once, its lights on; a vehicle's
// waits for its explosion time.
TEST_F(EffectMessagesTest, AReceivedEffectOfAHouseGoesOffAtOnce) {
  // Must come before the lookup of the depot's type, whose simulation is "house".
  RegisterBuildingTypes();
  auto* const depotType = dynamic_cast<BuildingType*>(BoundType("FuelDepot"));
  ASSERT_NE(depotType, nullptr);
  const Ref<Object> depot(depotType->CreateObject(true, CreationRecord{}));
  ASSERT_TRUE(depot->IsKindOf(NetworkObjectKind::Building));
  depot->SetNetworkId(NetworkId(1, 6));

  // The vehicle comes first as the counterpart: the same factors and the same factory, but its
  // effect stays unexploded.
  const NetworkMessageRef read = SentAndReceived(DestructionFactors{1, 1, 1, 1, 1});
  EffectRemoteFactory client(false);
  const Ref<NetworkObject> tankEffect = client.Create(NetworkMessageCreateDestructionEffects::kType, *read);
  ASSERT_NE(dynamic_cast<DestructionEffects*>(tankEffect.Get()), nullptr);
  EXPECT_FALSE(static_cast<DestructionEffects&>(*tankEffect).Exploded());

  const NetworkMessageRef toDepot = SentAndReceived(DestructionFactors{1, 1, 1, 1, 1});
  auto& message = static_cast<NetworkMessageCreateDestructionEffects&>(*toDepot);
  // The message was made from the tank's effect and is redirected to the depot here. A new object
  // id keeps the two received effects apart.
  message.object = NetworkRef{1, 6};
  message.objectId = 10;
  // The resolver knows one object at a time, so it has to be switched before the factory looks the
  // depot up.
  gKnownObject = depot.Get();
  const Ref<NetworkObject> made = client.Create(NetworkMessageCreateDestructionEffects::kType, message);
  auto* const effects = dynamic_cast<DestructionEffects*>(made.Get());
  ASSERT_NE(effects, nullptr);
  EXPECT_EQ(depot->EffectEntity(), effects);
  EXPECT_TRUE(effects->Exploded());
  // Going off at once does not change the rule for remote copies: lights, but no damage.
  EXPECT_EQ(effects->FuelExplosionsApplied(), 0);
  // The single light is the depot's, since the tank's effect has not exploded and has added none.
  EXPECT_EQ(scene_.added, 1);
}

}  // namespace
}  // namespace effect_messages_test
