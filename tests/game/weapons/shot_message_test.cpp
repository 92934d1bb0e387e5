/*
 * Sends a shot's creation through the wire format and checks what the receiving factory builds
 * from it, or refuses to build. The fixture registers the message formats, loads ammunition and
 * installs a resolver, so that network ids 1:5 and 1:6 lead to two live entities. SentAndReceived
 * covers the encode and decode half and Receive the factory half, so a test can chain them or hand
 * Receive a message filled in by hand. The last test looks at message types per update class and
 * at the error weight of a mine's switch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "entities/entity_messages.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot_messages.h"
#include "game/weapons/shot_shell.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/shot_scene.h"

namespace {

// The resolver is installed as a plain function pointer and carries no state, so it finds the
// current fixture's entities through these globals. The fixture sets them once both entities have
// ids and clears them in its destructor.
Object* gMessageShooter = nullptr;
Object* gMessagePlain = nullptr;

// Knows two ids at most and answers null for the rest, which is how the id 1:99 becomes an unknown
// parent. Null entries are skipped, so a call outside a fixture's life finds nothing.
NetworkObject* ResolveShotParents(NetworkComponent*, const NetworkId& id) {
  for (Object* known : {gMessageShooter, gMessagePlain}) {
    if (known != nullptr && known->GetNetworkId() == id) return known;
  }
  return nullptr;
}

class ShotMessageTest : public ammo_fixture::AmmoBankTest {
 protected:
  ShotMessageTest() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterShotMessageFormats();
    UseConfig(shot_scene::ShotAmmoConfig(
        R"(class Round9 : Default { simulation = "shotBullet"; caliber = 1; timeToLive = 6; };)"));
    GVehicleTypeBank().SetConfig(&config_);
    // Read before the next line replaces it, so that the destructor can put the earlier resolver
    // back.
    previousResolver_ = InstalledNetworkObjectResolver();
    InstallNetworkObjectResolver(&ResolveShotParents);
    InstallEntityWorld(&world_);
    shooter_ = new firing_fixture::Shooter(type_.Get());
    shooter_->SetNetworkId(NetworkId(1, 5));
    // A real entity that resolves by id but is no Shooter, used for the parent that cannot fire.
    plain_ = new EntityAI(nullptr, type_.Get(), CreationRecord{});
    plain_->SetNetworkId(NetworkId(1, 6));
    gMessageShooter = shooter_.Get();
    gMessagePlain = plain_.Get();
  }
  // The installed pointers are withdrawn here because world_, plain_ and shooter_ are destroyed
  // only after this body ends, and nothing global may still point at them then.
  ~ShotMessageTest() override {
    gMessageShooter = gMessagePlain = nullptr;
    InstallEntityWorld(nullptr);
    InstallNetworkObjectResolver(previousResolver_);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }

  // The shot's creation as sent, through the wire format and back.
  Ref<NetworkMessageCreateShot> SentAndReceived(Shot& shot) {
    EXPECT_EQ(shot.GetNMType(NMCCreate), NetworkMessageCreateShot::kType);
    const NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageCreateShot::kType);
    NetworkMessageContext out(sent.Get(), nullptr, NMCCreate, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(shot.TransferMsg(out), 1);
    const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageCreateShot::kType);
    EXPECT_NE(format, nullptr);
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, *sent, *format));
    const NetworkMessageRef decoded = CreateNetworkMessage(NetworkMessageCreateShot::kType);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    EXPECT_TRUE(DecodeItems(*decoded, reader, *format, NetworkMessageCreateShot::kType));
    // The cast gives null if the decoded message is of another class, so callers assert on the
    // result before reading it.
    return Ref<NetworkMessageCreateShot>(dynamic_cast<NetworkMessageCreateShot*>(decoded.Get()));
  }

  Ref<NetworkObject> Receive(NetworkMessageCreateShot& message) {
    // The fallback factory answers null to everything, so a non-null result can only have been
    // made by ShotRemoteFactory itself.
    static NoAnswerFactory others;
    ShotRemoteFactory client(others);
    return client.Create(NetworkMessageCreateShot::kType, message);
  }

  class NoAnswerFactory final : public IRemoteObjectFactory {
   public:
    Ref<NetworkObject> Create(int32_t, NetworkMessage&) override { return Ref<NetworkObject>(); }
  };

  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<firing_fixture::Shooter> shooter_;
  Ref<EntityAI> plain_;
  entities_test::RecordingEntityWorld world_;
  NetworkObjectResolver previousResolver_ = nullptr;
};

TEST_F(ShotMessageTest, AReceivedCreationMakesARemoteShotOfTheSentFlight) {
  const Ref<ShotBullet> bullet(new ShotBullet(shooter_.Get(), *Ammo("Round9"), true));
  bullet->SetNetworkId(NetworkId(1, 77));
  Matrix4 placed;
  placed.SetIdentity();
  // The direction has unit length (0.36 + 0.64 = 1), so the dot product checked below is the
  // cosine of the angle between sent and received headings; 0.999 allows about 2.5 degrees.
  placed.orientation.SetDirectionAndUp(Vector3(0.6f, 0.0f, 0.8f), Vector3(0, 1, 0));
  placed.position = Vector3(100.0f, 12.0f, 40.0f);
  bullet->Move(placed);
  bullet->SetSpeed(Vector3(540.0f, 3.0f, 720.0f));
  // Differs from the 6 in the Round9 config, so finding 4.5 on the copy shows that the value came
  // from the message and not from the ammunition.
  bullet->SetTimeToLive(4.5f);

  const Ref<NetworkMessageCreateShot> message = SentAndReceived(*bullet);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(std::string(message->type.CStr()), "Round9");
  const Ref<NetworkObject> made = Receive(*message);
  auto* const copy = dynamic_cast<ShotBullet*>(made.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->IsLocal());
  EXPECT_EQ(copy->GetNetworkId(), NetworkId(1, 77));
  EXPECT_EQ(copy->Parent(), shooter_.Get());
  EXPECT_FLOAT_EQ(copy->GetTimeToLive(), 4.5f);
  EXPECT_NEAR(copy->CurrentState().Position().Distance(placed.position), 0.0f, 1e-3f);
  EXPECT_NEAR(copy->CurrentState().Speed().Distance(Vector3(540.0f, 3.0f, 720.0f)), 0.0f, 1e-3f);
  // The orientation travels compressed: close, not exact.
  EXPECT_GT(copy->CurrentState().Orientation().Direction().Dot(Vector3(0.6f, 0.0f, 0.8f)), 0.999f);
  // One entry, although two bullets exist: constructing the sender directly adds nothing to the
  // world, while receiving the creation does.
  ASSERT_EQ(world_.added.size(), 1u);
  EXPECT_EQ(world_.added[0], EntityWorldList::FastVehicles);
}

TEST_F(ShotMessageTest, ACreationNamingNoAmmunitionABadParentOrNoNumbersMakesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    const char* type;
    NetworkRef parent;
    Vector3 position;
    float timeToLive;
  };
  // Each row departs from one valid message (Round9, parent 1:5, a finite position, life 6) in a
  // single field, so a refusal can be pinned on that field.
  const Case cases[] = {
      {"unknown type", "NoSuchRound", NetworkRef{1, 5}, Vector3(1, 2, 3), 6.0f},
      {"no ammunition", "Crate", NetworkRef{1, 5}, Vector3(1, 2, 3), 6.0f},
      {"empty type", "", NetworkRef{1, 5}, Vector3(1, 2, 3), 6.0f},
      {"unknown parent", "Round9", NetworkRef{1, 99}, Vector3(1, 2, 3), 6.0f},
      {"parent that cannot fire", "Round9", NetworkRef{1, 6}, Vector3(1, 2, 3), 6.0f},
      {"position no number", "Round9", NetworkRef{1, 5}, Vector3(nan, 2, 3), 6.0f},
      {"life no number", "Round9", NetworkRef{1, 5}, Vector3(1, 2, 3), nan},
  };
  for (const Case& c : cases) {
    NetworkMessageCreateShot message;
    message.objectCreator = 1;
    message.objectId = 80;
    message.type = c.type;
    message.parent = c.parent;
    message.createPos = c.position;
    message.timeToLive = c.timeToLive;
    EXPECT_EQ(Receive(message), nullptr) << c.what;
  }
  // Checked before the orphan below, whose creation succeeds and would blur the count.
  EXPECT_TRUE(world_.added.empty());
  // No parent at all is a shot of nobody.
  NetworkMessageCreateShot orphan;
  orphan.type = "Round9";
  EXPECT_NE(Receive(orphan), nullptr);
}

TEST_F(ShotMessageTest, ShotsAreOnlyCreatedOnOtherMachinesAndMinesWeighTheirSwitch) {
  const Ref<ShotBullet> bullet(new ShotBullet(shooter_.Get(), *Ammo("Round9"), true));
  struct Case {
    int32_t updateClass;
    int32_t type;
  };
  for (const Case& c : {Case{NMCCreate, 49}, Case{NMCUpdateGeneric, -1}, Case{NMCUpdateDamage, -1},
                        Case{NMCUpdatePosition, -1}}) {
    EXPECT_EQ(bullet->GetNMType(c.updateClass), c.type) << c.updateClass;
  }
  NetworkMessageUpdateMine before;
  NetworkMessageUpdateMine after;
  // The error between two default messages is taken as a baseline and subtracted, leaving just
  // what flipping the switch adds. The difference of 100 also relies on active starting out true.
  const float same = after.CalculateError(before);
  after.active = false;
  EXPECT_FLOAT_EQ(after.CalculateError(before) - same, 100.0f);
  EXPECT_NE(GetRegisteredFormat(NetworkMessageUpdateMine::kType), nullptr);
}

}  // namespace
