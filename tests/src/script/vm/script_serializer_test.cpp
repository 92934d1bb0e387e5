/*
 * Writes script values to bytes through a MemorySerializer and reads them back, checking the
 * bytes, the values and who must release what a read creates. In the forms tested here a container
 * is an item count followed by its items, an instance is a member count followed by its members,
 * and -1 stands for null. The fixture builds classes, variables and instances on one context and
 * gives them back after each test. Tests that care about ownership bypass part of that bookkeeping
 * and compare the context's live instance count before and after.
 */
#include "src/script/vm/script_serializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "tests/src/script/vm/memory_serializer.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

using test::MemorySerializer;
using Bytes = std::vector<uint8_t>;

// Lays out each int in the byte order of the host. On a little-endian machine 3 becomes 3, 0, 0,
// 0, the same layout the literal bytes of the instance form test spell out.
Bytes IntBytes(std::initializer_list<int32_t> values) {
  Bytes bytes;
  for (int32_t value : values) {
    const auto* from = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), from, from + 4);
  }
  return bytes;
}

// A script class whose instances references reach through trackers.
class ManagedClass : public Class {
 public:
  using Class::Class;
  // Constructs in memory supplied by the caller, which has to be large enough for a
  // ManagedInstance. That is why the test using this class passes sizeof(ManagedInstance) as the
  // instance size.
  Instance* ConstructInstance(void* memory) override { return new (memory) ManagedInstance(this); }
};

// Releases at the end what its helpers created. An instance may stand in made_ once at most, and a
// test must not itself release one that stands there.
class SerializerTest : public ContextFixture {
 protected:
  void TearDown() override {
    // Variables let go of their values first, while the instances they may refer to still exist.
    for (Variable* variable : variables_) VarType::ReleaseValue(*variable, nullptr);
    for (Instance* instance : made_) instance->Release();
  }

  // A container descriptor of instantiation index, named name, whose element
  // (or key and value) types are given.
  Class* Container(int32_t index, const char* name, VarType* first, VarType* second = nullptr) {
    // The index alone selects the template: arrays come below kFirstSetInstantiation, sets from
    // there up to kFirstMapInstantiation, and maps from that value on.
    TemplatedClass* generic = index < kFirstSetInstantiation   ? context.ArrayTemplate()
                              : index < kFirstMapInstantiation ? context.SetTemplate()
                                                               : context.MapTemplate();
    Class* cls = NewContainerClass(index, context.CanonicalName(name), &context, generic);
    EXPECT_TRUE(context.RegisterClass(cls, 0));
    auto& templated = dynamic_cast<TemplatedClass&>(*cls);
    // Order matters for maps: the key type is pushed first, the value type second.
    templated.arguments.push_back(first);
    if (second != nullptr) templated.arguments.push_back(second);
    return cls;
  }

  Class* Script(const char* name) {
    return context.RootClass()->CreateDerivedClass(context, context.CanonicalName(name), 0);
  }

  // A count above 1 makes a static array, whose value.p points to the elements. With a count of 1
  // the value lies in the variable itself.
  Variable* Var(VarType* type, uint16_t count = 1) {
    Variable* variable =
        context.NewVariable(type, count > 1 ? uint32_t{kVarStaticArray} : 0u, count, true, "v");
    variables_.push_back(variable);
    return variable;
  }

  // Lists the instance for release in TearDown. Tests that hand an instance to an owning member
  // create it through the context instead, as it would otherwise be released twice.
  Instance* Make(Class& cls) {
    Instance* instance = context.CreateClassInstance(cls, false);
    made_.push_back(instance);
    return instance;
  }

  // The instance a class variable refers to (through its tracker when counted).
  static Instance* Held(const Variable& variable) {
    if (!VarType::IsStrongClassRef(variable)) return static_cast<Instance*>(variable.value.p);
    auto* tracker = static_cast<WeakPtrTracker*>(variable.value.p);
    // A null cell means that nothing is held, so the tracker is tested before its target is asked
    // for.
    return tracker == nullptr ? nullptr : dynamic_cast<Instance*>(tracker->Target());
  }
  void Hold(Variable& variable, Instance* instance) {
    if (!VarType::IsStrongClassRef(variable)) {
      variable.value.p = instance;
      return;
    }
    // Binds a reference to the variable's own cell, so that Get can store the tracker in it. A
    // copy of the pointer would leave the variable unchanged.
    auto*& cell = reinterpret_cast<WeakPtrTracker*&>(variable.value.p);
    WeakPtrTracker::Get(cell, dynamic_cast<WeakPtrBase*>(instance));
  }
  // Keeps what a read created for release at the end.
  Instance* Keep(const Variable& variable) {
    Instance* instance = Held(variable);
    // Call this just for instances a read created. One that came from Make is already listed, and
    // a second entry would release it twice; the array refilled in place below is therefore not
    // kept.
    if (instance != nullptr) made_.push_back(instance);
    return instance;
  }

  static std::vector<int32_t> Ints(Instance* array) {
    // Works for set<int> as well as array<int>, as both are read through the same int storage. The
    // cast to a reference throws if the instance is of another kind.
    auto& storage = dynamic_cast<BaseArray<IntTrait>&>(*array);
    return {storage.Items(), storage.Items() + storage.Count()};
  }

  // The example class: int a, string s, and a member that is not saved.
  Class* Example() {
    Class* cls = Script("Example");
    Member(*cls, context.IntType(), 0, 1, "a");
    Member(*cls, context.StringType(), 0, 1, "s");
    MemberVariable* skipped = Member(*cls, context.IntType(), 0, 1, "cache");
    skipped->attributes.push_back({"NonSerialized", nullptr});
    return cls;
  }

  // Writing appends to bytes and reading advances position, so a test sets position back to 0
  // before it reads its own output.
  MemorySerializer serializer;
  std::vector<Instance*> made_;
  std::vector<Variable*> variables_;
};

TEST_F(SerializerTest, InstanceFormCountsEveryMemberAndSkipsNonSerializedOnes) {
  Class* cls = Example();
  Instance* source = Make(*cls);
  *static_cast<int32_t*>(source->FindVarPtr("a")) = 5;
  *static_cast<int32_t*>(source->FindVarPtr("cache")) = 77;
  context.SetString("abc", nullptr, static_cast<const char**>(source->FindVarPtr("s")), true);
  Variable* variable = Var(cls);
  Hold(*variable, source);

  ASSERT_TRUE(serializer.WriteValue(&variable->value, *variable));
  // The bytes are the member count 3, the value 5 of a, then the string length 3 and the letters
  // of "abc" without a terminator. The member cache is part of the count, but its 77 is not
  // written.
  EXPECT_EQ(serializer.bytes, (Bytes{3, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0x63}));

  Variable* target = Var(cls);
  serializer.position = 0;
  ASSERT_TRUE(serializer.ReadValue(&target->value, *target));
  Instance* read = Keep(*target);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(read->FindVarPtr("a")), 5);
  EXPECT_STREQ(*static_cast<const char**>(read->FindVarPtr("s")), "abc");
  // The new instance keeps its default here; 77 would mean that the skipped member had travelled
  // with the others.
  EXPECT_EQ(*static_cast<int32_t*>(read->FindVarPtr("cache")), 0);

  // Only the declared member count 3 is accepted.
  for (int32_t count : {2, 4}) {
    Bytes wrong = serializer.bytes;
    // Overwrites just the leading count, so the rest of the data stays valid and the count alone
    // can cause the failure.
    std::memcpy(wrong.data(), &count, 4);
    MemorySerializer reader;
    reader.Load(wrong);
    EXPECT_FALSE(reader.ReadInstance(read, *cls)) << count;
  }
}

TEST_F(SerializerTest, NullValuesAreOneMinusOneAndReadBackAsNull) {
  Class* element = Script("Element");
  Member(*element, context.IntType(), 0, 1, "x");
  struct Case {
    const char* name;
    Class* cls;
  };
  const Case cases[] = {
      {"instance", element},
      {"array", Container(1, "array<int>", context.IntType())},
      {"set", Container(kFirstSetInstantiation + 1, "set<int>", context.IntType())},
      {"map", Container(ContainerInstantiation(ContainerKind::kMap, ElementVariant::kInt,
                                               ElementVariant::kInt),
                        "map<int,int>", context.IntType(), context.IntType())},
  };
  for (const Case& each : cases) {
    MemorySerializer writer;
    Variable* empty = Var(each.cls);
    ASSERT_TRUE(writer.WriteValue(&empty->value, *empty)) << each.name;
    EXPECT_EQ(writer.bytes, IntBytes({-1})) << each.name;

    Variable* full = Var(each.cls);
    // Starts from a variable that holds a live instance, so the read has to clear it; an empty
    // variable would pass even if the read did nothing.
    Hold(*full, Make(*each.cls));
    writer.position = 0;
    ASSERT_TRUE(writer.ReadValue(&full->value, *full)) << each.name;
    EXPECT_EQ(Held(*full), nullptr) << each.name;
  }
}

TEST_F(SerializerTest, ReadingRefillsAnArrayButReplacesSetsAndMaps) {
  Class* arrayClass = Container(1, "array<int>", context.IntType());
  Class* setClass = Container(kFirstSetInstantiation + 1, "set<int>", context.IntType());
  Class* mapClass = Container(
      ContainerInstantiation(ContainerKind::kMap, ElementVariant::kString, ElementVariant::kInt),
      "map<string,int>", context.StringType(), context.IntType());

  Variable* array = Var(arrayClass);
  Instance* existing = Make(*arrayClass);
  dynamic_cast<BaseScriptedArray&>(*existing).Clear();
  Hold(*array, existing);
  // 16777217 is 2^24 + 1, which a 32-bit float cannot represent: passed through one, it would come
  // back as 16777216. The value shows that ints keep their exact bits.
  serializer.Load(IntBytes({3, 16777217, -2, 0}));
  ASSERT_TRUE(serializer.ReadValue(&array->value, *array));
  EXPECT_EQ(Held(*array), existing);
  EXPECT_EQ(Ints(existing), (std::vector<int32_t>{16777217, -2, 0}));

  // Written back, the exact values come out again.
  MemorySerializer writer;
  ASSERT_TRUE(writer.WriteValue(&array->value, *array));
  EXPECT_EQ(writer.bytes, IntBytes({3, 16777217, -2, 0}));

  Variable* set = Var(setClass);
  Instance* oldSet = Make(*setClass);
  Hold(*set, oldSet);
  // Three items with a duplicate: 9, 4, 9 must end up as the two elements 4 and 9, in ascending
  // order.
  serializer.Load(IntBytes({3, 9, 4, 9}));
  ASSERT_TRUE(serializer.ReadValue(&set->value, *set));
  Instance* newSet = Keep(*set);
  EXPECT_NE(newSet, oldSet);
  EXPECT_EQ(Ints(newSet), (std::vector<int32_t>{4, 9}));

  Variable* map = Var(mapClass);
  Instance* oldMap = Make(*mapClass);
  Hold(*map, oldMap);
  // Uses the writer's own calls to build the input, since an entry mixes a string key with an int
  // value: count 1, "key", 42.
  MemorySerializer mapBytes;
  mapBytes.WriteInt(1);
  mapBytes.WriteString("key");
  mapBytes.WriteInt(42);
  mapBytes.position = 0;
  ASSERT_TRUE(mapBytes.ReadValue(&map->value, *map));
  Instance* newMap = Keep(*map);
  EXPECT_NE(newMap, oldMap);
  auto& storage = dynamic_cast<HashMap<StringTrait, IntTrait>&>(*newMap);
  EXPECT_EQ(storage.Count(), 1u);
  EXPECT_EQ(storage.Get("key"), 42);
}

// A holder's owning member gives back the value a read replaced or emptied;
// a plain reference to the same value leaves it to that owner.
TEST_F(SerializerTest, ReplacedValuesOfOwningMembersAreGivenBackOnce) {
  Class* element = Script("Element");
  Member(*element, context.IntType(), 0, 1, "x");
  Class* arrayClass = Container(1, "array<int>", context.IntType());
  Class* setClass = Container(kFirstSetInstantiation + 1, "set<int>", context.IntType());
  Class* mapClass = Container(ContainerInstantiation(ContainerKind::kMap, ElementVariant::kInt,
                                                     ElementVariant::kInt),
                              "map<int,int>", context.IntType(), context.IntType());
  struct Case {
    const char* name;
    Class* cls;
    Bytes bytes;
    bool read;
    // Whether the cell still holds the value it held before.
    bool inPlace;
  };
  // The row "set ends early" promises three items and brings one. The read fails, yet the cell no
  // longer holds the old set, so a failed read can still have replaced the value.
  const Case cases[] = {
      {"array emptied", arrayClass, IntBytes({-1}), true, false},
      {"array refilled", arrayClass, IntBytes({2, 5, 6}), true, true},
      {"set emptied", setClass, IntBytes({-1}), true, false},
      {"set read anew", setClass, IntBytes({2, 1, 2}), true, false},
      {"set ends early", setClass, IntBytes({3, 1}), false, false},
      {"map emptied", mapClass, IntBytes({-1}), true, false},
      {"map read anew", mapClass, IntBytes({1, 3, 4}), true, false},
      {"instance emptied", element, IntBytes({-1}), true, false},
      {"instance read in place", element, IntBytes({1, 6}), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a holder class of its own, because the type of its two members changes with
    // the case.
    Class* holderClass = Script((std::string("HolderOf ") + c.name).c_str());
    MemberVariable* owned = Member(*holderClass, c.cls, kVarAutoptr, 1, "owned");
    MemberVariable* plain = Member(*holderClass, c.cls, 0, 1, "plain");
    // Runs the case twice on a fresh holder, reading once through the owning member and once
    // through the plain one. Both refer to the same old value beforehand.
    for (MemberVariable* target : {owned, plain}) {
      const size_t before = context.LiveInstanceCount();
      Instance* holder = context.CreateClassInstance(*holderClass, false);
      // Created without Make, since the holder's owning member is to release it and TearDown must
      // not.
      Instance* old = context.CreateClassInstance(*c.cls, false);
      // Containers are managed: their cells hold trackers.
      for (MemberVariable* member : {owned, plain}) {
        void* cell = holder->FindVarPtr(member->name);
        if (VarType::IsStrongClassRef(*member)) {
          WeakPtrTracker::Get(*static_cast<WeakPtrTracker**>(cell),
                              dynamic_cast<WeakPtrBase*>(old));
        } else {
          *static_cast<Instance**>(cell) = old;
        }
      }
      void* cell = holder->FindVarPtr(target->name);

      serializer.Load(c.bytes);
      EXPECT_EQ(serializer.ReadValue(cell, *target), c.read) << target->name;
      // Held needs the flags and type of the member together with the content of this holder's
      // cell, so a copy of the declaration is given the cell's pointer.
      Variable view = *target;
      view.value.p = *static_cast<void**>(cell);
      Instance* now = Held(view);
      EXPECT_EQ(now == old, c.inPlace) << target->name;
      // Reading through the plain member leaves the old value alive, because the owning member
      // still holds it. Reading through the owning member releases it unless it was reused in
      // place.
      EXPECT_EQ(context.IsLiveInstance(old), target == plain || c.inPlace) << target->name;
      // The holder gives back what its owning member holds; what a plain
      // reference was given is the reader's.
      holder->Release();
      // Nothing owns a value newly made for the plain reference, so it is released here. One made
      // for the owning member has already gone with the holder.
      if (target == plain && now != old && now != nullptr) now->Release();
      EXPECT_EQ(context.LiveInstanceCount(), before) << target->name;
    }
  }
}

TEST_F(SerializerTest, StaticArraysWriteTheirUnitCount) {
  // Two vectors are six floats, and the stored count is in floats: 6, not 2. With the four bytes
  // of the count this gives 4 + 24 bytes.
  Variable* vectors = Var(context.VectorType(), 2);
  float* xyz = static_cast<float*>(vectors->value.p);
  for (int n = 0; n < 6; ++n) xyz[n] = static_cast<float>(n + 1);
  ASSERT_TRUE(serializer.WriteValue(&vectors->value, *vectors));
  ASSERT_EQ(serializer.bytes.size(), 4u + 24u);
  int32_t count = 0;
  std::memcpy(&count, serializer.bytes.data(), 4);
  EXPECT_EQ(count, 6);

  Variable* copy = Var(context.VectorType(), 2);
  serializer.position = 0;
  ASSERT_TRUE(serializer.ReadValue(&copy->value, *copy));
  EXPECT_EQ(std::memcmp(copy->value.p, xyz, 24), 0);

  // A wrong count fails; -1 leaves the values as they were.
  Variable* ints = Var(context.IntType(), 3);
  // A marker value: it must survive both the read with the wrong count and the read of -1.
  static_cast<int32_t*>(ints->value.p)[0] = 8;
  MemorySerializer wrong;
  // Two ints are offered to an array of three. Unlike a scripted array, a static array has a fixed
  // size and cannot follow the stored count.
  wrong.Load(IntBytes({2, 1, 2}));
  EXPECT_FALSE(wrong.ReadValue(&ints->value, *ints));
  wrong.Load(IntBytes({-1}));
  EXPECT_TRUE(wrong.ReadValue(&ints->value, *ints));
  EXPECT_EQ(static_cast<int32_t*>(ints->value.p)[0], 8);
}

TEST_F(SerializerTest, ContainersWithoutAnItemFormAreWrittenAsNull) {
  Class* typenames = Container(5, "array<typename>", context.TypenameType());
  Class* typenameMap = Container(
      ContainerInstantiation(ContainerKind::kMap, ElementVariant::kInt, ElementVariant::kTypename),
      "map<int,typename>", context.IntType(), context.TypenameType());
  for (Class* cls : {typenames, typenameMap}) {
    MemorySerializer writer;
    Variable* variable = Var(cls);
    // The variable holds a real container, so the -1 comes from the element type and not from a
    // null reference.
    Hold(*variable, Make(*cls));
    writer.WriteValue(&variable->value, *variable);
    EXPECT_EQ(writer.bytes, IntBytes({-1})) << cls->Name();
  }
}

TEST_F(SerializerTest, ElementKindsWithoutAReaderFailTheRead) {
  Class* typenameSet =
      Container(kFirstSetInstantiation + 5, "set<typename>", context.TypenameType());
  Class* typenameMap = Container(
      ContainerInstantiation(ContainerKind::kMap, ElementVariant::kInt, ElementVariant::kTypename),
      "map<int,typename>", context.IntType(), context.TypenameType());
  Class* typenames = Container(5, "array<typename>", context.TypenameType());
  for (Class* cls : {typenameSet, typenameMap, typenames}) {
    MemorySerializer reader;
    // Count 1 followed by two ints is enough data even for a map's key and value, so the read does
    // not fail merely for want of bytes.
    reader.Load(IntBytes({1, 0, 0}));
    Variable* variable = Var(cls);
    EXPECT_FALSE(reader.ReadValue(&variable->value, *variable)) << cls->Name();
    // A failed read may leave a container in the variable; if it did, it is listed for release.
    Keep(*variable);
  }
}

TEST_F(SerializerTest, LongStringsRoundTripWhole) {
  for (size_t length : {size_t{1023}, size_t{5000}}) {
    std::string text(length, 'q');
    // Marks the end of the text, so that losing or repeating the last character shows up in the
    // comparison.
    text.back() = 'z';
    Variable* source = Var(context.StringType());
    context.SetString(text.c_str(), source, &source->value.text, true);
    MemorySerializer writer;
    ASSERT_TRUE(writer.WriteValue(&source->value, *source));
    Variable* target = Var(context.StringType());
    writer.position = 0;
    ASSERT_TRUE(writer.ReadValue(&target->value, *target)) << length;
    EXPECT_EQ(std::string(target->value.text), text);
    // A stored length beyond the bytes held fails without reading past them.
    writer.bytes.pop_back();
    // The stored length still says 1023 (or 5000), but one character fewer is left after it.
    writer.position = 0;
    EXPECT_FALSE(writer.ReadValue(&target->value, *target)) << length;
  }
}

TEST_F(SerializerTest, ForgedCountsStopAtTheFirstMissingItem) {
  Class* strings = Container(2, "array<string>", context.StringType());
  Variable* variable = Var(strings);
  // Claims 2147483647 strings but supplies one: length 1 and the letter x. The read has to stop
  // when the second item is missing.
  serializer.Load(IntBytes({0x7fffffff, 1}));
  serializer.bytes.push_back('x');
  EXPECT_FALSE(serializer.ReadValue(&variable->value, *variable));
  Instance* array = Keep(*variable);
  ASSERT_NE(array, nullptr);
  // The array stays in the variable with the item read before the failure.
  EXPECT_EQ(dynamic_cast<BaseScriptedArray&>(*array).Count(), 1);

  // Negative counts other than the null mark are refused.
  Class* ints = Container(1, "array<int>", context.IntType());
  Variable* other = Var(ints);
  serializer.Load(IntBytes({-5}));
  EXPECT_FALSE(serializer.ReadValue(&other->value, *other));
  // A refused count is noticed before an array is created, so there is nothing to release.
  EXPECT_EQ(Held(*other), nullptr);
}

TEST_F(SerializerTest, InstanceNestingIsBounded) {
  Class* node = Script("Node");
  Member(*node, context.IntType(), 0, 1, "value");
  Member(*node, node, 0, 1, "next");

  // A chain of 80 nodes, each with one int and a next: too deep to read.
  Bytes chain;
  for (int n = 0; n < 80; ++n) {
    // Each pair is the member count 2 and the node's value. The next pair then serves as the
    // content of the member next, so the nodes nest instead of following one another.
    const Bytes item = IntBytes({2, n});
    chain.insert(chain.end(), item.begin(), item.end());
  }
  // Closes the chain with a null next in the last node. The data is complete, and the depth alone
  // makes the read fail.
  const Bytes end = IntBytes({-1});
  chain.insert(chain.end(), end.begin(), end.end());
  Variable* head = Var(node);
  serializer.Load(chain);
  EXPECT_FALSE(serializer.ReadValue(&head->value, *head));

  // Releases the nodes that were read.
  for (Instance* each = Held(*head); each != nullptr;) {
    // The member next is a plain reference, so releasing the head would not release the rest. Each
    // node is listed separately, and the list doubles as a count.
    Instance* next = *static_cast<Instance**>(each->FindVarPtr("next"));
    made_.push_back(each);
    each = next;
  }
  // Nodes exist exactly down to the depth limit, and they remain linked after the failed read.
  ASSERT_EQ(made_.size(), size_t{ScriptSerializer::kMaxDepth});

  // A cycle fails the write instead of recursing without end.
  Instance* a = made_[0];
  Instance* b = made_[1];
  *static_cast<Instance**>(a->FindVarPtr("next")) = b;
  *static_cast<Instance**>(b->FindVarPtr("next")) = a;
  MemorySerializer writer;
  Variable* cycle = Var(node);
  cycle->value.p = a;
  EXPECT_FALSE(writer.WriteValue(&cycle->value, *cycle));
}

TEST_F(SerializerTest, ManagedElementsAreWrittenAsTheirTargetsAndReadBackAsReferences) {
  // Built by hand, because CreateDerivedClass offers no way to choose ManagedClass as the
  // descriptor. The managed flag is set before the class is registered and before it serves as an
  // element type.
  Class* thing = new ManagedClass(context.CanonicalName("Thing"), &context, context.NextTypeIndex(),
                                  context.RootClass(), sizeof(ManagedInstance));
  thing->AddFlags(kTypeManaged);
  ASSERT_TRUE(context.RegisterClass(thing, 0));
  Member(*thing, context.FloatType(), 0, 1, "weight");
  Class* things = Container(4, "array<Thing>", thing);
  Variable* variable = Var(things);
  Instance* array = Make(*things);
  Hold(*variable, array);
  Instance* element = Make(*thing);
  *static_cast<float*>(element->FindVarPtr("weight")) = 1.5f;
  {
    // Insert takes the address of a cell that holds an instance pointer, not the instance itself.
    // The second cell covers a null element.
    void* cells[2] = {element, nullptr};
    auto& scripted = dynamic_cast<BaseScriptedArray&>(*array);
    scripted.Insert(&cells[0]);
    scripted.Insert(&cells[1]);
  }
  ASSERT_TRUE(serializer.WriteValue(&variable->value, *variable));
  MemorySerializer expected;
  // Two elements: the first is an instance with one member, 1.5, and the second is null. No trace
  // of the tracker appears in the bytes.
  expected.WriteInt(2);
  expected.WriteInt(1);
  expected.WriteFloat(1.5f);
  expected.WriteInt(-1);
  EXPECT_EQ(serializer.bytes, expected.bytes);

  serializer.position = 0;
  ASSERT_TRUE(serializer.ReadValue(&variable->value, *variable));
  // The array was refilled in place, so the pointer obtained from Make is still the one to look
  // at.
  auto& storage = dynamic_cast<BaseArray<ManagedInstanceTrait>&>(*array);
  ASSERT_EQ(storage.Count(), 2);
  Instance* read = storage.Items()[0].Get();
  ASSERT_NE(read, nullptr);
  // The array refers to the new element without owning it, so the test lists it for release.
  made_.push_back(read);
  EXPECT_NE(read, element);
  EXPECT_EQ(*static_cast<float*>(read->FindVarPtr("weight")), 1.5f);
  EXPECT_EQ(storage.Items()[1].Get(), nullptr);
}

// Nodes with a plain reference to another node, an owning reference to a
// leaf and an array of nodes, read as container entries.
class EntryReadTest : public SerializerTest {
 protected:
  void SetUp() override {
    leaf = Script("Leaf");
    Member(*leaf, context.IntType(), 0, 1, "i");
    node = Script("Node");
    Member(*node, context.IntType(), 0, 1, "value");
    Member(*node, node, 0, 1, "next");
    Member(*node, leaf, kVarAutoptr, 1, "owned");
    // The order is forced: the array type needs the node class, and the member children needs the
    // array type. The order of the Member calls is also the order in which the members appear in
    // the test data.
    nodes = Container(ContainerInstantiation(ContainerKind::kArray, ElementVariant::kClass),
                      "array<Node>", node);
    Member(*node, nodes, 0, 1, "children");
    byKey = Container(
        ContainerInstantiation(ContainerKind::kMap, ElementVariant::kInt, ElementVariant::kClass),
        "map<int,Node>", context.IntType(), node);
  }

  // Releases instance and everything its plain references and containers
  // reach, holders first; an owning member's target goes with its holder.
  void ReleaseTree(Instance* instance) {
    std::vector<Instance*> reached;
    // Collects the whole tree before releasing anything, since walking on through an instance
    // already released would read freed memory. The tree must have no cycle and no shared node:
    // the first would never end, the second would list a node twice.
    Gather(instance, false, reached);
    for (Instance* each : reached) each->Release();
  }

  Class* leaf = nullptr;
  Class* node = nullptr;
  Class* nodes = nullptr;
  Class* byKey = nullptr;

 private:
  void Gather(Instance* instance, bool owned, std::vector<Instance*>& reached) {
    if (instance == nullptr) return;
    // An owned instance is not listed, because its holder releases it, but the walk continues
    // below it: its own plain references still need releasing.
    if (!owned) reached.push_back(instance);
    if (auto* items = dynamic_cast<BaseArray<InstanceTrait>*>(instance)) {
      for (int32_t n = 0; n < items->Count(); ++n) Gather(items->Items()[n], false, reached);
    }
    if (auto* map = dynamic_cast<HashMap<IntTrait, InstanceTrait>*>(instance)) {
      // Goes through the slots of the table and not through a list of entries, so a slot's value
      // is used only if its state is 1.
      for (uint32_t n = 0; n < map->Capacity(); ++n) {
        if (map->StateAt(n) == 1) Gather(map->Entries()[n].value, false, reached);
      }
    }
    for (MemberVariable* member : instance->GetClass()->ChainInstanceMembers()) {
      if (member->Kind() != kKindClass) continue;
      // Offsets are kept in units of four bytes, so an offset of 3 means byte 12.
      auto* cell = static_cast<Variable*>(
          ScriptContext::GetVarPtrAtOffset(*instance, member->offset * 4u));
      Variable view = *member;
      view.value.p = *reinterpret_cast<void**>(cell);
      Gather(Held(view), (member->flags & kVarAutoptr) != 0, reached);
    }
  }
};

struct EntryCase {
  const char* name;
  bool map;  // map<int,Node>, else array<Node>
  std::initializer_list<int32_t> ints;
  bool read;
  // Instances the read leaves behind, the container included: those an entry
  // it gave up on had read are gone again.
  size_t live;
};

// Node form: 4, value, next, owned, children; leaf form: 1, i; -1 is null.
TEST_F(EntryReadTest, EntriesThatFailOrAreRefusedGiveBackEverythingReadForThem) {
  // In the first row node 7 has node 8 as next, owns a leaf with 5, and has one child, node 9.
  // With the array read and the children array this makes 6 live instances. In the duplicate row
  // key 3 comes twice; the second node, its next node 20 and its leaf are given back, which leaves
  // the map and the first node.
  const EntryCase cases[] = {
      {"whole tree kept", false, {1, 4, 7, 4, 8, -1, -1, -1, 1, 5, 1, 4, 9, -1, -1, -1}, true, 6},
      {"ends after a nested node", false, {1, 4, 7, 4, 8, -1, -1, -1}, false, 1},
      {"ends after an owned leaf", false, {1, 4, 7, 4, 8, -1, -1, -1, 1, 5}, false, 1},
      {"nested entry fails", false, {1, 4, 7, -1, -1, 1, 4, 9, 4, 10, -1, -1, -1}, false, 1},
      {"second entry fails", false, {2, 4, 1, -1, -1, -1, 4, 2, 4, 3, -1, -1, -1}, false, 2},
      {"duplicate key refused",
       true,
       {2, 3, 4, 1, -1, -1, -1, 3, 4, 2, 4, 20, -1, -1, -1, 1, 6, -1},
       true,
       2},
      {"value ends after its key", true, {1, 3, 4, 1, 4, 2, -1, -1, -1}, false, 1},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = context.LiveInstanceCount();
    Variable* variable = Var(c.map ? byKey : nodes);
    serializer.Load(IntBytes(c.ints));
    EXPECT_EQ(serializer.ReadValue(&variable->value, *variable), c.read);
    EXPECT_EQ(context.LiveInstanceCount() - before, c.live);
    Instance* container = Held(*variable);
    ASSERT_NE(container, nullptr);
    // Detaches the variable before the tree goes, so that TearDown does not meet a value already
    // released. The container pointer was fetched beforehand for this reason.
    VarType::ReleaseValue(*variable, nullptr);
    VarType::ClearValue(*variable, nullptr);
    ReleaseTree(container);
    EXPECT_EQ(context.LiveInstanceCount(), before);
  }
}

// What the refused entry read is given back, and the kept entry is the first.
TEST_F(EntryReadTest, DuplicateKeyKeepsTheFirstValue) {
  Variable* variable = Var(byKey);
  // Two entries with the same key 3, holding nodes with the values 1 and 2. The read succeeds
  // although the second entry is dropped.
  serializer.Load(IntBytes({2, 3, 4, 1, -1, -1, -1, 3, 4, 2, -1, -1, -1}));
  ASSERT_TRUE(serializer.ReadValue(&variable->value, *variable));
  Instance* map = Held(*variable);
  ASSERT_NE(map, nullptr);
  auto& storage = dynamic_cast<HashMap<IntTrait, InstanceTrait>&>(*map);
  ASSERT_EQ(storage.Count(), 1u);
  Instance* first = storage.Get(3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(first->FindVarPtr("value")), 1);
  VarType::ReleaseValue(*variable, nullptr);
  VarType::ClearValue(*variable, nullptr);
  ReleaseTree(map);
}

// A node's destructor as a script's "delete next" runs it.
void DeleteNextOfNode(ScriptContext&, FunctionRecord&, Instance* instance, void*) {
  auto** next = static_cast<Instance**>(instance->FindVarPtr("next"));
  // The member is emptied before its target is released, so the pointer cannot be followed again.
  // Releasing the target runs this same function for that node, and the deletion goes down the
  // chain.
  Instance* target = *next;
  *next = nullptr;
  if (target != nullptr) target->Release();
}

// An entry given back releases its node first; the nodes that node's
// destructor deleted are not released again.
TEST_F(EntryReadTest, NodesADestructorDeletedAreNotReleasedTwice) {
  auto* destructor = new FunctionRecord();
  destructor->name = "~Node";
  destructor->code = destructor;
  node->SetDestructor(node->AddFunction(destructor));
  // Script functions the context runs now end up in DeleteNextOfNode, which ignores the record it
  // is given; the node destructor is the one function this test sets up.
  context.SetFunctionRunner(&DeleteNextOfNode, nullptr);
  const size_t before = context.LiveInstanceCount();
  const uint32_t counted = context.InstanceCount();
  Variable* variable = Var(nodes);
  // Node 7 has next 8, which has next 9. The six -1 values fill the last three members of 9, the
  // last two of 8 and the owned member of 7; the children of 7 are missing, so the entry fails.
  // Releasing 7 then deletes 8 and, through it, 9.
  serializer.Load(IntBytes({1, 4, 7, 4, 8, 4, 9, -1, -1, -1, -1, -1, -1}));
  EXPECT_FALSE(serializer.ReadValue(&variable->value, *variable));
  // Both counters may rise by one only, for the array. More would mean a leaked node, fewer a node
  // counted out twice.
  EXPECT_EQ(context.LiveInstanceCount() - before, 1u);
  EXPECT_EQ(context.InstanceCount() - counted, 1u);
  Instance* array = Held(*variable);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(dynamic_cast<BaseScriptedArray&>(*array).Count(), 0);
  VarType::ReleaseValue(*variable, nullptr);
  VarType::ClearValue(*variable, nullptr);
  // The variable no longer refers to the array and it was never listed in made_, so it is released
  // by hand.
  array->Release();
  EXPECT_EQ(context.InstanceCount(), counted);
}

TEST_F(SerializerTest, RefusedTypesFailReadsWithTheCheckErrorAndWriteNothing) {
  Variable* variable = Var(context.IntType());
  // Makes the serializer's type check fail for int. The write must then stop before its first
  // byte, while the read also leaves its message on the context.
  serializer.refused = context.IntType();
  EXPECT_FALSE(serializer.WriteValue(&variable->value, *variable));
  EXPECT_TRUE(serializer.bytes.empty());
  serializer.Load(IntBytes({4}));
  EXPECT_FALSE(serializer.ReadValue(&variable->value, *variable));
  EXPECT_STREQ(context.LastError(), "ScriptSerializer CRC error!");
  // Clears the error this test provoked on purpose before the context is torn down.
  context.ClearErrorFlag();
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// A container inside a container keeps its elements: written in its own
// form, not as a class instance with no members.
TEST_F(SerializerTest, AnArrayOfArraysRoundTripsItsInnerElements) {
  Class* inner = Container(1, "array<int>", context.IntType());
  // The element variant of the inner array selects the instantiation of the outer one. It is an
  // optional, so it is tested before being dereferenced.
  const auto variant = ElementVariantOf(inner);
  ASSERT_TRUE(variant.has_value());
  Class* outer = Container(ContainerInstantiation(ContainerKind::kArray, *variant), "array<array<int>>", inner);
  Instance* innerValue = Make(*inner);
  for (const int32_t value : {1, 2}) dynamic_cast<BaseScriptedArray&>(*innerValue).Insert(&value);
  Variable* source = Var(outer);
  Instance* outerValue = Make(*outer);
  Hold(*source, outerValue);
  // Insert wants the address of a cell with the element pointer, so the inner array's pointer is
  // first copied into one.
  void* cell = innerValue;
  dynamic_cast<BaseScriptedArray&>(*outerValue).Insert(&cell);

  MemorySerializer writer;
  ASSERT_TRUE(writer.WriteValue(&source->value, *source));
  // One outer element, then the inner array in its own form: count 2 and the items 1 and 2.
  // Written as a class instance, the inner array would show a member count instead and lose its
  // items.
  EXPECT_EQ(writer.bytes, IntBytes({1, 2, 1, 2}));

  Variable* target = Var(outer);
  writer.position = 0;
  ASSERT_TRUE(writer.ReadValue(&target->value, *target));
  Instance* read = Keep(*target);
  ASSERT_NE(read, nullptr);
  auto& elements = dynamic_cast<BaseArray<ManagedInstanceTrait>&>(*read);
  ASSERT_EQ(elements.Count(), 1);
  Instance* readInner = elements.Items()[0].Get();
  ASSERT_NE(readInner, nullptr);
  // The read created two arrays. Keep listed the outer one, and the inner one is listed here
  // because the outer array only refers to it.
  made_.push_back(readInner);
  EXPECT_EQ(Ints(readInner), (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace zrn
