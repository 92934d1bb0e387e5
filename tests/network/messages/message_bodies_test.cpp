// Message bodies: every body of the table through body, record, codec,
// record and body again; the reference, low-byte, signature and nested
// rules; and the send and receive steps.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_drops.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/file_signature_messages.h"
#include "network/formats/system/login_queue_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "network/messages/network_bodies.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/messages/message_test_support.h"
#include "tests/network/messages/test_network_object.h"

namespace {

using vorn::test::CapturedReports;
using vorn::test::EncodedHex;
using BodyTestObject = vorn::test::TestNetworkObject;

// Each test sends a message body through a capturing sender, usually passes the captured record
// through the codec, and receives it into a second body to compare. References travel as ids, so
// the receiving side needs a resolver to turn them back into objects. The resolver is a plain
// function with no access to the fixture, so this pointer lends it the map of the running test.
// SetUp points it at the fixture's objects and TearDown clears it.
std::map<int64_t, NetworkObject*>* bodyTestObjects = nullptr;

// Only ids of creator 2, the creator Make gives its objects, can resolve. The map is keyed by the
// number alone, so the creator has to be checked first: {2, 100} finds the first object made,
// while {0, 100} and {2, 999} give null.
NetworkObject* FindBodyTestObject(NetworkComponent*, const NetworkId& id) {
  if (bodyTestObjects == nullptr || id.creator != 2) return nullptr;
  const auto found = bodyTestObjects->find(id.id);
  return found != bodyTestObjects->end() ? found->second : nullptr;
}

// Hands the record of a body send to the test.
class CapturingRecordSend final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  int32_t SendRecord(int32_t player, NetworkMessage& record, int32_t type,
                     uint32_t flags) override {
    // Holds a reference, not a copy, so the record outlives the send call and the test can read
    // exactly what was handed over.
    sent = NetworkMessageRef(&record);
    sentTo = player;
    sentType = type;
    sentFlags = flags;
    // A recognisable result, distinct from the -1 of a refused send. The tests expect
    // SendNetworkBody to pass it on unchanged.
    return 7;
  }
  NetworkMessageRef sent;
  int32_t sentTo = -1;
  int32_t sentType = -1;
  uint32_t sentFlags = 0;
};

class BodyFiller;

// Supplies known objects and the steps of a round trip. The owned list keeps the objects alive
// while the objects map holds plain pointers to them for the resolver, so an object must be in
// both to be found and stay valid.
class MessageBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The formats must be registered before a test creates a record or asks for a format by type.
    RegisterNetworkFormats();
    bodyTestObjects = &objects;
    InstallNetworkObjectResolver(FindBodyTestObject);
  }
  void TearDown() override {
    // Removes the resolver before the map pointer is cleared, the reverse of the order in SetUp.
    InstallNetworkObjectResolver(nullptr);
    bodyTestObjects = nullptr;
  }

  // Make is protected, and the filler is a visitor, not a derived fixture.
  friend class BodyFiller;
  // A known object of the kind, with a fresh id.
  NetworkObject* Make(NetworkObjectKind kind) {
    // Numbers follow the count of objects made so far: 100, 101, 102 and so on. They stay unique
    // within a test because the owned list never shrinks.
    const int64_t number = 100 + static_cast<int64_t>(owned.size());
    owned.emplace_back(new BodyTestObject({2, number}, {kind}));
    objects[number] = owned.back().Get();
    return owned.back().Get();
  }

  // The body's record after the codec wrote and read it.
  static NetworkMessageRef ThroughCodec(NetworkMessage& record) {
    const int32_t type = record.FormatType();
    const NetworkMessageFormat& format = *GetNetworkMessageFormat(type);
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, record, format));
    NetworkMessageRef decoded = CreateNetworkMessage(type);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    EXPECT_TRUE(DecodeItems(*decoded, reader, format, type));
    return decoded;
  }

  // Sends the body to player 1 without flags and returns the record the sender captured, or null
  // if the send never reached it.
  NetworkMessageRef Sent(NetworkBody& body) {
    CapturingRecordSend send;
    EXPECT_EQ(SendNetworkBody(send, 1, &body, 0), 7) << body.BodyName();
    return send.sent;
  }

  std::vector<Ref<BodyTestObject>> owned;
  std::map<int64_t, NetworkObject*> objects;
};

// Gives every field a value of its own; references name known objects of
// the kind their field asks for.
class BodyFiller final : public NetworkBodyFieldVisitor {
 public:
  // The seed is where the counter starts, so bodies filled with different seeds begin with
  // different values.
  BodyFiller(MessageBodyTest& test, int seed) : test_(test), next_(seed) {}

  void Int(const char*, int32_t& value) override { value = Next(); }
  void Int64(const char*, int64_t& value) override { value = Next() * 1000003LL; }
  // Yields 0.1, 0.3, 0.5, 0.7 or 0.9, so floats repeat among fields more often than integers do.
  void Float(const char*, float& value) override { value = Fraction(); }
  void Bool(const char*, bool& value) override { value = true; }
  void Vec(const char*, Vector3& value) override {
    // C++ leaves the order of these three calls open, so which axis gets which value may differ
    // between compilers. The tests only compare the sent vector with the received one.
    value = Vector3(Fraction(), Fraction(), Fraction());
  }
  void Time(const char*, int32_t& value) override { value = Next() * 1000; }
  // The cast loses nothing, as Next never exceeds 120.
  void ByteEnum(const char*, uint8_t& value) override { value = static_cast<uint8_t>(Next()); }
  void Str(const char*, RString& value) override { value = Text().c_str(); }
  void Loc(const char*, NetworkLocalizedString& value) override {
    value.text = Text().c_str();
    value.kind = 1;
  }
  void Bytes(const char*, NetworkRawData& value) override {
    value.Clear();
    for (int i = 0; i < 3; ++i) value.Add(static_cast<uint8_t>(Next()));
  }
  void Ints(const char*, NetworkIntArray& value) override {
    value.Clear();
    value.Add(Next());
    value.Add(Next());
  }
  void Floats(const char*, NetworkFloatArray& value) override {
    value.Clear();
    value.Add(Fraction());
    value.Add(Fraction());
  }
  void Strs(const char*, NetworkStringArray& value) override {
    value.Clear();
    value.Add(RString(Text().c_str()));
    value.Add(RString(Text().c_str()));
  }
  void Locs(const char*, NetworkLocalizedStringArray& value) override {
    value.Clear();
    NetworkLocalizedString text;
    text.text = Text().c_str();
    text.kind = 1;
    value.Add(text);
  }
  void Ammo(const char*, NetworkTransferAmmoInfoArray& value) override {
    value.Clear();
    NetworkTransferAmmoInfo entry;
    entry.count = Next();
    entry.value = Fraction();
    value.Add(entry);
  }
  void Sentence(const char*, NetworkSentence& value) override {
    value.words.Clear();
    NetworkSentenceWord word;
    word.word = Text().c_str();
    word.value = Fraction();
    value.words.Add(word);
  }
  // Makes a new object of the kind the field asks for, because receiving drops a reference whose
  // object is of another class.
  void Reference(const char*, NetworkTrackerRef& link, NetworkObjectKind kind) override {
    link.Set(test_.Make(kind));
  }
  void HeldReference(const char*, NetworkHeldLink& link, NetworkObjectKind kind) override {
    link.Set(test_.Make(kind));
  }
  // An array field names no kind, so two different kinds are put in.
  void References(const char*, AutoArray<Ref<NetworkObject>>& objects) override {
    objects.Clear();
    objects.Add(Ref<NetworkObject>(test_.Make(NetworkObjectKind::Person)));
    objects.Add(Ref<NetworkObject>(test_.Make(NetworkObjectKind::Weapon)));
  }
  // Left without a record. The dump then says "none", which the round trip test treats specially.
  void NestedRecord(const char*, NetworkNestedRecord&) override {}
  void NestedArray(const char*, NetworkBodyArray& bodies) override {
    // Two elements let a swap or a repeated element show. The same filler visits both, so its
    // counter runs on and their integer fields differ.
    bodies.Resize(2);
    for (int i = 0; i < bodies.Size(); ++i)
      dynamic_cast<NetworkBody&>(bodies.At(i)).VisitFields(*this);
  }
  // Fills all three buffers and ignores version and level, as choosing one of them is the work of
  // the send under test.
  void Signature(const char* name, int32_t, int32_t, NetworkRawData& a, NetworkRawData& b,
                 NetworkRawData& c) override {
    Bytes(name, a);
    Bytes(name, b);
    Bytes(name, c);
  }

 private:
  // Wraps to stay within 1 to 120: a counter of 119 gives 120, and 120 gives 1. The result is
  // never zero, so a filled integer differs from one left at zero, and it fits in one byte.
  int32_t Next() { return next_++ % 120 + 1; }
  // Tenths that every float compression of the formats keeps to well
  // within the tenth the comparison rounds to.
  float Fraction() { return static_cast<float>(2 * (Next() % 5) + 1) / 10.0f; }
  std::string Text() { return "t" + std::to_string(Next()); }

  MessageBodyTest& test_;
  int32_t next_;
};

// Everything one body's fields hold, as text lines in visit order.
class BodyDump final : public NetworkBodyFieldVisitor {
 public:
  // Two dumps are compared index by index, so they only match if both bodies visit their fields in
  // the same order.
  std::vector<std::string> lines;

  void Int(const char* name, int32_t& value) override { Add(name, std::to_string(value)); }
  void Int64(const char* name, int64_t& value) override { Add(name, std::to_string(value)); }
  void Float(const char* name, float& value) override { Add(name, Rounded(value)); }
  void Bool(const char* name, bool& value) override { Add(name, value ? "true" : "false"); }
  void Vec(const char* name, Vector3& value) override {
    Add(name, Rounded(value.x) + "," + Rounded(value.y) + "," + Rounded(value.z));
  }
  void Time(const char* name, int32_t& value) override { Add(name, std::to_string(value)); }
  void ByteEnum(const char* name, uint8_t& value) override { Add(name, std::to_string(value)); }
  void Str(const char* name, RString& value) override { Add(name, value.CStr()); }
  void Loc(const char* name, NetworkLocalizedString& value) override {
    Add(name, std::string(value.text.CStr()) + "/" + std::to_string(value.kind));
  }
  void Bytes(const char* name, NetworkRawData& value) override {
    std::string text;
    for (int i = 0; i < value.Size(); ++i) text += std::to_string(value[i]) + " ";
    Add(name, text);
  }
  void Ints(const char* name, NetworkIntArray& value) override {
    std::string text;
    for (int i = 0; i < value.Size(); ++i) text += std::to_string(value[i]) + " ";
    Add(name, text);
  }
  void Floats(const char* name, NetworkFloatArray& value) override {
    std::string text;
    for (int i = 0; i < value.Size(); ++i) text += Rounded(value[i]) + " ";
    Add(name, text);
  }
  void Strs(const char* name, NetworkStringArray& value) override {
    std::string text;
    for (int i = 0; i < value.Size(); ++i) text += std::string(value[i].CStr()) + " ";
    Add(name, text);
  }
  void Locs(const char* name, NetworkLocalizedStringArray& value) override {
    std::string text;
    for (int i = 0; i < value.Size(); ++i) text += std::string(value[i].text.CStr()) + " ";
    Add(name, text);
  }
  void Ammo(const char* name, NetworkTransferAmmoInfoArray& value) override {
    std::string text;
    for (int i = 0; i < value.Size(); ++i)
      text += std::to_string(value[i].count) + ":" + Rounded(value[i].value) + " ";
    Add(name, text);
  }
  void Sentence(const char* name, NetworkSentence& value) override {
    std::string text;
    for (int i = 0; i < value.words.Size(); ++i)
      text += std::string(value.words[i].word.CStr()) + ":" + Rounded(value.words[i].value) + " ";
    Add(name, text);
  }
  void Reference(const char* name, NetworkTrackerRef& link, NetworkObjectKind) override {
    Add(name, Object(link.Get()));
  }
  void HeldReference(const char* name, NetworkHeldLink& link, NetworkObjectKind) override {
    Add(name, Object(link.Get()));
  }
  void References(const char* name, AutoArray<Ref<NetworkObject>>& objects) override {
    std::string text;
    for (int i = 0; i < objects.Size(); ++i) text += Object(objects[i].Get()) + " ";
    Add(name, text);
  }
  void NestedRecord(const char* name, NetworkNestedRecord& nested) override {
    // Compares a held record by its encoded bytes. The word "none" is matched by the round trip
    // test, so the two must change together.
    Add(name, nested.record != nullptr ? EncodedHex(*nested.record) : "none");
  }
  void NestedArray(const char* name, NetworkBodyArray& bodies) override {
    // The count gets its own line ahead of the elements' lines, so a lost or added element shows
    // even if it has no fields.
    Add(name, std::to_string(bodies.Size()) + " elements");
    for (int i = 0; i < bodies.Size(); ++i)
      dynamic_cast<NetworkBody&>(bodies.At(i)).VisitFields(*this);
  }
  // Only the second buffer is dumped: with the versions and levels the round trip test sets, that
  // is the one both sent and filled on arrival.
  void Signature(const char* name, int32_t, int32_t, NetworkRawData&, NetworkRawData& b,
                 NetworkRawData&) override {
    Bytes(name, b);
  }

 private:
  void Add(const char* name, const std::string& value) {
    lines.push_back(std::string(name) + "=" + value);
  }
  // Prints whole tenths, which absorbs the small loss of compressed floats: 0.7 and 0.73 both
  // print 7, while 0.76 prints 8.
  static std::string Rounded(float value) { return std::to_string(std::lround(value * 10.0f)); }
  // Names an object by its network id, so a failed comparison shows which object arrived instead
  // of an address.
  static std::string Object(const NetworkObject* object) {
    return object != nullptr ? object->GetNetworkId().ToString() : "null";
  }
};

std::vector<std::string> Dump(NetworkBody& body) {
  BodyDump dump;
  body.VisitFields(dump);
  return dump.lines;
}

// Fills each body of the table, sends it, passes its record through the codec and receives it into
// a new body. The two dumps must then match line by line.
TEST_F(MessageBodyTest, EveryBodyComesBackThroughItsRecordAndTheCodec) {
  int seed = 1;
  for (const NetworkBodyEntry& entry : NetworkBodyTable()) {
    SCOPED_TRACE(entry.name);
    const std::unique_ptr<NetworkBody> sent = entry.create();
    // The type number must not depend on the argument, so two different ones are tried.
    ASSERT_EQ(sent->GetNMType(-1), entry.type);
    ASSERT_EQ(sent->GetNMType(0), entry.type);
    BodyFiller filler(*this, seed);
    // Moves the starting value on, so neighbouring bodies do not begin with the same numbers.
    seed += 7;
    sent->VisitFields(filler);
    // Replaces the filler's value with one that still fits the low byte this field keeps but lies
    // above 127. Read as a signed byte, 200 would come back as -56.
    if (auto* const direct = dynamic_cast<AskForDirectActionMessage*>(sent.get()))
      direct->type = 200;
    // The filler's own version and level would usually select no signature buffer. Version 2 with
    // level 1 selects the second one, which is the one BodyDump prints; level 0 does the same for
    // the file answer below.
    if (auto* const answer = dynamic_cast<DataSignatureAnswerMessage*>(sent.get())) {
      answer->version = 2;
      answer->level = 1;
    }
    if (auto* const answer = dynamic_cast<FileSignatureAnswerMessage*>(sent.get())) {
      answer->version = 2;
      answer->level = 0;
    }

    const NetworkMessageRef record = Sent(*sent);
    ASSERT_NE(record, nullptr);
    const NetworkMessageRef decoded = ThroughCodec(*record);
    // A new body, so a field that fails to arrive keeps its default and cannot pass with the sent
    // value.
    const std::unique_ptr<NetworkBody> received = entry.create();
    ASSERT_EQ(ReceiveNetworkBody(*decoded, nullptr, *received), 0);

    // Nested records without a held record travel as their defaults.
    std::vector<std::string> expected = Dump(*sent);
    const std::vector<std::string> got = Dump(*received);
    // Stops at the shorter list. If the lengths differ, the comparison after the loop still fails.
    for (size_t i = 0; i < expected.size() && i < got.size(); ++i) {
      // The sent side held no record here, so whatever default arrived is taken as the expected
      // text.
      if (expected[i].ends_with("=none")) expected[i] = got[i];
    }
    EXPECT_EQ(got, expected);
  }
}

TEST_F(MessageBodyTest, AReferenceToAnObjectWithoutANetworkIdArrivesNullAndIsReported) {
  FireWeaponMessage sent;
  // The id {0, 0} marks an object the network does not know.
  BodyTestObject local({0, 0}, {NetworkObjectKind::Person});
  sent.gunner.Set(&local);
  // Must exist before the send, since the report is made while the record is filled.
  CapturedReports reports;
  const NetworkMessageRef record = Sent(sent);
  EXPECT_EQ(reports.recorder.Texts(vorn::test::Slot::ErrF),
            std::vector<std::string>{"Ref to nonnetwork object barrel"});

  FireWeaponMessage received;
  // Starts with a valid object, so the null found afterwards proves that receiving overwrote the
  // field and did not just skip it.
  received.gunner.Set(Make(NetworkObjectKind::Person));
  ASSERT_EQ(ReceiveNetworkBody(*ThroughCodec(*record), nullptr, received), 0);
  EXPECT_EQ(received.gunner.Get(), nullptr);
}

TEST_F(MessageBodyTest, ReceivedReferencesKeepOnlyObjectsOfTheirFieldsClass) {
  NetworkObject* const person = Make(NetworkObjectKind::Person);
  NetworkObject* const weapon = Make(NetworkObjectKind::Weapon);
  // The two objects have the numbers 100 and 101, so 999 is unknown to the resolver. The second
  // case does resolve, but to a weapon where the field wants a person.
  const struct {
    const char* what;
    NetworkRef gunner;
    NetworkObject* expected;
  } cases[] = {
      {"right class", person->GetNetworkId().ToRef(), person},
      {"other class", weapon->GetNetworkId().ToRef(), nullptr},
      {"unknown id", {2, 999}, nullptr},
      {"null id", {0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NetworkMessageRef record = CreateNetworkMessage(FireWeaponMessage::kType);
    auto& fire = dynamic_cast<NetworkMessageFireWeapon&>(*record);
    // Writes the id straight into the record, which allows ids that no sent body would produce.
    fire.gunner = c.gunner;
    FireWeaponMessage body;
    CapturedReports reports;
    ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, body), 0);
    EXPECT_EQ(body.gunner.Get(), c.expected);
    // A single reference that ends up null on arrival is not reported, unlike the null array
    // element in the next test.
    EXPECT_TRUE(reports.recorder.Texts(vorn::test::Slot::ErrF).empty());
  }
}

TEST_F(MessageBodyTest, ANullElementOfAReceivedReferenceArrayIsStoredNullAndReported) {
  NetworkObject* const person = Make(NetworkObjectKind::Person);
  const NetworkMessageRef record = CreateNetworkMessage(ChatMessage::kType);
  auto& chat = dynamic_cast<NetworkMessageChat&>(*record);
  chat.units.Add(person->GetNetworkId().ToRef());
  // Creator 0 never resolves. The element keeps its place as null, so the array still has two
  // entries and the index of the first is unchanged.
  chat.units.Add(NetworkRef{0, 5});
  ChatMessage body;
  CapturedReports reports;
  ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, body), 0);
  ASSERT_EQ(body.units.Size(), 2);
  EXPECT_EQ(body.units[0].Get(), person);
  EXPECT_EQ(body.units[1].Get(), nullptr);
  EXPECT_EQ(reports.recorder.Texts(vorn::test::Slot::ErrF),
            std::vector<std::string>{"Ref to nonnetwork or nonexistent object !"});
}

TEST_F(MessageBodyTest, AskForDirectActionKeepsOnlyTheLowByteOfItsType) {
  const NetworkMessageRef record = CreateNetworkMessage(AskForDirectActionMessage::kType);
  // Of 0x1234 the high byte 0x12 is dropped and 0x34 remains.
  dynamic_cast<NetworkMessageAskForDirectAction&>(*record).type = 0x1234;
  AskForDirectActionMessage body;
  ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, body), 0);
  EXPECT_EQ(body.type, 0x34);
}

TEST_F(MessageBodyTest, SignatureBuffersAreChosenByVersionAndLevel) {
  // The buffers are 1, 2 and 3 bytes long, so a size alone tells which one travelled.
  const NetworkRawData a = vorn::test::ArrayOf<uint8_t>({1});
  const NetworkRawData b = vorn::test::ArrayOf<uint8_t>({2, 2});
  const NetworkRawData c = vorn::test::ArrayOf<uint8_t>({3, 3, 3});
  const NetworkRawData none;
  // Version 1 sends the first buffer whatever the level tried here. Version 2 sends the second for
  // levels 0 and 1 and the third for level 2; the other pairs send nothing. The third buffer
  // arrives in the receiver's second one, so 2/2 expects three bytes there.
  const struct {
    int32_t version;
    int32_t level;
    const NetworkRawData& sent;
    // Which buffer the receiver fills: 'A', 'B' or none.
    char into;
  } cases[] = {
      {1, 0, a, 'A'},  {1, 2, a, 'A'},   {2, 0, b, 'B'},  {2, 1, b, 'B'},  {2, 2, c, 'B'},
      {2, 3, none, 0}, {2, -1, none, 0}, {3, 0, none, 0}, {0, 0, none, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.level));
    DataSignatureAnswerMessage sent;
    sent.version = c.version;
    sent.level = c.level;
    sent.signatureA = a;
    sent.signatureB = b;
    // Built again because the loop variable c hides the buffer of that name.
    sent.signatureC = vorn::test::ArrayOf<uint8_t>({3, 3, 3});
    sent.hash = vorn::test::ArrayOf<uint8_t>({9});
    const NetworkMessageRef record = ThroughCodec(*Sent(sent));
    const auto& answer = dynamic_cast<NetworkMessageDataSignatureAnswer&>(*record);
    EXPECT_EQ(answer.signature.Size(), c.sent.Size());

    DataSignatureAnswerMessage received;
    ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, received), 0);
    EXPECT_EQ(received.signatureA.Size(), c.into == 'A' ? c.sent.Size() : 0);
    EXPECT_EQ(received.signatureB.Size(), c.into == 'B' ? c.sent.Size() : 0);
    // The third buffer is a choice of the sending side only; none of these cases fills it on
    // arrival.
    EXPECT_EQ(received.signatureC.Size(), 0);
    // The hash travels whatever the version.
    ASSERT_EQ(received.hash.Size(), 1);
    EXPECT_EQ(received.hash[0], 9);
  }
}

TEST_F(MessageBodyTest, NestedArraysKeepTheirElementsInOrder) {
  // Zero covers the empty list; three elements carry 10, 11 and 12, so a changed order would show.
  for (const int count : {0, 3}) {
    SCOPED_TRACE(count);
    CustomFileListMessage sent;
    sent.fileList.Resize(count);
    for (int i = 0; i < count; ++i) sent.fileList[i].crc = 10 + i;
    const NetworkMessageRef record = ThroughCodec(*Sent(sent));
    EXPECT_EQ(dynamic_cast<NetworkMessageCustomFileList&>(*record).fileList.Size(), count);
    CustomFileListMessage received;
    ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, received), 0);
    ASSERT_EQ(received.fileList.Size(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(received.fileList[i].crc, 10 + i);
  }
}

TEST_F(MessageBodyTest, AHeldReferencePinsItsObjectForTheBodysLife) {
  // The cast gives access to the pin count, which the base type returned by Make is not used for.
  // It holds because Make creates only this class.
  auto* const object = static_cast<BodyTestObject*>(Make(NetworkObjectKind::Person));
  {
    const NetworkMessageRef record = CreateNetworkMessage(AskForDirectActionMessage::kType);
    dynamic_cast<NetworkMessageAskForDirectAction&>(*record).person =
        object->GetNetworkId().ToRef();
    AskForDirectActionMessage body;
    ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, body), 0);
    EXPECT_EQ(body.person.Get(), object);
    // The pin comes from the received body, as the record was given nothing but an id. Leaving the
    // block destroys the body, and the count must then return to 0.
    EXPECT_EQ(object->pins, 1);
  }
  EXPECT_EQ(object->pins, 0);
}

TEST_F(MessageBodyTest, ABodyIsSentOnlyWhenItsTransferSucceeds) {
  CapturingRecordSend send;
  // A missing body is refused with -1 before anything reaches the sender.
  EXPECT_EQ(SendNetworkBody(send, 1, nullptr, 0), -1);

  // A body whose type has no record.
  class Unregistered final : public NetworkSimpleObject {
   public:
    int32_t GetNMType(int32_t) const override { return 115; }
    // Reports success, so the -1 can only come from the type having no record.
    int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  } unregistered;
  EXPECT_EQ(SendNetworkBody(send, 1, &unregistered, 0), -1);

  class Failing final : public NetworkSimpleObject {
   public:
    int32_t GetNMType(int32_t) const override { return ChatMessage::kType; }
    // The type does have a record here, so the nonzero result of the transfer is what stops the
    // send.
    int32_t TransferMsg(NetworkMessageContext&) override { return 1; }
  } failing;
  EXPECT_EQ(SendNetworkBody(send, 1, &failing, 0), -1);
  // Checked after all three refusals: none of them may have called SendRecord.
  EXPECT_EQ(send.sent, nullptr);

  class FixedClock final : public NetworkGameClock {
   public:
    // This is 2^32 + 5. The record keeps only the low 32 bits of the clock, hence the time of 5
    // expected below.
    int64_t NowMs() const override { return 0x100000005LL; }
  } clock;
  InstallNetworkGameClock(&clock);
  ChatMessage chat;
  chat.text = "hello";
  EXPECT_EQ(SendNetworkBody(send, 4, &chat, 1), 7);
  // Removed before the assertion that may leave the test early, because the clock is a local
  // object and must not stay installed after it is gone.
  InstallNetworkGameClock(nullptr);
  ASSERT_NE(send.sent, nullptr);
  EXPECT_EQ(send.sentTo, 4);
  EXPECT_EQ(send.sentType, ChatMessage::kType);
  EXPECT_EQ(send.sentFlags, 1u);
  EXPECT_EQ(send.sent->time, 5);
  EXPECT_EQ(dynamic_cast<NetworkMessageChat&>(*send.sent).text, "hello");
}

TEST_F(MessageBodyTest, ReceivedItemsPastTheBodyLimitsStopTheBodyAndCountADrop) {
  ManualNetClock clock;
  CapturedReports reports;
  NetDropCounters counters(clock);
  NetworkMessageDropCounters drops(counters);
  const DropSource source = DropSource::FromPlayer(3);

  const NetworkMessageRef record = CreateNetworkMessage(SpawnForPlayerMessage::kType);
  auto& spawn = dynamic_cast<NetworkMessageSpawnForPlayer&>(*record);
  spawn.code = "call";
  // One element past the limit, the smallest size that is refused.
  spawn.value.Resize(kNetworkBufferLimit + 1);
  spawn.verifyToken = 5;
  SpawnForPlayerMessage body;
  // Fields are read in order until one is refused: the code has already arrived, the oversized
  // value stays empty, and the token stays 0 although the record holds 5.
  EXPECT_EQ(ReceiveNetworkBody(*record, nullptr, body, &drops, &source), 2);
  // The fields after the refused one keep their values.
  EXPECT_EQ(body.code, "call");
  EXPECT_EQ(body.value.Size(), 0);
  EXPECT_EQ(body.verifyToken, 0);
  // The drop is counted once, under the sending player and the reason for a refused body.
  EXPECT_EQ(
      counters.For(source, NetworkMessageDropReasonText(NetworkMessageDropReason::BodyRefused)),
      1u);

  const NetworkMessageRef chatRecord = CreateNetworkMessage(ChatMessage::kType);
  std::string longText(kNetworkBodyStringLimit + 1, 'x');
  dynamic_cast<NetworkMessageChat&>(*chatRecord).text = longText.c_str();
  ChatMessage chat;
  // The counters and the source are optional: without them the overlong string is still refused
  // with the same result.
  EXPECT_EQ(ReceiveNetworkBody(*chatRecord, nullptr, chat), 2);
}

TEST_F(MessageBodyTest, ARecordOfAnotherTypeIsRefused) {
  const NetworkMessageRef record = CreateNetworkMessage(ChatMessage::kType);
  FireWeaponMessage body;
  // A record of the wrong type gives the same result, 2, as a body stopped by a limit.
  EXPECT_EQ(ReceiveNetworkBody(*record, nullptr, body), 2);
}

TEST_F(MessageBodyTest, ViewBodiesReadIntoTheDataTheyWereMadeAround) {
  RString name = "server";
  NetworkRawData content = vorn::test::ArrayOf<uint8_t>({1, 2, 3});
  // The body works on the caller's variables, so they must outlive it.
  AcceptedKeyMessage sent(name, content);
  const NetworkMessageRef record = ThroughCodec(*Sent(sent));
  RString keptName;
  NetworkRawData keptContent;
  AcceptedKeyMessage received(keptName, keptContent);
  ASSERT_EQ(ReceiveNetworkBody(*record, nullptr, received), 0);
  // Reads the caller's variable and not the body, which shows that receiving wrote through to it.
  EXPECT_EQ(keptName, "server");
  EXPECT_EQ(keptContent.Size(), 3);

  NetworkStringArray files = vorn::test::ArrayOf<RString>({RString("a.pbo"), RString("b.pbo")});
  AdditionalSignedFilesMessage list(files);
  const NetworkMessageRef listRecord = ThroughCodec(*Sent(list));
  // Starts empty, so both names can only have come from the record.
  NetworkStringArray keptFiles;
  AdditionalSignedFilesMessage receivedList(keptFiles);
  ASSERT_EQ(ReceiveNetworkBody(*listRecord, nullptr, receivedList), 0);
  ASSERT_EQ(keptFiles.Size(), 2);
  EXPECT_EQ(keptFiles[1], "b.pbo");
}

}  // namespace
