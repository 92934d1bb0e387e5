// Craters and decals: the crater's life and its effect scaled by its
// size, a crater on a vehicle following the vehicle, a projectile decal on
// a bone, the creation messages carrying the time left, and what the
// landscape's explosions make through the explosion seam.

#include "effects/smoke/crater.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "effects/effect_destruction_entities.h"
#include "effects/effect_messages.h"
#include "effects/smoke/crater_messages.h"
#include "entities/effect_variables.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "tests/effects/effects_test_support.h"

namespace crater_test {
namespace {

using effects_test::EffectsTest;

// Follows craters and decals through their life, saving, network creation and the landscape's
// explosion records. The fixture installs a recording world and a small configuration whose one
// effect is a light, so a crater's effect can be seen as a light item. Message tests send a crater
// through its real format as bytes and let the remote factory build a second one from what was
// decoded. Numbers are chosen so that sent, saved and default values differ, which shows where
// each result came from.
const std::string kCraterConfig = std::string(effects_test::kEffectBoxClass) + R"(
class CfgLights { class DustLight { color[] = {1, 1, 1}; ambient[] = {0, 0, 0}; radius = 2; }; };
class ImpactDust { class Glow { simulation = "light"; type = "DustLight"; intensity = 1; interval = 1; lifeTime = 0.5; }; };
)";

class CraterTest : public EffectsTest {
 protected:
  // The derived message suite inherits this, and the test framework calls it once for each suite,
  // so a run of both registers the formats twice in one process. Whatever is added here must bear
  // that repetition.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterEffectMessageFormats();
  }
  CraterTest() {
    UseGlobalConfig(kCraterConfig);
    // The world is reached through a global pointer to a member of this fixture. It is set in the
    // constructor body, when the member already exists, and before a test makes its first crater.
    InstallEntityWorld(&world_);
  }
  // The pointer is cleared before the members go, so nothing can reach the recorder through it
  // once the recorder is destroyed.
  ~CraterTest() override { InstallEntityWorld(nullptr); }

  // An empty effects name asks for a crater without an effect. The reference stays good over later
  // calls, since the vector moves only its Ref handles when it grows.
  Crater& MakeCrater(const RString& effects, float effectsTimeToLive, float timeToLive, float size,
                     const Matrix4& at = kIdentityMatrix4) {
    EffectVariables variables(0, 0.0f);
    craters_.push_back(
        Ref<Crater>(new Crater(at, nullptr, CraterType(), effects, variables, effectsTimeToLive, timeToLive, size, true)));
    return *craters_.back();
  }

  // Declared before the craters and therefore destroyed after them, as members go in reverse
  // order.
  entities_test::RecordingEntityWorld world_;
  std::vector<Ref<Crater>> craters_;
};

// Seconds at full alpha and seconds until deleted, in steps of 0.1 s.
struct CraterLife {
  float visible = 0.0f;
  float total = 0.0f;
};

// The cap of 10000 steps, 1000 s of crater time, ends the loop for a crater that never deletes
// itself. The fade value is read after each step and compared exactly, so only steps at full
// opacity count as visible.
CraterLife LiveOut(Crater& crater) {
  CraterLife life;
  for (int step = 0; step < 10000 && !crater.IsMarkedDeleted(); ++step) {
    crater.Simulate(0.1f, 0);
    if (crater.FadeValue() == 1.0f) life.visible += 0.1f;
    life.total += 0.1f;
  }
  return life;
}

TEST_F(CraterTest, ACraterFadesInStaysItsTimeAndFadesOutOverSixtyPercentOfIt) {
  Crater& crater = MakeCrater("", 0.1f, 20.0f, 1.0f);
  EXPECT_FLOAT_EQ(crater.FadeIn(), 0.1f);
  EXPECT_FLOAT_EQ(crater.InvFadeIn(), 10.0f);
  // The fade-out is 0.6 x 20 = 12 s, taken from the lifetime and not passed in.
  EXPECT_FLOAT_EQ(crater.FadeOut(), 12.0f);
  EXPECT_FLOAT_EQ(crater.AnimationSpeed(), 1.0f / 20.0f);
  const CraterLife life = LiveOut(crater);
  // The tolerance of 0.25 s is two and a half steps. It takes up the rounding of adding 0.1
  // hundreds of times and the steps at the edges of the fades.
  EXPECT_NEAR(life.visible, 20.1f, 0.25f);
  // 0.1 s fade-in, 20 s, 12 s fade-out, and the step that deletes it.
  EXPECT_NEAR(life.total, 32.2f, 0.25f);
}

TEST_F(CraterTest, ACraterSteppedAboveLevelOneDeletesItselfInThatStep) {
  struct Case {
    int32_t level;
    bool deleted;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    Crater& crater = MakeCrater("", 0.1f, 20.0f, 1.0f);
    // The step is far shorter than the 20 s of life, so a deletion here can come only from the
    // level. Each case uses a new crater, as a deleted one would spoil the next.
    crater.Simulate(0.1f, c.level);
    EXPECT_EQ(crater.IsMarkedDeleted(), c.deleted) << c.level;
  }
}

TEST_F(CraterTest, TheCratersEffectRunsForTheEffectLifetimeAndAnEmptyOrUnknownClassMakesNone) {
  Entity* const box = EffectBox();
  (void)box;
  Crater& crater = MakeCrater("ImpactDust", 3.0f, 20.0f, 2.0f);
  // The size is asserted, not just expected, because the first item is read below and an empty
  // list would make that read invalid.
  ASSERT_EQ(crater.Effects().LightItems().size(), 1u);
  EXPECT_EQ(crater.Effects().GetObject(), &crater);
  // The class's lifetime of 0.5 times the effect's lifetime factor.
  EXPECT_FLOAT_EQ(crater.Effects().LightItems()[0].timeToLive, 1.5f);
  EXPECT_FLOAT_EQ(crater.Size(), 2.0f);

  EXPECT_TRUE(MakeCrater("", 3.0f, 20.0f, 2.0f).Effects().LightItems().empty());
  // A class name that is not in the configuration costs the crater only its effect: it still steps
  // and lives on.
  Crater& unknown = MakeCrater("NoSuchEffects", 3.0f, 20.0f, 2.0f);
  EXPECT_TRUE(unknown.Effects().LightItems().empty());
  unknown.Simulate(0.1f, 0);
  EXPECT_FALSE(unknown.IsMarkedDeleted());
}

TEST_F(CraterTest, ASavedCraterComesBackWithItsEffectAndAnEmptyClassIsNotWritten) {
  Crater& saved = MakeCrater("ImpactDust", 3.0f, 20.0f, 2.0f);
  saved.Simulate(1.0f, 0);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  EXPECT_TRUE(root.FindEntry("effectsType"));
  EXPECT_TRUE(root.FindEntry("effects"));

  EffectVariables variables(0, 0.0f);
  // Each value given here differs from the saved crater's, so whatever matches afterwards must
  // have come from the archive.
  const Ref<Crater> loaded(
      new Crater(kIdentityMatrix4, nullptr, CraterType(), "Other", variables, 0.1f, 5.0f, 1.0f, false));
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(std::string(loaded->EffectsType().CStr()), "ImpactDust");
  EXPECT_FLOAT_EQ(loaded->EffectsTimeToLive(), 3.0f);
  EXPECT_FLOAT_EQ(loaded->Size(), 2.0f);
  EXPECT_FLOAT_EQ(loaded->TimeToLive(), saved.TimeToLive());
  // The saved crater had 0.6 x 20 = 12, while this one began with a life of 5 s and so 0.6 x 5 =
  // 3. Reading 12 shows that loading replaces the value set at construction.
  EXPECT_FLOAT_EQ(loaded->FadeOut(), 12.0f);

  Crater& plain = MakeCrater("", 0.1f, 20.0f, 1.0f);
  ParamArchiveSave plainArchive(1);
  ASSERT_EQ(plain.Serialize(plainArchive), LSOK);
  ParamClass& plainRoot = entities_test::SavedRoot(plainArchive);
  EXPECT_FALSE(plainRoot.FindEntry("effectsType"));
  // The same object is loaded again on purpose. It still holds the effects class of the first
  // load, and the missing entry has to clear that name instead of leaving it.
  ASSERT_EQ(entities_test::LoadBack(plainRoot, *loaded), LSOK);
  EXPECT_TRUE(loaded->EffectsType().IsEmpty());
}

TEST_F(CraterTest, ACraterOnAVehicleFacesItsDirectionOrTheUpAxisWhenTheyNearlyMeet) {
  Matrix3 turned;
  // A turn about the up axis makes the vehicle's forward axis differ from the model's, so a result
  // left in model space would fail the first case.
  turned.SetRotationY(0.5f);
  struct Case {
    const char* what;
    Vector3 modelDirection;
    Vector3 direction;
    Vector3 up;
  };
  // The last three cases expect the crater's direction along the vehicle's up axis, with the
  // vehicle's forward axis serving as up. The nearly-up direction has a cosine of 0.95 with that
  // axis and is snapped onto it exactly, and a zero direction takes the same way out, as it cannot
  // be normalised.
  const Vector3 up = turned.Up();
  const Case cases[] = {{"ahead", Vector3(0, 0, 1), turned * Vector3(0, 0, 1), up},
                        {"along the up axis", Vector3(0, 1, 0), up, turned.Direction()},
                        {"nearly up", Vector3(0, 0.95f, 0.3122f).Normalized(), up, turned.Direction()},
                        {"no direction", Vector3(0, 0, 0), up, turned.Direction()}};
  for (const Case& c : cases) {
    const Matrix3 orientation = CraterOrientationOnVehicle(turned, c.modelDirection, 2.0f);
    Vector3 direction = orientation.Direction();
    Vector3 upward = orientation.Up();
    // The scale of 2 is carried in the length of the axes. It has to be checked before the vectors
    // are normalised below, which removes it.
    EXPECT_NEAR(direction.Size(), 2.0f, 1e-4f) << c.what;
    direction.Normalize();
    upward.Normalize();
    EXPECT_NEAR((direction - c.direction).Size(), 0.0f, 1e-4f) << c.what;
    EXPECT_NEAR(upward.Dot(c.up), 1.0f, 1e-3f) << c.what;
  }
}

TEST_F(CraterTest, ACraterOnAVehicleFollowsItsPointAndStaysWhereItWasWithoutIt) {
  Entity* const vehicle = EffectBox();
  vehicle->CurrentState().SetPosition(Vector3(10, 0, 20));
  EffectVariables variables(0, 0.0f);
  const Ref<CraterOnVehicle> crater(new CraterOnVehicle(nullptr, CraterOnVehicleType(), "", variables, 0.1f, 20.0f,
                                                        1.0f, vehicle, Vector3(1, 2, 0), Vector3(0, 0, 1)));
  // Making the crater adds a listener to the world, its link to the vehicle's movement.
  EXPECT_EQ(world_.listeners.size(), 1u);
  EXPECT_NEAR((crater->GetVisualState().Position() - Vector3(11, 2, 20)).Size(), 0.0f, 1e-5f);
  Matrix4 moved = vehicle->GetVisualState().Transform();
  moved.position = Vector3(-5, 1, 3);
  // The crater uses the transform it is handed: (-5, 1, 3) plus the point (1, 2, 0) is (-4, 3, 3),
  // although the vehicle itself still stands at (10, 0, 20).
  crater->UpdatePosition(moved);
  EXPECT_NEAR((crater->GetVisualState().Position() - Vector3(-4, 3, 3)).Size(), 0.0f, 1e-5f);
  EXPECT_EQ(crater->GetNMType(NMCCreate), 52);

  crater->DetachFromVehicle();
  // With the vehicle detached the update is ignored. Had it been applied, the identity would have
  // put the crater at (1, 2, 0).
  crater->UpdatePosition(kIdentityMatrix4);
  EXPECT_NEAR((crater->GetVisualState().Position() - Vector3(-4, 3, 3)).Size(), 0.0f, 1e-5f);

  // The factory's form hangs on nothing.
  const Ref<CraterOnVehicle> loose(new CraterOnVehicle(nullptr, CraterOnVehicleType(), variables));
  EXPECT_EQ(loose->Vehicle(), nullptr);
  EXPECT_FLOAT_EQ(loose->TimeToLive(), 20.0f);
}

TEST_F(CraterTest, AProjectileDecalSitsOnItsVehicleAndIsTheIdentityOnceTheVehicleIsGone) {
  Ref<Entity> vehicle(new entities_test::ProbeEntity(BoundType("EffectBox")));
  vehicle->CurrentState().SetPosition(Vector3(0, 0, 5));
  const Ref<ProjectileDecalOnVehicle> decal(new ProjectileDecalOnVehicle(
      vehicle.Get(), nullptr, nullptr, 0.4f, 0.5f, -1, Vector3(1, 1, 0), Vector3(0, 0, 2), Vector3(0, 3, 0)));
  // The point (1, 1, 0) comes out half a unit along the given direction. That direction has a
  // length of 2, so it is normalised first; otherwise the shift would be doubled.
  EXPECT_NEAR((decal->LocalTransform().position - Vector3(1, 1, 0.5f)).Size(), 0.0f, 1e-5f);
  EXPECT_NEAR(decal->LocalTransform().orientation.Direction().Size(), 1.0f, 1e-5f);
  // The flag chooses the space: true adds the vehicle's 5 along z and gives 5.5, false stays
  // relative to the vehicle at 0.5.
  EXPECT_NEAR((decal->ComputeTransform(true).position - Vector3(1, 1, 5.5f)).Size(), 0.0f, 1e-5f);
  EXPECT_NEAR((decal->ComputeTransform(false).position - Vector3(1, 1, 0.5f)).Size(), 0.0f, 1e-5f);
  EXPECT_NEAR((decal->GetVisualState().Position() - Vector3(1, 1, 5.5f)).Size(), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(decal->GetDamage(), 0.4f);
  // This drops the test's reference and the vehicle goes with it, so the decal does not keep its
  // vehicle alive and has to cope with its absence.
  vehicle = nullptr;
  EXPECT_EQ(decal->ComputeTransform(true), kIdentityMatrix4);
}

class CraterMessageTest : public CraterTest {
 protected:
  // The crater's creation as sent: encoded with its format, decoded anew.
  NetworkMessageRef SendAndReceive(Entity& crater, int32_t type) {
    crater.SetNetworkId(NetworkId(1, 40));
    const NetworkMessageRef record = CreateNetworkMessage(type);
    // The context runs from object to record, so the transfer reads the crater and fills the
    // message.
    NetworkMessageContext sending(record.Get(), nullptr, NMCCreate, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(crater.TransferMsg(sending), 1);
    auto& sent = static_cast<NetworkMessageCreateVehicle&>(*record);
    // These fields are filled in by hand after the transfer. The creator and object numbers repeat
    // the network id given to the crater above.
    sent.list = 0;
    sent.objectCreator = 1;
    sent.objectId = 40;
    const NetworkMessageFormat* const format = GetRegisteredFormat(type);
    EXPECT_NE(format, nullptr);
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, *record, *format));
    // Decoding goes into a new record, so a value can arrive only by way of the encoded bytes.
    // Both directions must use the same format.
    const NetworkMessageRef read = CreateNetworkMessage(type);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    EXPECT_TRUE(DecodeItems(*read, reader, *format, type));
    return read;
  }
};

TEST_F(CraterMessageTest, TheCreationCarriesTheTimeLeftAndAClientBuildsTheSameCrater) {
  Crater& crater = MakeCrater("ImpactDust", 3.0f, 20.0f, 2.0f);
  crater.SetAlpha(0.6f);
  EXPECT_EQ(crater.GetNMType(NMCCreate), 51);
  EXPECT_EQ(crater.GetNMType(NMCUpdateGeneric), -1);
  EXPECT_EQ(crater.GetNMType(NMCUpdateDamage), -1);
  // The 51 steps make 5.1 s: 0.1 s of fade-in and 5 s of the 20, which leaves about 15. The sent
  // time must be that rest and not the original lifetime.
  for (int i = 0; i < 51; ++i) crater.Simulate(0.1f, 0);
  const float left = crater.TimeToLive();
  ASSERT_LT(left, 15.1f);
  const NetworkMessageRef read = SendAndReceive(crater, 51);
  auto& received = static_cast<NetworkMessageCreateCrater&>(*read);
  EXPECT_FLOAT_EQ(received.timeToLive, left);
  EXPECT_EQ(std::string(received.effectsType.CStr()), "ImpactDust");

  EffectRemoteFactory client(false);
  const Ref<NetworkObject> made = client.Create(51, *read);
  // This raw pointer is only a view; the reference above owns the crater and must outlive it.
  auto* const built = dynamic_cast<Crater*>(made.Get());
  ASSERT_NE(built, nullptr);
  EXPECT_FALSE(built->IsLocal());
  EXPECT_FLOAT_EQ(built->TimeToLive(), left);
  // The receiver treats the time left as a whole life, so its animation speed is 1 / left instead
  // of 1 / 20.
  EXPECT_FLOAT_EQ(built->AnimationSpeed(), 1.0f / left);
  EXPECT_FLOAT_EQ(built->Alpha(), 0.6f);
  EXPECT_FLOAT_EQ(built->Size(), 2.0f);
  EXPECT_FLOAT_EQ(built->EffectsTimeToLive(), 3.0f);
  // The fade-out is worked out anew from the received time, about 0.6 x 15 = 9 s, and so is
  // shorter than the sender's 12.
  EXPECT_NEAR(built->FadeOut(), 0.6f * left, 1e-4f);
  ASSERT_EQ(built->Effects().LightItems().size(), 1u);
  EXPECT_FLOAT_EQ(built->Effects().LightItems()[0].timeToLive, 1.5f);

  // The counter runs on across tests, so only its difference says anything. A factory made as
  // server refuses the creation a client accepts and counts it as dropped.
  const uint64_t dropped = DroppedEffectCreations();
  EffectRemoteFactory server(true);
  EXPECT_EQ(server.Create(51, *read), nullptr);
  EXPECT_EQ(DroppedEffectCreations(), dropped + 1);
}

TEST_F(CraterMessageTest, AReceivedCraterWithNoTimeLeftGoesRightAfterItsFadeIn) {
  Crater& crater = MakeCrater("", 0.1f, 20.0f, 1.0f);
  const NetworkMessageRef read = SendAndReceive(crater, 51);
  // The time is zeroed in the decoded record because the crater that was sent still has its full
  // 20 s.
  static_cast<NetworkMessageCreateCrater&>(*read).timeToLive = 0.0f;
  EffectRemoteFactory client(false);
  const Ref<NetworkObject> made = client.Create(51, *read);
  auto* const built = dynamic_cast<Crater*>(made.Get());
  ASSERT_NE(built, nullptr);
  // One divided by a time of zero would be infinite, so the speed takes a large finite value.
  EXPECT_FLOAT_EQ(built->AnimationSpeed(), 100000.0f);
  EXPECT_FLOAT_EQ(built->FadeOutTime(), 0.0f);
  // The first step uses up the 0.1 s of fade-in. The second finds neither life nor fade-out left
  // and deletes the crater.
  built->Simulate(0.1f, 0);
  EXPECT_FALSE(built->IsMarkedDeleted());
  built->Simulate(0.1f, 0);
  EXPECT_TRUE(built->IsMarkedDeleted());
}

TEST_F(CraterMessageTest, ACreationWithAValueThatIsNoNumberMakesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; the value to
    // write is passed in.
    void (*spoil)(NetworkMessageCreateCraterOnVehicle&, float);
    float value;
  };
  const Case cases[] = {
      {"time to live", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.timeToLive = v; }, nan},
      {"size", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.size = v; }, inf},
      {"effect lifetime", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.effectsTimeToLive = v; }, nan},
      {"alpha", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.alpha = v; }, -inf},
      {"position", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.position.y = v; }, nan},
      {"point", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.pos.x = v; }, inf},
      {"direction", [](NetworkMessageCreateCraterOnVehicle& m, float v) { m.dir.z = v; }, nan},
  };
  EffectVariables variables(0, 0.0f);
  const Ref<CraterOnVehicle> crater(new CraterOnVehicle(nullptr, CraterOnVehicleType(), variables));
  for (const Case& c : cases) {
    // Each case starts from a freshly sent message, so exactly one field is bad and the refusal
    // can be put down to it. The cases cover infinities of both signs as well as values that are
    // no number.
    const NetworkMessageRef sent = SendAndReceive(*crater, 52);
    auto& message = static_cast<NetworkMessageCreateCraterOnVehicle&>(*sent);
    c.spoil(message, c.value);
    const uint64_t dropped = DroppedEffectCreations();
    EffectRemoteFactory client(false);
    EXPECT_EQ(client.Create(52, message), nullptr) << c.what;
    EXPECT_EQ(DroppedEffectCreations(), dropped + 1) << c.what;
  }
}

TEST_F(CraterMessageTest, ACraterOnAVehicleArrivesOnTheSentVehiclesPoint) {
  Entity* const vehicle = EffectBox();
  // The vehicle needs a network id before sending, since the message refers to it by that id and
  // not by pointer.
  vehicle->SetNetworkId(NetworkId(1, 7));
  EffectVariables variables(0, 0.0f);
  const Ref<CraterOnVehicle> crater(new CraterOnVehicle(nullptr, CraterOnVehicleType(), "", variables, 0.1f, 10.0f,
                                                        0.5f, vehicle, Vector3(0, 1, 0), Vector3(1, 0, 0)));
  const NetworkMessageRef read = SendAndReceive(*crater, 52);
  auto& received = static_cast<NetworkMessageCreateCraterOnVehicle&>(*read);
  EXPECT_EQ(received.vehicle, (NetworkRef{1, 7}));
  EXPECT_NEAR((received.pos - Vector3(0, 1, 0)).Size(), 0.0f, 1e-6f);
  EXPECT_NEAR((received.dir - Vector3(1, 0, 0)).Size(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(received.size, 0.5f);

  // The vehicle is not known to this test's network: the crater hangs on
  // nothing, at the sent point and direction.
  EffectRemoteFactory client(false);
  const Ref<NetworkObject> made = client.Create(52, *read);
  auto* const built = dynamic_cast<CraterOnVehicle*>(made.Get());
  ASSERT_NE(built, nullptr);
  // An unresolved vehicle does not make the creation fail: the direction and the 10 s of life
  // still arrive.
  EXPECT_NEAR((built->ModelDirection() - Vector3(1, 0, 0)).Size(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(built->TimeToLive(), 10.0f);
}

TEST_F(CraterTest, TheExplosionSeamMakesCratersFromTheLandscapesRecordsAndFilesThemWithTheWorld) {
  Entity* const vehicle = EffectBox();
  EffectsExplosionWorld explosions;
  CraterRecord record;
  record.type = "#crater";
  record.effects = "ImpactDust";
  record.size = 4.0f;
  record.lifetime = 30.0f;
  record.scale = 0.5f;
  record.alpha = 0.25f;
  record.position = Vector3(3, 0, 4);
  record.orientation = kIdentityMatrix3;
  record.id = 77;
  explosions.CreateCrater(record);
  ASSERT_EQ(world_.added.size(), 1u);
  // The crater is filed in the world's list of animals, which is where the explosion seam puts it.
  EXPECT_EQ(world_.added[0], EntityWorldList::Animals);

  CraterRecord onVehicle = record;
  // The type name decides which kind of crater is made, and this one also needs the entity set
  // below.
  onVehicle.type = "#crateronvehicle";
  onVehicle.entity = vehicle;
  explosions.CreateCrater(onVehicle);
  EXPECT_EQ(world_.added.size(), 2u);

  // Both bad records are refused without a trace in the world: one has a lifetime that is no
  // number, the other asks for a vehicle crater without a vehicle. The count therefore stays at 2.
  CraterRecord broken = record;
  broken.lifetime = std::numeric_limits<float>::quiet_NaN();
  explosions.CreateCrater(broken);
  CraterRecord noVehicle = onVehicle;
  noVehicle.entity = nullptr;
  explosions.CreateCrater(noVehicle);
  EXPECT_EQ(world_.added.size(), 2u);
}

TEST_F(CraterTest, ProjectileDecalsAreKeptUpToTheirLimit) {
  Entity* const vehicle = EffectBox();
  EffectsExplosionWorld explosions;
  ProjectileDecalRecord record;
  record.entity = vehicle;
  record.direction = Vector3(0, 0, 1);
  record.secondDirection = Vector3(0, 1, 0);
  // Five more decals than fit are made, and the count has to stop at the limit. Which of them
  // remain is not checked here.
  for (size_t i = 0; i < EffectsExplosionWorld::kMaxProjectileDecals + 5; ++i) explosions.CreateProjectileDecal(record);
  EXPECT_EQ(explosions.ProjectileDecalCount(), EffectsExplosionWorld::kMaxProjectileDecals);
  record.entity = nullptr;
  // A second, empty seam is needed: the first is already full, so its count would stay the same
  // whether or not a decal without an entity were accepted.
  EffectsExplosionWorld none;
  none.CreateProjectileDecal(record);
  EXPECT_EQ(none.ProjectileDecalCount(), 0u);
}

}  // namespace
}  // namespace crater_test
