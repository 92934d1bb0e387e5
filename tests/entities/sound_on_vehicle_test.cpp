// A sound on an object: its type and accommodation flag, its leaving the
// world once its sound is over (at once where no sound engine plays it),
// and its creation message, whose receiver drops the sound of an object it
// does not know.

#include "entities/sound_on_vehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

// No sound maker is installed here, so the entity never gets a sound. It still keeps its name and
// its accommodation flag.
TEST_F(EntityTest, ASoundOfNoVehicleLeavesTheWorldAtItsFirstStepWhereNothingPlaysIt) {
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle("bell", nullptr));
  EXPECT_STREQ(sound->GetEntityType()->GetClassName().CStr(), "#soundonvehicle");
  EXPECT_STREQ(sound->SoundName().CStr(), "bell");
  EXPECT_EQ(sound->Vehicle(), nullptr);
  EXPECT_EQ(sound->Sound(), nullptr);
  EXPECT_FALSE(sound->Accommodation());
  sound->SetAccommodation(true);
  EXPECT_TRUE(sound->Accommodation());
  EXPECT_FALSE(sound->IsMarkedDeleted());
  // With no sound to wait for, one step is enough to end the entity.
  sound->Simulate(0.1f, 0);
  EXPECT_TRUE(sound->IsMarkedDeleted());
}

// A sound engine whose sounds last a given number of steps and say what
// they were asked.
class CountedSounds final : public SoundOnVehicleSounds {
 public:
  // Notes what it is asked in its owner and not in itself, so a test can still read the notes
  // after the entity has let the sound go.
  class Counted final : public SoundOnVehicleSound {
   public:
    Counted(CountedSounds& owner, int steps) : owner_(owner), left_(steps) {}
    bool Simulate(Object* object, float) override {
      owner_.objects.push_back(object);
      // The count drops before the test, so with 3 steps the calls return true, true, false: the
      // third call is itself the last step, not one after it.
      return --left_ > 0;
    }
    void SetSpeaker(Object* object) override { owner_.speakers.push_back(object); }
    void SetAccommodation(bool on) override { owner_.accommodated = on; }

   private:
    // A plain reference, so the owner must outlive every sound it makes.
    CountedSounds& owner_;
    int left_;
  };

  Ref<SoundOnVehicleSound> Make(const SoundOnVehicleStart& start) override {
    starts.push_back(start);
    // The step count is taken when the sound is made; changing steps later affects only sounds
    // made afterwards.
    return Ref<SoundOnVehicleSound>(new Counted(*this, steps));
  }

  int steps = 3;
  std::vector<SoundOnVehicleStart> starts;
  std::vector<Object*> objects;
  std::vector<Object*> speakers;
  bool accommodated = false;
};

// The resolver is installed as a plain function and cannot carry fixture state, so the object it
// may find is held here. The pointer does not own it.
Object* known = nullptr;

NetworkObject* ResolveKnown(NetworkComponent*, const NetworkId& id) {
  // Only the id (3, 9) leads to the object, and only while a test has set one. Any other id plays
  // the part of an object this client does not know.
  return id == NetworkId(3, 9) ? known : nullptr;
}

class SoundOnVehicleTest : public EntityTest {
 protected:
  // Runs once before the first test of the suite. Received and the creation tests look formats up
  // by message type and need them registered by then.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
  }
  SoundOnVehicleTest() {
    InstallSoundOnVehicleSounds(&sounds_);
    InstallNetworkObjectResolver(&ResolveKnown);
  }
  // Both installed pointers go before sounds_ is destroyed. known is reset as well, because the
  // entity it pointed to belonged to a test body that has already ended.
  ~SoundOnVehicleTest() override {
    InstallNetworkObjectResolver(nullptr);
    InstallSoundOnVehicleSounds(nullptr);
    known = nullptr;
  }

  // The sound as a client receives it, the object named by (creator, id).
  Ref<NetworkObject> Received(const SoundOnVehicle& sound, NetworkId object) {
    // Plays both ends of the connection: the sound is written into a record, the record is encoded
    // to bytes, and the client's side decodes those bytes and makes its own object.
    const NetworkMessageRef record = CreateNetworkMessage(53);
    auto* const sent = dynamic_cast<NetworkMessageCreateSoundOnVehicle*>(record.Get());
    EXPECT_NE(sent, nullptr);
    // EXPECT_NE only records the failure and goes on, so the function has to leave by itself
    // before it uses the pointer.
    if (sent == nullptr) return {};
    NetworkMessageContext sending(sent, nullptr, NMCCreate,
                                  NetworkTransferDirection::ObjectToRecord);
    // The direction is from object to record, so the sound is only read here; the cast is needed
    // because TransferMsg is not const.
    EXPECT_LE(const_cast<SoundOnVehicle&>(sound).TransferMsg(sending), 1);
    // Set after the transfer, so it replaces whatever the sound itself wrote. One sound can thus
    // be sent as lying on a known object, an unknown one or none.
    sent->object = NetworkRef{object.creator, object.id};
    // This list number comes back as SlowVehicles in the world's record of added entities, and the
    // pair (2, 40) below as the received sound's network id.
    sent->list = 6;
    sent->objectCreator = 2;
    sent->objectId = 40;
    const NetworkMessageFormat* const format = GetRegisteredFormat(53);
    EXPECT_NE(format, nullptr);
    if (format == nullptr) return {};
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, *sent, *format));
    // Decoding goes into a fresh record, so a value can arrive only through the encoded bytes.
    const NetworkMessageRef read = CreateNetworkMessage(53);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    EXPECT_TRUE(DecodeItems(*read, reader, *format, 53));
    EntityRemoteFactory factory;
    return factory.Create(53, *read);
  }

  CountedSounds sounds_;
};

TEST_F(SoundOnVehicleTest, TheEntityStepsItsSoundWithItsObjectAndLeavesWhenTheSoundIsOver) {
  const Ref<Entity> bell(new Entity(nullptr, nullptr, CreationRecord{}));
  // The whole start record must reach the sound maker, so its distance and loop flag are given
  // values that the checks below can recognise.
  SoundOnVehicleStart start;
  start.soundName = "bell";
  start.object = bell.Get();
  start.titleDistance = 30.0f;
  start.looped = true;
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle(start));
  ASSERT_EQ(sounds_.starts.size(), 1u);
  EXPECT_EQ(sounds_.starts[0].object, bell.Get());
  EXPECT_FLOAT_EQ(sounds_.starts[0].titleDistance, 30.0f);
  EXPECT_TRUE(sounds_.starts[0].looped);
  sound->SetAccommodation(true);
  // The flag is passed on to the playing sound, not just kept in the entity.
  EXPECT_TRUE(sounds_.accommodated);
  // The sound lasts three steps: the first two leave the entity in the world, and the third, on
  // which the sound reports its end, marks it deleted.
  for (int step = 0; step < 2; ++step) sound->Simulate(0.1f, 0);
  EXPECT_FALSE(sound->IsMarkedDeleted());
  sound->Simulate(0.1f, 0);
  EXPECT_TRUE(sound->IsMarkedDeleted());
  EXPECT_EQ(sound->Sound(), nullptr) << "the sound is let go of with the entity";
  // Each step hands the sound the object it lies on, the bell, and not the sound entity. The
  // ending step counts too, hence three entries.
  EXPECT_EQ(sounds_.objects, (std::vector<Object*>{bell.Get(), bell.Get(), bell.Get()}));
  sound->Simulate(0.1f, 0);
  EXPECT_EQ(sounds_.objects.size(), 3u) << "a deleted entity steps no more";
}

TEST_F(SoundOnVehicleTest, ItTravelsInItsOwnCreationWithItsObjectAndName) {
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle("horn", nullptr));
  // Only the creation has a message type of its own among these; the four kinds of update each use
  // another type.
  EXPECT_EQ(sound->GetNMType(NMCCreate), 53);
  EXPECT_EQ(sound->GetNMType(NMCUpdateGeneric), 45);
  EXPECT_EQ(sound->GetNMType(NMCUpdateDamage), 124);
  EXPECT_EQ(sound->GetNMType(NMCUpdatePosition), 46);
  EXPECT_EQ(sound->GetNMType(NMCUpdateBacktracking), 47);

  NetworkMessageFormat built;
  CreateSoundOnVehicleFormat(built);
  const auto members = NetworkMessageClassMembers(53);
  // The format begins with two items that are not among the class's own members, so member i
  // stands at item i + 2.
  ASSERT_EQ(built.NItems(), static_cast<int>(members.size()) + 2);
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_STREQ(built.Item(static_cast<int>(i) + 2).name.CStr(), members[i]->name);
  }
  EXPECT_STREQ(built.Item(built.NItems() - 2).name.CStr(), "object");
  EXPECT_STREQ(built.Item(built.NItems() - 1).name.CStr(), "soundName");
}

TEST_F(SoundOnVehicleTest, AClientMakesTheSentSoundOnTheObjectItKnowsAndNoSoundForOneItDoesNot) {
  const Ref<Entity> car(new Entity(nullptr, nullptr, CreationRecord{}));
  car->SetNetworkId(NetworkId(3, 9));
  known = car.Get();
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle("horn", car.Get()));
  // Forgets any speaker noted while the local sound was made, so the list checked below comes from
  // the received sound alone.
  sounds_.speakers.clear();

  const Ref<NetworkObject> made = Received(*sound, NetworkId(3, 9));
  const auto* const received = dynamic_cast<const SoundOnVehicle*>(made.Get());
  ASSERT_NE(received, nullptr);
  EXPECT_STREQ(received->SoundName().CStr(), "horn");
  EXPECT_EQ(received->Vehicle(), car.Get());
  EXPECT_NE(received->Sound(), nullptr);
  EXPECT_EQ(sounds_.speakers, std::vector<Object*>{car.Get()}) << "the object may speak it";
  EXPECT_EQ(received->GetNetworkId(), NetworkId(2, 40));
  // The locally made sound does not show up here: building one does not add it to the world, while
  // receiving one does.
  EXPECT_EQ(world_.added, std::vector<EntityWorldList>{EntityWorldList::SlowVehicles});

  // The id (3, 10) names an object that the resolver cannot find. The entity is still made, but
  // without a sound.
  const Ref<NetworkObject> orphan = Received(*sound, NetworkId(3, 10));
  auto* const dropped = dynamic_cast<SoundOnVehicle*>(orphan.Get());
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->Sound(), nullptr);
  dropped->Simulate(0.1f, 0);
  EXPECT_TRUE(dropped->IsMarkedDeleted()) << "it ends on its first step";

  // A default id means that the sound was sent with no object at all. This differs from an unknown
  // object: Vehicle() is null in the result, yet the sound is made.
  const Ref<NetworkObject> plain = Received(*sound, NetworkId());
  auto* const unattached = dynamic_cast<SoundOnVehicle*>(plain.Get());
  ASSERT_NE(unattached, nullptr);
  EXPECT_NE(unattached->Sound(), nullptr) << "a sound of no object plays where it is";
  EXPECT_EQ(unattached->Vehicle(), nullptr);
}

}  // namespace
}  // namespace entities_test
