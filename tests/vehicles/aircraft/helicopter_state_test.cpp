// The helicopter's messages on both sides: the creation's rotor spin, a
// joining client taking the rotor as it runs, the wishes within what the
// wire carries, a server refusing a client's wishes, the errors' weights
// and a wish that is no number reported and counted as 1000.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "entities/entity_messages.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "tests/support/fuzz_seed_writer.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"
#include "vehicles/aircraft/helicopter_messages.h"
#include "vehicles/transport/transport_messages.h"

namespace helicopter_state_test {
namespace {

using aircraft_test::HelicopterTest;
using aircraft_test::TestBrains;

// Lets a test play either side of the connection. Both flags are read anew at every call, so a
// test can send as the server and then receive as a client with the same object.
class ClientNetwork final : public ObjectNetwork {
 public:
  // The previous network is remembered in the initializer list, before the body installs this one.
  // In the other order the object would remember itself, and the destructor could not put the old
  // one back.
  ClientNetwork() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ~ClientNetwork() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return server; }
  // Does nothing, so helicopters made by a test are not announced to anyone.
  void CreateLocalObject(NetworkObject&) override {}
  bool JoiningClient() const override { return joining; }
  bool server = false;
  bool joining = false;

 private:
  ObjectNetwork* previous_;
};

class HelicopterStateTest : public HelicopterTest {
 protected:
  // PlainTransport is a vehicle but no helicopter. The factory test names it in a helicopter's
  // creation to have that refused.
  HelicopterStateTest() { UseHelis(" class PlainTransport : VehicleBase { scope = 2; };"); }

  // TransferMsg serves both directions, and the context's direction decides which. Here the record
  // is read into the helicopter, and the transfer's result is returned for the test to check.
  static int32_t Receive(HelicopterAuto& helicopter, NetworkMessage& record, int32_t updateClass) {
    NetworkMessageContext context(&record, nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    return helicopter.TransferMsg(context);
  }
  // The opposite way: the helicopter's values are written into the record.
  static int32_t Send(HelicopterAuto& helicopter, NetworkMessage& record, int32_t updateClass) {
    NetworkMessageContext context(&record, nullptr, updateClass, NetworkTransferDirection::ObjectToRecord);
    return helicopter.TransferMsg(context);
  }

  ClientNetwork network_;
  TestBrains brains_;
};

TEST_F(HelicopterStateTest, TheMessagesAreTheHelicoptersOwn) {
  HelicopterAuto& helicopter = MakeHeli();
  // The numbers are written out because both sides find a message's format by its type. The damage
  // update below has no type of its own and must stay the transport's.
  EXPECT_EQ(helicopter.GetNMType(NMCCreate), 85);
  EXPECT_EQ(helicopter.GetNMType(NMCUpdateGeneric), 72);
  EXPECT_EQ(helicopter.GetNMType(NMCUpdatePosition), 73);
  EXPECT_EQ(helicopter.GetNMType(NMCUpdateDamage), helicopter.Transport::GetNMType(NMCUpdateDamage));
}

TEST_F(HelicopterStateTest, ACreationCarriesTheRotorsSpinSoThatACopyMadeInFlightTurnsAtOnce) {
  // Full spin and a standing rotor are both tried, so a copy that simply starts at either value
  // cannot pass.
  for (const float spin : {1.0f, 0.0f}) {
    HelicopterAuto& flying = MakeHeli();
    flying.HeliState().rotorSpeed = spin;
    NetworkMessageCreateHelicopter creation;
    network_.server = true;
    ASSERT_EQ(Send(flying, creation, NMCCreate), kNetworkTransferOk);
    EXPECT_EQ(creation.rotorSpeed, spin);
    network_.server = false;
    HelicopterAuto& copy = MakeHeli();
    // Half spin equals neither value sent, so the copy's spin must really come from the message.
    copy.HeliState().rotorSpeed = 0.5f;
    ASSERT_EQ(Receive(copy, creation, NMCCreate), kNetworkTransferOk);
    EXPECT_EQ(copy.HeliState().rotorSpeed, spin);
  }
}

// The server's creation of a helicopter flying at 120 m with its rotor at
// full spin, over the wire and made by a client's factory that knows the
// helicopter's creation; a factory that does not makes nothing of it, and
// one naming a class of another kind is refused.
TEST_F(HelicopterStateTest, AClientsFactoryMakesAHelicopterFromItsCreationWithItsRotorTurning) {
  // The formats must be registered before GetRegisteredFormat is asked for one below, or the
  // lookup has nothing to find.
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterTransportMessageFormats();
  RegisterHelicopterMessageFormats();
  HelicopterAuto& flying = MakeHeli();
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(300.0f, 120.0f, 40.0f);
  flying.Move(placed);
  flying.HeliState().rotorSpeed = 1.0f;
  const NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageCreateHelicopter::kType);
  ASSERT_TRUE(sent);
  network_.server = true;
  ASSERT_LE(Send(flying, *sent, NMCCreate), 1);
  auto& creation = static_cast<NetworkMessageCreateHelicopter&>(*sent);
  // The creator and id are filled in by hand, and the made copy must report the same pair, 2 and
  // 31.
  creation.objectCreator = 2;
  creation.objectId = 31;
  const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageCreateHelicopter::kType);
  ASSERT_NE(format, nullptr);
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *sent, *format));
  // The factory gets this second message, filled only from the encoded bytes. What did not cross
  // the wire cannot reach the copy by way of the sent one.
  const NetworkMessageRef read = CreateNetworkMessage(NetworkMessageCreateHelicopter::kType);
  NetworkMessageReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(DecodeItems(*read, reader, *format, NetworkMessageCreateHelicopter::kType));
  // The message target's seed: this creation for its own class.
  creation.type = "Heli";
  // The class was changed in the sent message only after the other had been decoded, so the
  // factory below still sees the original class.
  NetworkMessageWriter seedBody;
  ASSERT_TRUE(EncodeMessage(seedBody, *sent, *format));
  // The body's length follows the first byte, low byte first: a body of 300 bytes is written as 44
  // and 1, as 1 * 256 + 44 = 300.
  std::vector<uint8_t> seed = {2, static_cast<uint8_t>(seedBody.Size() & 0xff),
                               static_cast<uint8_t>(seedBody.Size() >> 8)};
  seed.insert(seed.end(), seedBody.Data(), seedBody.Data() + seedBody.Size());
  vorn::test::WriteFuzzSeedsOnRequest("helicopter_message_fuzz", {seed}, 2);

  network_.server = false;
  // This factory was not told of the helicopter's creation kind, so the same message that works
  // below makes nothing here.
  EntityRemoteFactory unaware(&bank_);
  EXPECT_EQ(unaware.Create(NetworkMessageCreateHelicopter::kType, *read), nullptr);

  EntityRemoteFactory factory(&bank_);
  factory.AcceptAICreationKind(NetworkMessageCreateHelicopter::kType);
  const Ref<NetworkObject> made = factory.Create(NetworkMessageCreateHelicopter::kType, *read);
  auto* const copy = dynamic_cast<HelicopterAuto*>(made.Get());
  ASSERT_NE(copy, nullptr);
  // The copy joins the fixture's helicopters_, like those the tests make themselves.
  helicopters_.push_back(Ref<HelicopterAuto>(copy));
  EXPECT_EQ(copy->HeliState().rotorSpeed, 1.0f);
  EXPECT_EQ(copy->GetNetworkId(), NetworkId(2, 31));
  EXPECT_FALSE(copy->IsLocal());
  EXPECT_NEAR((copy->HeliState().Position() - placed.position).Size(), 0.0f, 0.01f);

  auto& other = static_cast<NetworkMessageCreateHelicopter&>(*read);
  other.type = "PlainTransport";
  // The copy made above already holds id 31. A fresh id leaves the wrong class as the reason for
  // the refusal.
  other.objectId = 32;
  EXPECT_EQ(factory.Create(NetworkMessageCreateHelicopter::kType, *read), nullptr);
  EXPECT_EQ(LoggedCount("names a class of another kind"), 1);
}

TEST_F(HelicopterStateTest, AJoiningClientTakesTheRotorAsItRunsAndLaterOnlyTheWishes) {
  HelicopterAuto& copy = MakeHeli();
  NetworkMessageUpdateHelicopter update;
  update.rotorSpeedWanted = 1.0f;
  update.state = HelicopterAuto::kAlign;
  update.pilotSpeed = Vector3(0.0f, 1.0f, 20.0f);
  NetworkMessageUpdatePositionHelicopter position;
  // Entry 1 is the collective's wish.
  position.wishes[1] = 0.6f;
  network_.joining = true;
  ASSERT_EQ(Receive(copy, update, NMCUpdateGeneric), kNetworkTransferOk);
  ASSERT_EQ(Receive(copy, position, NMCUpdatePosition), kNetworkTransferOk);
  EXPECT_EQ(copy.rotorSpeedWanted, 1.0f);
  // A joining client has missed the time in which the rotor spun up. It therefore takes the wished
  // 1.0 as the spin itself, and the collective likewise jumps to 0.6.
  EXPECT_EQ(copy.HeliState().rotorSpeed, 1.0f);
  EXPECT_FLOAT_EQ(copy.HeliState().mainRotor, 0.6f);
  EXPECT_EQ(copy.state, HelicopterAuto::kAlign);
  EXPECT_EQ(copy.pilotSpeed, update.pilotSpeed);

  HelicopterAuto& later = MakeHeli();
  network_.joining = false;
  ASSERT_EQ(Receive(later, update, NMCUpdateGeneric), kNetworkTransferOk);
  ASSERT_EQ(Receive(later, position, NMCUpdatePosition), kNetworkTransferOk);
  EXPECT_EQ(later.rotorSpeedWanted, 1.0f);
  // A client already in the game gets the same two messages but keeps its own spin and collective
  // at zero. Only the wishes change, for the flight model to follow.
  EXPECT_EQ(later.HeliState().rotorSpeed, 0.0f);
  EXPECT_FLOAT_EQ(later.mainRotorWanted, 0.6f);
  EXPECT_EQ(later.HeliState().mainRotor, 0.0f);
}

TEST_F(HelicopterStateTest, ReceivedWishesStayWithinWhatTheWireCarriesAndNoNumberKeepsTheOwn) {
  HelicopterAuto& copy = MakeHeli();
  copy.backRotorWanted = 0.25f;
  NetworkMessageUpdatePositionHelicopter position;
  // Entries 0, 1, 3 and 7 are the tail rotor, the collective, the cyclic aside and the pilot's
  // heading. The first is no number and must leave the 0.25 set above.
  position.wishes[0] = std::nanf("");
  position.wishes[1] = 1.5f;
  position.wishes[3] = -7.0f;
  position.wishes[7] = 2.5f;
  ASSERT_EQ(Receive(copy, position, NMCUpdatePosition), kNetworkTransferOk);
  EXPECT_EQ(copy.backRotorWanted, 0.25f);
  EXPECT_EQ(copy.mainRotorWanted, 1.0f);
  EXPECT_EQ(copy.cyclicAsideWanted, -1.0f);
  // The heading is not held to the range of -1 to 1 that the controls have, so 2.5 arrives
  // unchanged while the collective's 1.5 was cut to 1.
  EXPECT_EQ(copy.pilotHeading, 2.5f);
  NetworkMessageUpdateHelicopter update;
  // Neither number names a state or stop mode. They become kFar and kStopNone and are not stored
  // as they came.
  update.state = 40;
  update.stopMode = -3;
  update.rotorSpeedWanted = 3.0f;
  ASSERT_EQ(Receive(copy, update, NMCUpdateGeneric), kNetworkTransferOk);
  EXPECT_EQ(copy.state, HelicopterAuto::kFar);
  EXPECT_EQ(copy.stopMode, PlaneOrHeli::kStopNone);
  EXPECT_EQ(copy.rotorSpeedWanted, 1.0f);
}

TEST_F(HelicopterStateTest, AServerTakesNoneOfAClientsWishes) {
  network_.server = true;
  HelicopterAuto& helicopter = MakeHeli();
  NetworkMessageUpdatePositionHelicopter position;
  position.wishes[1] = 0.9f;
  NetworkMessageUpdateHelicopter update;
  update.rotorSpeedWanted = 1.0f;
  update.hoveringAutopilot = true;
  Receive(helicopter, position, NMCUpdatePosition);
  Receive(helicopter, update, NMCUpdateGeneric);
  // The results of the two transfers are left unchecked: what counts is that the helicopter still
  // has the wishes it was made with.
  EXPECT_EQ(helicopter.mainRotorWanted, 0.0f);
  EXPECT_EQ(helicopter.rotorSpeedWanted, 0.0f);
  EXPECT_FALSE(helicopter.hoveringAutopilot);
}

TEST_F(HelicopterStateTest, TheErrorsWeighTheirItemsAndAWishThatIsNoNumberCountsAsAThousand) {
  HelicopterAuto& helicopter = MakeHeli();
  NetworkMessageUpdateHelicopter sent;
  ASSERT_EQ(Send(helicopter, sent, NMCUpdateGeneric), kNetworkTransferOk);
  NetworkMessageUpdateHelicopter later;
  // A second record of the same moment, taken before anything changes, for comparing message with
  // message further down.
  ASSERT_EQ(Send(helicopter, later, NMCUpdateGeneric), kNetworkTransferOk);
  // Whatever error exists before the changes is subtracted, so the expectations cover only the
  // items changed here.
  const float base = helicopter.CalculateKindError(sent, NMCUpdateGeneric);
  helicopter.rotorSpeedWanted = 0.5f;
  helicopter.state = HelicopterAuto::kReached;
  helicopter.pilotHeight = 12.5f;
  helicopter.pilotDirHelper = false;
  // The rotor's wish moved by 0.5 and weighs a hundred times, which gives the 50. All four changes
  // together add 260.
  EXPECT_NEAR(helicopter.CalculateKindError(sent, NMCUpdateGeneric) - base, 50.0f + 100.0f + 100.0f + 10.0f, 1e-3f);
  later.rotorSpeedWanted += 0.5f;
  // Between two messages the same half unit weighs ten times and gives 5, so the two ways of
  // measuring must not be mixed up.
  EXPECT_NEAR(later.CalculateError(sent) - sent.CalculateError(sent), 5.0f, 1e-3f) << "ten times, not a hundred";

  NetworkMessageUpdatePositionHelicopter position;
  ASSERT_EQ(Send(helicopter, position, NMCUpdatePosition), kNetworkTransferOk);
  helicopter.bankWanted = 0.0f;
  const float positionBase = helicopter.CalculateKindError(position, NMCUpdatePosition);
  helicopter.bankWanted = 0.5f;
  EXPECT_NEAR(helicopter.CalculateKindError(position, NMCUpdatePosition) - positionBase, 5.0f, 1e-3f);
  helicopter.diveWanted = std::numeric_limits<float>::infinity();
  const float infinite = helicopter.CalculateKindError(position, NMCUpdatePosition) - positionBase;
  // The infinite dive counts as 1000 and weighs ten times, which gives 10000. The 5 from the bank,
  // 0.5 times ten, is still there because the base was taken before it.
  EXPECT_NEAR(infinite, 5.0f + 10000.0f, 1e-2f);
  EXPECT_EQ(LoggedCount("Infinite value _diveWanted==inf"), 1);
  // Sent, it goes out as the stand-in and the helicopter holds it.
  ASSERT_EQ(Send(helicopter, position, NMCUpdatePosition), kNetworkTransferOk);
  // Entry 6 is the dive's wish. The record carries a finite number, so the receiver never sees the
  // infinity.
  EXPECT_EQ(position.wishes[6], 1000.0f);
  EXPECT_EQ(helicopter.diveWanted, 1000.0f);
}

}  // namespace
}  // namespace helicopter_state_test
