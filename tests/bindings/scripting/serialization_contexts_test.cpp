// The serialization contexts as scripts use them: the bytes the stream
// contexts write, the short-data rules, forged lengths and counts, world
// objects as references, the compact contexts and the direct hand-over.

#include "bindings/scripting/serialization_contexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/value_pack.h"
#include "network/messages/network_object.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace {

using ::testing::PrintToString;
using Bytes = std::vector<uint8_t>;

// Builds expected bytes by shifting and not by copying memory, so the result does not depend on
// the machine's byte order: 0x3F800000 becomes 00 00 80 3F.
Bytes Le32(std::initializer_list<uint32_t> values) {
  Bytes bytes;
  for (const uint32_t value : values) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each class serves one rule. Three has a member that SetUp marks as not serialized, Four has a
// different member count, and Node refers to itself so that data can nest. Building and Tree share
// a base but are unrelated to each other, which separates a base class match from a mismatch.
constexpr const char* kRecordClasses =
    "class Object : Managed {}\n"
    "class Building extends Object {}\n"
    "class Tree extends Object {}\n"
    "class Three { int a; int skipped; string s; }\n"
    "class Four { int a; int b; int c; int d; }\n"
    "class Node { autoptr Node next; }\n";

// Wrappers that let C++ drive a context from script code. The Read functions for objects delete
// the old global before they read, so what is found afterwards came from that read. ReadInt starts
// from 77 and ReadText from "old", which shows whether a failed read touched the variable. The
// Count functions answer -1 for null, to keep it apart from an empty container.
constexpr const char* kSerializingFunctions =
    "array<int> g_Ints;\n"
    "Three g_Three;\n"
    "Four g_Four;\n"
    "Node g_Node;\n"
    "Param2<string, int> g_Pair;\n"
    "Param2<string, int> g_PairRead;\n"
    "Param2<int, int> g_Other;\n"
    "set<Building> g_Houses;\n"
    "int g_Int;\n"
    "string g_Text;\n"
    "bool WriteInt(Serializer s, int v) { return s.Write(v); }\n"
    "bool WriteFloat(Serializer s, float v) { return s.Write(v); }\n"
    "bool WriteText(Serializer s, string v) { return s.Write(v); }\n"
    "bool WriteVector(Serializer s) { vector v = \"1 2 3\"; return s.Write(v); }\n"
    "bool WriteNullArray(Serializer s) { array<int> a; return s.Write(a); }\n"
    "bool WriteOneInt(Serializer s)\n"
    "{\n"
    "\tif (g_Ints) delete g_Ints;\n"
    "\tg_Ints = new array<int>(); g_Ints.Insert(16777217);\n"
    "\treturn s.Write(g_Ints);\n"
    "}\n"
    "bool WriteThree(Serializer s)\n"
    "{\n"
    "\tif (g_Three) delete g_Three;\n"
    "\tg_Three = new Three(); g_Three.a = 7; g_Three.skipped = 9; g_Three.s = \"hi\";\n"
    "\treturn s.Write(g_Three);\n"
    "}\n"
    "bool WriteNullThree(Serializer s) { Three t; return s.Write(t); }\n"
    "bool ReadInt(Serializer s) { int v = 77; bool ok = s.Read(v); g_Int = v; return ok; }\n"
    "bool ReadText(Serializer s) { string v = \"old\"; bool ok = s.Read(v); g_Text = v; return ok; }\n"
    "bool ReadInts(Serializer s) { if (g_Ints) delete g_Ints; return s.Read(g_Ints); }\n"
    "bool ReadThree(Serializer s) { if (g_Three) delete g_Three; return s.Read(g_Three); }\n"
    "bool ReadFour(Serializer s) { if (g_Four) delete g_Four; return s.Read(g_Four); }\n"
    "bool ReadNode(Serializer s) { if (g_Node) delete g_Node; return s.Read(g_Node); }\n"
    "int IntsCount() { if (!g_Ints) return -1; return g_Ints.Count(); }\n"
    "bool ReadHouses(Serializer s) { if (g_Houses) delete g_Houses; return s.Read(g_Houses); }\n"
    "int HousesCount() { if (!g_Houses) return -1; return g_Houses.Count(); }\n"
    "int IntAt(int n) { return g_Ints.Get(n); }\n"
    "int ThreeA() { return g_Three.a; }\n"
    "int ThreeSkipped() { return g_Three.skipped; }\n"
    "string ThreeS() { return g_Three.s; }\n"
    "bool HasThree() { return g_Three != NULL; }\n"
    "bool ThreeWrites(Serializer s)\n"
    "{\n"
    "\tint a = 1; int b = 2;\n"
    "\ts.Write(a);\n"
    "\ts.Read(b);\n"
    "\treturn s.Write(b);\n"
    "}\n"
    "Param2<string, int> MakePair(string text, int value)\n"
    "{\n"
    "\tif (g_Pair) delete g_Pair;\n"
    "\tg_Pair = new Param2<string, int>();\n"
    "\tg_Pair.param1 = text; g_Pair.param2 = value;\n"
    "\treturn g_Pair;\n"
    "}\n"
    "Param2<int, int> MakeOtherPair() { if (g_Other) delete g_Other; g_Other = new Param2<int, int>(); return g_Other; }\n"
    "bool ReadPair(Serializer s) { if (g_PairRead) delete g_PairRead; return s.Read(g_PairRead); }\n"
    "string PairText() { return g_PairRead.param1; }\n"
    "int PairValue() { return g_PairRead.param2; }\n"
    "void Forget()\n"
    "{\n"
    "\tif (g_Ints) delete g_Ints;\n"
    "\tif (g_Three) delete g_Three;\n"
    "\tif (g_Four) delete g_Four;\n"
    "\tif (g_Node) delete g_Node;\n"
    "\tif (g_Pair) delete g_Pair;\n"
    "\tif (g_PairRead) delete g_PairRead;\n"
    "\tif (g_Other) delete g_Other;\n"
    "\tif (g_Houses) delete g_Houses;\n"
    "}\n";

// A world object the scripts see as a "Building" and the network by its id.
class WorldObjectStub final : public zrn::Instance, public NetworkObject {
 public:
  // cls may be null when the script class is attached later through the script context, as the set
  // test does.
  WorldObjectStub(zrn::Class* cls, NetworkId networkId) : zrn::Instance(cls), id(networkId) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return {0, 0, 0}; }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}

  NetworkId id;
};

// Loads the scripts anew for each test and deletes the objects left in script globals before the
// base fixture is torn down. The contexts, streams and buffers belong to the test bodies.
class SerializationContexts : public GameScriptsTest {
 protected:
  SerializationContexts() {
    std::string game = kGameSource;
    WriteSources(kCoreWithSerializer, std::string(kGameLibSource) + kRecordClasses,
                 game + kSerializingFunctions, kWorldSource, kMissionSource);
    SetupProjects();
    // Asserted in SetUp, since gtest's ASSERT macros cannot be used in a constructor.
    loaded_ = LoadGame();
  }
  ~SerializationContexts() override {
    if (GetGameScriptModule() != nullptr) Call("Forget");
  }
  void SetUp() override {
    ASSERT_TRUE(loaded_) << PrintToString(Errors());
    // As the compiler records a script's [NonSerialized()] (whose value
    // instance the script machine does not give back yet).
    zrn::Class* const three = ClassNamed("Three");
    ASSERT_NE(three, nullptr);
    // Has to be done before the first write or read of a Three. The scripts are reloaded for each
    // test, so the class does not collect the attribute twice.
    three->FindVariable("skipped")->attributes.push_back({"NonSerialized", nullptr});
  }

  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static const zrn::Variable* Call(const char* function, zrn::ScriptArgs args = {}) {
    return Game().CallFunction(function, args);
  }
  // Treats a call without a result as false, like a script function that answered false.
  static bool CallTrue(const char* function, zrn::ScriptArgs args) {
    const zrn::Variable* const result = Call(function, args);
    return result != nullptr && result->value.i != 0;
  }
  static zrn::Class* ClassNamed(const char* name) { return Game().FindClass(name, true); }
  // Returns a copy, so a test can go on writing to the stream without changing the bytes it has
  // already taken.
  static Bytes Written(const QOStrStream& out) {
    const auto* data = reinterpret_cast<const uint8_t*>(out.GetData());
    return Bytes(data, data + out.GetTotal());
  }

  bool loaded_ = false;
};

TEST_F(SerializationContexts, StreamWritesLittleEndianValuesCountsAndMembers) {
  struct Case {
    const char* label;
    const char* function;
    std::vector<zrn::ScriptArg> extra;
    Bytes bytes;
  };
  // 16777217 is 2^24 + 1, which a float cannot hold, so its four bytes also prove that array
  // elements are not passed through a float. A null array or instance is a count of -1, written as
  // four 0xFF bytes, which keeps it apart from an empty one with count 0. WriteThree gives count
  // 3, then 7, then length 2 and "hi"; the skipped member's 9 does not appear.
  const Case cases[] = {
      {"int 5", "WriteInt", {int32_t{5}}, {0x05, 0, 0, 0}},
      {"float 1", "WriteFloat", {1.0f}, Le32({0x3F800000})},
      {"\"abc\"", "WriteText", {"abc"}, {0x03, 0, 0, 0, 0x61, 0x62, 0x63}},
      {"empty string", "WriteText", {""}, {0, 0, 0, 0}},
      {"vector", "WriteVector", {}, Le32({0x3F800000, 0x40000000, 0x40400000})},
      {"null array", "WriteNullArray", {}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"[16777217]", "WriteOneInt", {}, {0x01, 0, 0, 0, 0x01, 0, 0, 0x01}},
      // The count is every declared member; the "NonSerialized" one is left out.
      {"three members, one skipped", "WriteThree", {}, Concat({Le32({3, 7, 2}), {'h', 'i'}})},
      {"null instance", "WriteNullThree", {}, Le32({0xFFFFFFFF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QOStrStream out;
    ParamsWriteContextQStream context(out);
    ASSERT_NE(context.GetClass(), nullptr) << "attached to the scripts' Serializer";
    zrn::Variable const* result = nullptr;
    // The arguments are written out as fixed lists, so a case can pass at most one value besides
    // the context.
    if (c.extra.empty()) {
      result = Call(c.function, {&context});
    } else {
      result = Call(c.function, {&context, c.extra[0]});
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->value.i, 1);
    EXPECT_EQ(Written(out), c.bytes);
  }
}

TEST_F(SerializationContexts, StreamReadsGiveBackWhatWasWrittenAndRefuseAnotherMemberCount) {
  QOStrStream out;
  ParamsWriteContextQStream writer(out);
  ASSERT_TRUE(CallTrue("WriteThree", {&writer}));
  ASSERT_TRUE(CallTrue("WriteNullArray", {&writer}));
  // A copy of the two values written so far. Both readers below point into it and not into out, so
  // it has to outlive them.
  const Bytes bytes = Written(out);

  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamsReadContextQStream reader(in);
  ASSERT_TRUE(CallTrue("ReadThree", {&reader}));
  EXPECT_EQ(Call("ThreeA")->value.i, 7);
  EXPECT_STREQ(Call("ThreeS")->value.text, "hi");
  // WriteThree had set this member to 9, but a new Three is filled by the read and nothing on the
  // stream stands for the member.
  EXPECT_EQ(Call("ThreeSkipped")->value.i, 0) << "a NonSerialized member is not read";
  // Fills g_Ints and appends to out, but reader works on the copied bytes. The next thing it finds
  // is therefore still the null array, and g_Ints goes from one element to null.
  ASSERT_TRUE(CallTrue("WriteOneInt", {&writer}));
  ASSERT_TRUE(CallTrue("ReadInts", {&reader}));
  EXPECT_EQ(Call("IntsCount")->value.i, -1) << "the null array reads back as null";

  // Data of a class with three members does not fill one with four.
  QIStrStream again(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamsReadContextQStream fourReader(again);
  // The stream says 3 members and Four declares 4. The counts are compared, so the read fails and
  // does not fill the first three.
  EXPECT_FALSE(CallTrue("ReadFour", {&fourReader}));

  // A write context does not read, a read context does not write.
  EXPECT_FALSE(CallTrue("ReadInt", {&writer}));
  EXPECT_FALSE(CallTrue("WriteInt", {&reader, int32_t{1}}));
}

TEST_F(SerializationContexts, ShortStreamDataFillsWith0xFFOnceThenFails) {
  int32_t value = 12;
  {
    const Bytes none;
    // A stream of size 0 is valid, and the end is noticed by the read and not when the reader is
    // made.
    QIStrStream in(none.data(), 0);
    ParamsReadContextQStream reader(in);
    EXPECT_FALSE(reader.ReadInt(&value)) << "the data ends exactly before the read";
    // The failed read still stored its fill bytes: four times 0xFF is -1 as an int. A caller that
    // ignores the result therefore does not keep its old value here, unlike at the second read.
    EXPECT_EQ(value, -1);
    value = 12;
    EXPECT_FALSE(reader.ReadInt(&value)) << "the end flag is set now";
    EXPECT_EQ(value, 12) << "a read after the end changes nothing";
  }
  {
    const Bytes two = {0x34, 0x12};
    QIStrStream in(two.data(), 2);
    ParamsReadContextQStream reader(in);
    EXPECT_TRUE(reader.ReadInt(&value)) << "two bytes were found";
    // The bytes 34 12 become the low half and the two missing ones are filled with 0xFF, which
    // gives 0xFFFF1234. The read still answers true, so true does not mean that the data held the
    // whole value.
    EXPECT_EQ(static_cast<uint32_t>(value), 0xFFFF1234u);
    std::string text = "kept";
    EXPECT_FALSE(reader.ReadString(text));
    EXPECT_EQ(text, "") << "a string read after the end gives the empty string";
  }
  {
    const Bytes exact = Le32({5});
    QIStrStream in(exact.data(), 4);
    ParamsReadContextQStream reader(in);
    // Reading exactly up to the end is a plain success; the end matters just to a read that wants
    // more.
    EXPECT_TRUE(reader.ReadInt(&value));
    EXPECT_EQ(value, 5);
  }
}

TEST_F(SerializationContexts, ForgedLengthsCountsAndNestingFailWithoutAllocating) {
  struct Case {
    const char* label;
    const char* function;
    Bytes bytes;
  };
  // Well-formed data, so nothing but the depth can refuse it: each Node has one member, hence a
  // count of 1 for each of the 70 levels, and the last next is null.
  Bytes deep;
  for (int n = 0; n < 70; ++n) {
    const Bytes one = Le32({1});
    deep.insert(deep.end(), one.begin(), one.end());
  }
  const Bytes end = Le32({0xFFFFFFFF});
  deep.insert(deep.end(), end.begin(), end.end());
  // Each count or length contradicts the bytes behind it. 0x80000000 and 0xFFFFFFFE are negative
  // as 32-bit ints, and -2 has to fail although -1 means null. The count of 3 with data for two
  // elements is the tightest case, one element past what is there.
  const Case cases[] = {
      {"negative string length", "ReadText", Le32({0x80000000, 0})},
      {"string longer than the data", "ReadText", Concat({Le32({1000}), {'a', 'b'}})},
      {"array count beyond the data", "ReadInts", Le32({0x7FFFFFFF, 1, 2})},
      {"array count of one more than the data holds", "ReadInts", Le32({3, 1, 2})},
      {"negative array count", "ReadInts", Le32({0xFFFFFFFE})},
      {"instances nested 70 deep", "ReadNode", deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the globals of the previous case, so that -1 from IntsCount below speaks for this
    // read alone.
    Call("Forget");
    QIStrStream in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    ParamsReadContextQStream reader(in);
    EXPECT_FALSE(CallTrue(c.function, {&reader}));
    EXPECT_EQ(Call("IntsCount")->value.i, -1) << "no array was made for a forged count";
  }

  // Long strings are read whole, whatever their length.
  const std::string longText(5000, 'x');
  // 5000 characters go out and come back through script strings, so a fixed-size buffer anywhere
  // on the way would show as a shortened text.
  QOStrStream out;
  ParamsWriteContextQStream writer(out);
  ASSERT_TRUE(CallTrue("WriteText", {&writer, longText.c_str()}));
  const Bytes bytes = Written(out);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamsReadContextQStream reader(in);
  ASSERT_TRUE(CallTrue("ReadText", {&reader}));
  EXPECT_EQ(std::string(GameGlobal("g_Text")->value.text), longText);
}

TEST_F(SerializationContexts, WorldObjectsTravelAsNetworkIdsOnStreamsAndAsNothingCompact) {
  zrn::Class* const building = ClassNamed("Building");
  zrn::Class* const tree = ClassNamed("Tree");
  zrn::Class* const object = ClassNamed("Object");
  ASSERT_NE(building, nullptr);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(object, nullptr);
  WorldObjectStub house(building, NetworkId(3, 0x0102030405060708));

  QOStrStream out;
  ParamsWriteContextQStream writer(out);
  ASSERT_TRUE(writer.WriteInstance(&house, *building));
  ASSERT_TRUE(writer.WriteInstance(nullptr, *building));
  const Bytes bytes = Written(out);
  // The object becomes three 32-bit values: the creator 3, then the low half of the id,
  // 0x05060708, then the high half, 0x01020304. Null takes the same twelve bytes as zeros, so a
  // reader can step over either without knowing which it is.
  EXPECT_EQ(bytes, Concat({Le32({3, 0x05060708, 0x01020304}), Le32({0, 0, 0})}));

  int lookups = 0;
  // Counts its calls so that the test can tell an id that was looked up and not found from one
  // that was not looked up.
  const NetworkObjectLookup lookup = [&](const NetworkId& id) -> NetworkObject* {
    ++lookups;
    return id == house.id ? &house : nullptr;
  };
  struct Case {
    const char* label;
    zrn::Class* cls;
    bool found;
  };
  for (const Case& c : {Case{"its own class", building, true}, Case{"a base class", object, true},
                        Case{"another object class", tree, false}}) {
    SCOPED_TRACE(c.label);
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    ParamsReadContextQStream reader(in, lookup);
    zrn::Instance* read = nullptr;
    // True also for the Tree case: the reference was read in full, and an object of the wrong
    // class becomes null without failing the read. A caller has to check the pointer as well as
    // the result.
    EXPECT_TRUE(reader.ReadInstance(read, *c.cls));
    EXPECT_EQ(read, c.found ? static_cast<zrn::Instance*>(&house) : nullptr);
    // Set to a real object first, so the null below was stored by the read and is not left over.
    read = &house;
    EXPECT_TRUE(reader.ReadInstance(read, *c.cls));
    EXPECT_EQ(read, nullptr) << "creator 0 is no object";
  }
  // Each of the three cases reads one real id and one null reference, and just the real ones reach
  // the lookup.
  EXPECT_EQ(lookups, 3) << "creator 0 is never looked up";

  ValuePackWriter pack;
  ParamsWriteContextBin binWriter(pack);
  // The write answers true yet adds no bytes, so this kind of context loses the reference without
  // reporting it.
  ASSERT_TRUE(binWriter.WriteInstance(&house, *building));
  EXPECT_EQ(pack.Size(), 0u);
  // Gives the reader a value after the missing object. If ReadInstance took anything from the
  // pack, the ReadInt below would not find this 4.
  pack.WriteInt(4);
  ValuePackReader unpack(pack.Data(), pack.Size());
  ParamsReadContextBin binReader(unpack);
  zrn::Instance* read = &house;
  EXPECT_TRUE(binReader.ReadInstance(read, *building));
  EXPECT_EQ(read, nullptr);
  int32_t next = 0;
  EXPECT_TRUE(binReader.ReadInt(&next)) << "nothing was consumed for the object";
  EXPECT_EQ(next, 4);
}

// A set of a class the game's descriptors took over after the compile
// ("set<Building>") walks its elements by the descriptor; a world object
// read twice is kept once and stays the world's.
TEST_F(SerializationContexts, AWorldObjectReadTwiceIntoASetIsKeptOnce) {
  zrn::Class* const building = ClassNamed("Building");
  ASSERT_NE(building, nullptr);
  // Made without a class; AttachInstance then gives it the class and makes the script context
  // count it as a live instance, which the check after the read relies on.
  WorldObjectStub house(nullptr, NetworkId(3, 9));
  zrn::ScriptContext* const context = Game().Context();
  ASSERT_NE(context, nullptr);
  context->AttachInstance(house, *building);
  // A count of 2 followed by the same reference twice: creator 3, low half 9, high half 0.
  const Bytes bytes = Le32({2, 3, 9, 0, 3, 9, 0});
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamsReadContextQStream reader(in, [&](const NetworkId& id) -> NetworkObject* {
    return id == house.id ? &house : nullptr;
  });
  EXPECT_TRUE(CallTrue("ReadHouses", {&reader}));
  EXPECT_EQ(Call("HousesCount")->value.i, 1);
  EXPECT_TRUE(context->IsLiveInstance(&house)) << "the object was not released";
  // The set still refers to house, so it has to go before house is detached and then leaves the
  // stack at the end of the test.
  Call("Forget");
  context->DetachInstance(house);
}

TEST_F(SerializationContexts, CompactContextsCheckEachValuesKindAndCountEveryWrite) {
  ValuePackWriter pack;
  ParamsWriteContextBin writer(pack);
  ASSERT_TRUE(CallTrue("WriteThree", {&writer}));
  ASSERT_TRUE(CallTrue("WriteText", {&writer, "word"}));
  ASSERT_TRUE(CallTrue("WriteInt", {&writer, int32_t{-300}}));
  // Three script calls to Write give three, although the first wrote an object with several
  // members: the count is of values handed to Write, not of what is packed.
  EXPECT_EQ(writer.ValueCount(), 3);

  ValuePackReader unpack(pack.Data(), pack.Size());
  ParamsReadContextBin reader(unpack);
  ASSERT_TRUE(CallTrue("ReadThree", {&reader}));
  EXPECT_EQ(Call("ThreeA")->value.i, 7);
  EXPECT_STREQ(Call("ThreeS")->value.text, "hi");
  // A string where an int is asked for fails that value only.
  EXPECT_FALSE(CallTrue("ReadInt", {&reader}));
  EXPECT_EQ(GameGlobal("g_Int")->value.i, 77);
  ASSERT_TRUE(CallTrue("ReadInt", {&reader}));
  EXPECT_EQ(GameGlobal("g_Int")->value.i, -300);

  // Three "Write" calls, one of which fails (a read on a write context in
  // between does not count), report three.
  ValuePackWriter other;
  ParamsWriteContextBin counted(other);
  // The script writes, tries a read, which a write context refuses, and writes again. Its answer
  // is that of the last write, and the count of 2 leaves the read out.
  EXPECT_TRUE(CallTrue("ThreeWrites", {&counted}));
  EXPECT_EQ(counted.ValueCount(), 2);
  ValuePackBuffer full;
  // Fixed growth keeps the buffer at this size. The first int fits and the second does not, and
  // the count below still goes up for the writes that failed, so ValueCount tells how many were
  // tried and not how many were stored.
  full.Init(1, ValuePackGrowth::kFixed);
  ValuePackWriter fixed(full);
  ParamsWriteContextBin failing(fixed);
  EXPECT_TRUE(CallTrue("WriteInt", {&failing, int32_t{1}}));
  EXPECT_FALSE(CallTrue("WriteInt", {&failing, int32_t{2}})) << "the buffer is full";
  EXPECT_FALSE(CallTrue("WriteInt", {&failing, int32_t{3}}));
  EXPECT_EQ(failing.ValueCount(), 3);

  // Vectors and floats travel in their compact forms.
  ValuePackWriter vectors;
  ParamsWriteContextBin vectorWriter(vectors);
  const float xyz[3] = {1.5f, -2.0f, 1000.0f};
  ASSERT_TRUE(vectorWriter.WriteVector(xyz));
  ASSERT_TRUE(vectorWriter.WriteFloat(0.25f));
  ValuePackReader vectorUnpack(vectors.Data(), vectors.Size());
  ParamsReadContextBin vectorReader(vectorUnpack);
  float back[3] = {};
  float quarter = 0;
  ASSERT_TRUE(vectorReader.ReadVector(back));
  EXPECT_FLOAT_EQ(back[0], 1.5f);
  EXPECT_FLOAT_EQ(back[1], -2.0f);
  EXPECT_FLOAT_EQ(back[2], 1000.0f);
  ASSERT_TRUE(vectorReader.ReadFloat(&quarter));
  // Compared with a tolerance because the compact form of a float need not give back the exact
  // value.
  EXPECT_NEAR(quarter, 0.25f, 1e-4f);
  EXPECT_FALSE(vectorReader.ReadVector(back)) << "nothing is left";
}

TEST_F(SerializationContexts, DirectReadsTakeTheNextParameterObjectOfExactlyTheClass) {
  zrn::Instance* const pair =
      static_cast<zrn::Instance*>(Call("MakePair", {"hello", int32_t{42}})->value.p);
  ASSERT_NE(pair, nullptr);
  // Each read takes the next entry. The null in second place is an entry of its own, so the second
  // and third ReadPair fail for different reasons: one meets the null, the other the end of the
  // array.
  zrn::Instance* const parameters[] = {pair, nullptr};
  ParamsReadContextDirect direct(parameters);
  ASSERT_TRUE(CallTrue("ReadPair", {&direct}));
  EXPECT_STREQ(Call("PairText")->value.text, "hello");
  EXPECT_EQ(Call("PairValue")->value.i, 42);
  EXPECT_FALSE(CallTrue("ReadPair", {&direct})) << "a null parameter object";
  EXPECT_FALSE(CallTrue("ReadPair", {&direct})) << "the parameters are exhausted";
  EXPECT_FALSE(CallTrue("ReadInt", {&direct})) << "only class variables are handed over";

  zrn::Instance* const other = static_cast<zrn::Instance*>(Call("MakeOtherPair")->value.p);
  ASSERT_NE(other, nullptr);
  zrn::Instance* const wrongClass[] = {other};
  ParamsReadContextDirect mismatched(wrongClass);
  // Param2<int, int> and Param2<string, int> come from the same template but are different
  // classes, and handing one over as the other would let the script treat an int as a string.
  EXPECT_FALSE(CallTrue("ReadPair", {&mismatched}));
}

}  // namespace
}  // namespace game::test
