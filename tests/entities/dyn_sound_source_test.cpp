// The dynamic sound source: its type, its effect's name through a save, and
// the "dynamicsound" simulation that makes one without effect.

#include "entities/dyn_sound_source.h"

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_classes.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

// Follows a sound source's effect name through the ways a source comes about: construction,
// loading a save, the creation tables and a network message. When a name arrives, the source has
// the installed sound engine make an effect for it, keeps that effect and passes its own
// simulation steps on to it; an empty name or no engine leaves it without one.
// RecordingSoundObjects stands in as the engine and logs what is made and stepped. The engine is
// installed globally, so DynSoundSourceTest sets it before a source is built and removes it before
// the recorder goes.
TEST_F(EntityTest, ASoundSourceKeepsItsEffectThroughASaveAndAnOldSaveLoadsWithoutOne) {
  const Ref<DynSoundSource> saved(new DynSoundSource("birds"));
  EXPECT_STREQ(saved->GetEntityType()->GetClassName().CStr(), "#dynamicsound");
  EXPECT_EQ(saved->GetShape(), nullptr);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("name"));
  EXPECT_STREQ(root.FindEntry("name")->GetValueString().CStr(), "birds");

  // Starts without a name, so "birds" below can only come from the archive.
  const Ref<DynSoundSource> loaded(new DynSoundSource(""));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_STREQ(loaded->SoundName().CStr(), "birds");

  root.DeleteMember("name");
  // Starts with a name of its own, to show that a missing entry clears it and is not a load error.
  const Ref<DynSoundSource> old(new DynSoundSource("sea"));
  ASSERT_EQ(LoadBack(root, *old), LSOK);
  EXPECT_TRUE(old->SoundName().IsEmpty());
}

TEST_F(EntityTest, TheDynamicSoundSimulationMakesASourceWithoutEffect) {
  // Both tables need a row for this simulation, and each must yield the same kind of source.
  for (EntityCreationTable* rows : {&PlainCreationRows(), &InternalCreationRows()}) {
    Object* made = nullptr;
    ASSERT_TRUE(rows->Create(*DynamicSoundType(), false, CreationRecord{}, made));
    // Holds the object through the checks and lets it go at the end of each pass.
    const Ref<Object> held(made);
    const auto* const source = dynamic_cast<const DynSoundSource*>(made);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->SoundName().IsEmpty());
    EXPECT_EQ(source->GetEntityType(), DynamicSoundType());
  }
}

// A sound engine that names the effects it makes and the steps they take.
class RecordingSoundObjects final : public DynSoundObjects {
 public:
  struct Step {
    // Kept for comparing addresses only; a step does not keep its source alive.
    const Entity* source;
    std::string effect;
    float deltaT;
    int32_t importance;
  };
  class Object final : public DynSoundObject {
   public:
    Object(RecordingSoundObjects& owner, std::string effect) : owner_(owner), effect_(std::move(effect)) {}
    void Simulate(Entity& source, float deltaT, int32_t importance) override {
      owner_.steps.push_back({&source, effect_, deltaT, importance});
    }

   private:
    // A reference, so the recorder must outlive the effects it makes.
    RecordingSoundObjects& owner_;
    std::string effect_;
  };

  // The caller owns the effect; the recorder keeps only its name, in the order of the requests.
  std::unique_ptr<DynSoundObject> Make(const RString& soundName) override {
    made.emplace_back(soundName.CStr());
    return std::make_unique<Object>(*this, soundName.CStr());
  }

  std::vector<std::string> made;
  std::vector<Step> steps;
};

class DynSoundSourceTest : public EntityTest {
 protected:
  // Runs once before the first test of the suite; the network tests below look up format 99 and
  // create records of that type.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
  }
  DynSoundSourceTest() { InstallDynSoundObjects(&sounds_); }
  // Runs before sounds_ is destroyed, so the engine pointer does not outlast the recorder.
  ~DynSoundSourceTest() override { InstallDynSoundObjects(nullptr); }

  RecordingSoundObjects sounds_;
};

TEST_F(DynSoundSourceTest, ANamedSourceHasItsEffectWhichStepsWithIt) {
  const Ref<DynSoundSource> source(new DynSoundSource("birds"));
  const Ref<DynSoundSource> silent(new DynSoundSource(""));
  // The constructor asks for the effect itself, and an empty name makes no request at all.
  EXPECT_EQ(sounds_.made, std::vector<std::string>{"birds"});
  EXPECT_NE(source->SoundObject(), nullptr);
  EXPECT_EQ(silent->SoundObject(), nullptr);

  source->Simulate(0.25f, 3);
  silent->Simulate(0.25f, 0);
  // Two sources were stepped but one step is logged: the silent one has nothing to pass it to.
  ASSERT_EQ(sounds_.steps.size(), 1u);
  EXPECT_EQ(sounds_.steps[0].source, source.Get());
  EXPECT_EQ(sounds_.steps[0].effect, "birds");
  EXPECT_FLOAT_EQ(sounds_.steps[0].deltaT, 0.25f);
  EXPECT_EQ(sounds_.steps[0].importance, 3);

  // Without a sound engine a source keeps its name and plays nothing.
  InstallDynSoundObjects(nullptr);
  const Ref<DynSoundSource> onServer(new DynSoundSource("sea"));
  EXPECT_STREQ(onServer->SoundName().CStr(), "sea");
  EXPECT_EQ(onServer->SoundObject(), nullptr);
  onServer->Simulate(1.0f, 0);
  // Still the one step from before: simulating without an effect does nothing here and does not
  // fail.
  EXPECT_EQ(sounds_.steps.size(), 1u);
}

TEST_F(DynSoundSourceTest, ALoadMakesTheSavedEffectOnceAndASaveWithoutNameDropsIt) {
  const Ref<DynSoundSource> saved(new DynSoundSource("crickets"));
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);

  // Building the saved source already logged "crickets"; clearing leaves only what the load asks
  // for.
  sounds_.made.clear();
  const Ref<DynSoundSource> loaded(new DynSoundSource(""));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(sounds_.made, std::vector<std::string>{"crickets"});
  ASSERT_NE(loaded->SoundObject(), nullptr);

  root.DeleteMember("name");
  // Loads into the source that now holds an effect, so the old one must be dropped, not just left
  // unmade.
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(loaded->SoundObject(), nullptr);
}

TEST_F(DynSoundSourceTest, ItTravelsInItsOwnCreationAndOnlyInPositionUpdates) {
  const Ref<DynSoundSource> source(new DynSoundSource("birds"));
  EXPECT_EQ(source->GetNMType(NMCCreate), 99);
  // -1 means the source has no message for that kind of update.
  EXPECT_EQ(source->GetNMType(NMCUpdateGeneric), -1);
  EXPECT_EQ(source->GetNMType(NMCUpdateDamage), -1);
  EXPECT_EQ(source->GetNMType(NMCUpdatePosition), 46);
  EXPECT_EQ(source->GetNMType(NMCUpdateBacktracking), 47);

  // The entity's creation items, then the effect's name, as the table has them.
  NetworkMessageFormat built;
  CreateDynSoundSourceFormat(built);
  const auto members = NetworkMessageClassMembers(99);
  // The built format has two items ahead of those in the table, so members[0] is compared with
  // item 2. Stopping on a wrong count keeps the loop from reading past the end.
  ASSERT_EQ(built.NItems(), static_cast<int>(members.size()) + 2);
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_STREQ(built.Item(static_cast<int>(i) + 2).name.CStr(), members[i]->name);
  }
  EXPECT_STREQ(built.Item(built.NItems() - 1).name.CStr(), "soundName");
}

TEST_F(DynSoundSourceTest, AClientMakesTheSentSourceWithItsEffect) {
  const Ref<DynSoundSource> source(new DynSoundSource("birds"));
  Matrix4 transform;
  transform.position = Vector3(120.0f, 4.0f, 80.0f);
  source->CurrentState().SetTransform(transform);

  const NetworkMessageRef record = CreateNetworkMessage(99);
  auto* const sent = dynamic_cast<NetworkMessageCreateDynSoundSource*>(record.Get());
  ASSERT_NE(sent, nullptr);
  // From here the data goes from the source to a record, to bytes, to a second record, and from
  // that to a new source on the receiving side.
  NetworkMessageContext sending(sent, nullptr, NMCCreate, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(source->TransferMsg(sending), 1);
  EXPECT_STREQ(sent->soundName.CStr(), "birds");
  EXPECT_STREQ(sent->type.CStr(), "#dynamicsound");
  // These fields are filled in by hand after the transfer; the checks at the end find them again
  // as the SlowVehicles list and NetworkId(2, 17).
  sent->list = 6;
  sent->objectCreator = 2;
  sent->objectId = 17;

  const NetworkMessageFormat* const format = GetRegisteredFormat(99);
  ASSERT_NE(format, nullptr);
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *sent, *format));
  // A fresh record, so whatever it holds after decoding came from the bytes. Writer and reader
  // must use the same format.
  const NetworkMessageRef read = CreateNetworkMessage(99);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*read, reader, *format, 99));

  // The sender's own effect is logged too; without clearing, the check for exactly one "birds"
  // would fail.
  sounds_.made.clear();
  EntityRemoteFactory factory;
  const Ref<NetworkObject> made = factory.Create(99, *read);
  const auto* const received = dynamic_cast<const DynSoundSource*>(made.Get());
  ASSERT_NE(received, nullptr);
  EXPECT_STREQ(received->SoundName().CStr(), "birds");
  EXPECT_NE(received->SoundObject(), nullptr);
  EXPECT_EQ(sounds_.made, std::vector<std::string>{"birds"});
  EXPECT_EQ(received->GetEntityType(), DynamicSoundType());
  EXPECT_EQ(received->GetNetworkId(), NetworkId(2, 17));
  // The object came from another machine's message, so the receiver must not treat it as its own.
  EXPECT_FALSE(received->IsLocal());
  EXPECT_FLOAT_EQ(received->CurrentState().Position().x, 120.0f);
  // Exactly one entry: the factory put the source into the world once, in the list the record
  // named.
  EXPECT_EQ(world_.added, std::vector<EntityWorldList>{EntityWorldList::SlowVehicles});

  // A source sent without effect is made without one.
  auto* const plain = dynamic_cast<NetworkMessageCreateDynSoundSource*>(read.Get());
  // Reuses the decoded record with just the name emptied, so the missing effect can only be due to
  // the name.
  plain->soundName = RString();
  const Ref<NetworkObject> quiet = factory.Create(99, *read);
  // Stops the test if the type is wrong, which the static_cast below relies on.
  ASSERT_NE(dynamic_cast<const DynSoundSource*>(quiet.Get()), nullptr);
  EXPECT_EQ(static_cast<const DynSoundSource*>(quiet.Get())->SoundObject(), nullptr);
}

}  // namespace
}  // namespace entities_test
