/*
 * Exercises the array, set and map container classes through their common base interfaces, over
 * the element variants they can store. Elements and keys go in as addresses of cells and come out
 * in Variable records. The fixture declares a managed and a plain class, then builds a table of
 * variants, each with four ascending values and a decoder that turns a record back into an index.
 * Tests loop over that table and compare plain index lists, so one body serves strings, vectors
 * and weak references alike. Containers and result records stay owned by the fixture, which frees
 * strings in TearDown and releases containers and counted references in its destructor.
 */
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "src/script/containers/container_errors.h"
#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/src/script/containers/container_fixture.h"

namespace zrn {
namespace {

// A script value cell and the storage a vector cell points at.
struct TestCell {
  // The bytes a container reads as its element: a number, or a pointer to a text, an instance or
  // the floats below.
  uint64_t word = 0;
  float xyz[3] = {};
  const void* Address() const { return &word; }
};

// Four values of one variant in ascending order (sets sort them so), the
// cells that carry them and a reader that tells which one a result holds.
struct Variant {
  // Label for the failure traces, so a failing loop shows which variant it was at.
  const char* name;
  ElementVariant variant;
  std::vector<TestCell> values;  // a, b, c, d
  // Index in values of what result holds; -1 for the variant's default.
  std::function<int(const Variable&)> decode;
};

// Results and containers handed out by the helpers stay valid until the end of the test; callers
// do not release them.
class ContainerClasses : public ContainerFixture {
 protected:
  void SetUp() override {
    managedClass_ = context.DeclareClass("Thing", context.RootClass(), kTypeManaged, 32);
    plainClass_ = context.DeclareClass("Plain", context.RootClass(), 0, 16);
    // The instances need managedClass_, and BuildVariants stores their addresses in its cells, so
    // this order is fixed.
    for (auto& each : managed_) each = std::make_unique<ManagedInstance>(managedClass_);
    BuildVariants();
  }

  void TearDown() override {
    // Records nothing was written to still hold the context's empty text and are passed here as
    // well.
    for (Variable& result : strings_) context.FreeString(result.value.text);
  }

  // A registered descriptor of instantiation index under name (the table's
  // name by default), based on the generic template of its kind.
  Class* Declare(int32_t index, const char* name = nullptr) {
    // Indexes run arrays first, then sets, then maps. For example 4 is array<Managed>, 9 is
    // set<string> and 21 is map<string,int>, which select the three templates in turn.
    TemplatedClass* generic = index < kFirstSetInstantiation   ? context.ArrayTemplate()
                              : index < kFirstMapInstantiation ? context.SetTemplate()
                                                               : context.MapTemplate();
    const char* text = context.CanonicalName(name != nullptr ? name : ContainerClassName(index));
    Class* cls = NewContainerClass(index, text, &context, generic);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void.
    EXPECT_TRUE(context.RegisterClass(cls, 0));
    return cls;
  }

  // A container made through its class, as the script's new does.
  template <typename Base>
  Base& Make(int32_t index) {
    Instance* instance = context.CreateClassInstance(*Declared(index), false);
    // Recorded before the cast: a cast to the wrong base throws, and the instance is then still
    // released by DestroyMade.
    made_.push_back(instance);
    return dynamic_cast<Base&>(*instance);
  }
  // Sets are made through this one too, as arrays and sets share BaseScriptedArray.
  BaseScriptedArray& MakeArray(int32_t index) { return Make<BaseScriptedArray>(index); }
  BaseScriptedMap& MakeMap(int32_t index) { return Make<BaseScriptedMap>(index); }

  void DestroyMade() {
    for (Instance* each : made_) each->Release();
    // Emptying the list keeps a second call from releasing the same instances again.
    made_.clear();
  }

  // A result record of the variant's script type: strings start as the
  // empty text, vectors point at three floats, Managed results are counted
  // references.
  Variable& Result(ElementVariant variant) {
    // The records live in deques because tests hold several references at once, and adding at the
    // end of a deque leaves references to its elements valid.
    Variable* result = nullptr;
    switch (variant) {
      case ElementVariant::kString:
        result = &strings_.emplace_back();
        result->type = context.StringType()->TypeWord();
        result->value.text = context.EmptyString();
        break;
      case ElementVariant::kVector:
        result = &plainResults_.emplace_back();
        result->type = context.VectorType()->TypeWord();
        // make_unique zeroes the floats, so an unwritten vector decodes as the default. The array
        // has its own allocation and stays in place when vectorStorage_ grows.
        result->value.p = vectorStorage_.emplace_back(std::make_unique<float[]>(3)).get();
        break;
      case ElementVariant::kManaged:
        // Kept apart from the plain records, as the destructor must release the tracker each of
        // these may hold.
        result = &strongResults_.emplace_back();
        result->type = managedClass_->TypeWord();
        break;
      // Int, float, Class and typename results share a record typed int. It owns nothing, and the
      // decoder picks the field of value to read.
      default:
        result = &plainResults_.emplace_back();
        result->type = context.IntType()->TypeWord();
        break;
    }
    result->module = &context;
    return *result;
  }

  // A counted record holds a tracker, not the instance. Both an empty record and a tracker whose
  // instance is gone give null, so callers cannot tell these two apart here.
  Instance* ManagedTarget(const Variable& strong) const {
    auto* tracker = static_cast<WeakPtrTracker*>(strong.value.p);
    WeakPtrBase* target = tracker != nullptr ? tracker->Target() : nullptr;
    return target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
  }

  // The elements of an array or set as indexes into the variant's values.
  std::vector<int> Contents(BaseScriptedArray& array, const Variant& v) {
    std::vector<int> found;
    for (int32_t i = 0; i < array.Count(); ++i) {
      // A fresh record for each element: a Get that writes nothing then decodes as the default and
      // not as the element before it.
      Variable& result = Result(v.variant);
      array.Get(result, i);
      found.push_back(v.decode(result));
    }
    return found;
  }

  static int32_t ArrayIndex(const Variant& v) {
    return ContainerInstantiation(ContainerKind::kArray, v.variant);
  }
  // Negative when the variant has no set, which is the case for vector. Callers must check before
  // making one.
  static int32_t SetIndex(const Variant& v) {
    return ContainerInstantiation(ContainerKind::kSet, v.variant);
  }

  // Filled in a fixed order that tests rely on: variants_[2] is the string variant.
  std::vector<Variant> variants_;
  Class* managedClass_ = nullptr;
  Class* plainClass_ = nullptr;
  // Destroyed after the destructor body has released the containers that may refer to them.
  std::unique_ptr<ManagedInstance> managed_[4];

 private:
  Class* Declared(int32_t index) {
    // Looks first, so a class a test has already declared under the table's name is used again
    // instead of being registered twice.
    Class* found = context.FindClass(ContainerClassName(index), false);
    return found != nullptr ? found : Declare(index);
  }

  void BuildVariants() {
    // Builds four cells and lets make fill cell k with the value of rank k. Ranks must ascend in
    // the container's own order, or the expected set contents no longer hold.
    const auto cells = [](auto make) {
      std::vector<TestCell> cells(4);
      for (int k = 0; k < 4; ++k) make(k, cells[static_cast<size_t>(k)]);
      return cells;
    };
    const auto word = [](const Variable& r) { return r.value.raw; };
    // The values are 10 to 13, which leaves 0 free to mean the default: 12 decodes to 2, while 0
    // gives -1.
    variants_.push_back({"int", ElementVariant::kInt,
                         cells([](int k, TestCell& c) { c.word = static_cast<uint64_t>(10 + k); }),
                         [](const Variable& r) { return r.value.i == 0 ? -1 : r.value.i - 10; }});
    variants_.push_back(
        {"float", ElementVariant::kFloat, cells([](int k, TestCell& c) {
           // The half keeps the first value apart from the default 0.0. Decoding truncates, so 2.5
           // gives 2.
           const float f = 0.5f + static_cast<float>(k);
           std::memcpy(&c.word, &f, sizeof f);
         }),
         [](const Variable& r) { return r.value.f == 0.0f ? -1 : static_cast<int>(r.value.f); }});
    // In alphabetical order, and static because the cells keep pointers into this table after the
    // function returns.
    static const char* const kTexts[] = {"apple", "banana", "cherry", "damson"};
    variants_.push_back({"string", ElementVariant::kString, cells([](int k, TestCell& c) {
                           // Copies the pointer and not the characters, since a string element is
                           // passed as the address of a char pointer.
                           std::memcpy(&c.word, &kTexts[k], sizeof(char*));
                         }),
                         [](const Variable& r) {
                           // Compares the characters, so the result may be the container's own
                           // copy of the text.
                           for (int k = 0; k < 4; ++k) {
                             if (std::strcmp(r.value.text, kTexts[k]) == 0) return k;
                           }
                           return *r.value.text == '\0' ? -1 : -2;
                         }});
    // Class and typename elements are bare pointers, never followed:
    // ascending addresses suffice.
    const auto address = [](int k) { return static_cast<void*>(addressStorage_ + 8 * k); };
    const auto position = [word](const Variable& r) {
      // Null is the default and has to be caught before the subtraction, which needs a pointer
      // into addressStorage_. An offset of 16 bytes then decodes to 2.
      if (word(r) == 0) return -1;
      return static_cast<int>((static_cast<char*>(r.value.p) - addressStorage_) / 8);
    };
    variants_.push_back({"Class", ElementVariant::kClass, cells([address](int k, TestCell& c) {
                           auto* p = static_cast<Instance*>(address(k));
                           std::memcpy(&c.word, &p, sizeof p);
                         }),
                         position});
    std::vector<Instance*> ordered;
    for (auto& each : managed_) ordered.push_back(each.get());
    // Allocation order says nothing about address order, so the instances are sorted to get
    // ascending values. Value k is therefore not necessarily managed_[k].
    std::sort(ordered.begin(), ordered.end());
    // The filling lambda runs within this call and may refer to the local list. The decoder is
    // kept in variants_ and has to carry its own copy.
    variants_.push_back({"Managed", ElementVariant::kManaged, cells([&ordered](int k, TestCell& c) {
                           std::memcpy(&c.word, &ordered[static_cast<size_t>(k)], sizeof(void*));
                         }),
                         [this, ordered](const Variable& r) {
                           Instance* target = ManagedTarget(r);
                           for (int k = 0; k < 4; ++k) {
                             if (target == ordered[static_cast<size_t>(k)]) return k;
                           }
                           // A null or dead element counts as the default, and a live instance
                           // outside the four gives -2.
                           return target == nullptr ? -1 : -2;
                         }});
    variants_.push_back({"typename", ElementVariant::kTypename,
                         cells([address](int k, TestCell& c) {
                           auto* p = static_cast<VarType*>(address(k));
                           std::memcpy(&c.word, &p, sizeof p);
                         }),
                         position});
    variants_.push_back({"vector", ElementVariant::kVector, cells([](int k, TestCell& c) {
                           // Value k is (k + 1, 0, -1). The z of -1 marks a real value and x is at
                           // least 1, so none equals the zero default: (3, 0, -1) decodes to 2.
                           c.xyz[0] = static_cast<float>(k + 1);
                           c.xyz[2] = -1.0f;
                           const float* address = c.xyz;
                           std::memcpy(&c.word, &address, sizeof address);
                         }),
                         [](const Variable& r) {
                           const auto* xyz = static_cast<const float*>(r.value.p);
                           if (xyz[0] == 0.0f && xyz[1] == 0.0f && xyz[2] == 0.0f) return -1;
                           return xyz[2] == -1.0f ? static_cast<int>(xyz[0]) - 1 : -2;
                         }});
    // Vector cells point into their own storage: fix the addresses now that
    // the cells have stopped moving.
    for (TestCell& c : variants_.back().values) {
      // back() is the vector variant only because it is added last; a variant added after it would
      // receive these addresses instead.
      const float* address = c.xyz;
      std::memcpy(&c.word, &address, sizeof address);
    }
  }

  // Four slots of 8 bytes, used for their addresses alone.
  alignas(16) static inline char addressStorage_[32] = {};
  // Three lists by the clean-up they need: texts are freed in TearDown, plain records need
  // nothing, and counted references are released in the destructor.
  std::deque<Variable> strings_;
  std::deque<Variable> plainResults_;
  std::deque<Variable> strongResults_;
  std::vector<std::unique_ptr<float[]>> vectorStorage_;
  std::vector<Instance*> made_;

 public:
  ~ContainerClasses() override {
    // Runs while managed_ and the base fixture still exist, which the containers need to let go of
    // their elements and class.
    DestroyMade();
    for (Variable& strong : strongResults_) {
      // A null pointer means the record took no reference, or gave it up when a null element was
      // read into it.
      if (strong.value.p != nullptr) static_cast<WeakPtrTracker*>(strong.value.p)->Release();
    }
  }
};

// --- Instantiations ---------------------------------------------------------

TEST_F(ContainerClasses, ScriptTypesMapOntoTheirVariants) {
  struct Case {
    const char* what;
    const VarType* type;
    std::optional<ElementVariant> variant;
  };
  // Bool shares the int variant, and a class type goes by its managed flag. Types that cannot be
  // stored, and a null type, give no variant.
  const Case cases[] = {
      {"int", context.IntType(), ElementVariant::kInt},
      {"bool", context.BoolType(), ElementVariant::kInt},
      {"float", context.FloatType(), ElementVariant::kFloat},
      {"string", context.StringType(), ElementVariant::kString},
      {"vector", context.VectorType(), ElementVariant::kVector},
      {"typename", context.TypenameType(), ElementVariant::kTypename},
      {"plain class", plainClass_, ElementVariant::kClass},
      {"managed class", managedClass_, ElementVariant::kManaged},
      {"void", context.VoidType(), std::nullopt},
      {"func", context.FuncType(), std::nullopt},
      {"nothing", nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ElementVariantOf(c.type), c.variant) << c.what;
}

TEST_F(ContainerClasses, ChoosesTheInstantiationByElementTypes) {
  struct Case {
    const char* written;
    ContainerKind kind;
    const VarType* element;
    const VarType* value;
    const char* instantiation;  // null: none
  };
  // Script classes collapse onto two stored forms, so map<Thing,Plain> uses map<Managed,Class>.
  // Float and vector have no ordering or key form here, which is why those maps and set<vector>
  // expect none.
  const Case cases[] = {
      {"array<bool>", ContainerKind::kArray, context.BoolType(), nullptr, "array<int>"},
      {"array<int>", ContainerKind::kArray, context.IntType(), nullptr, "array<int>"},
      {"array<Thing>", ContainerKind::kArray, managedClass_, nullptr, "array<Managed>"},
      {"array<Plain>", ContainerKind::kArray, plainClass_, nullptr, "array<Class>"},
      {"array<vector>", ContainerKind::kArray, context.VectorType(), nullptr, "array<vector>"},
      {"set<vector>", ContainerKind::kSet, context.VectorType(), nullptr, nullptr},
      {"set<typename>", ContainerKind::kSet, context.TypenameType(), nullptr, "set<typename>"},
      {"map<float,int>", ContainerKind::kMap, context.FloatType(), context.IntType(), nullptr},
      {"map<vector,int>", ContainerKind::kMap, context.VectorType(), context.IntType(), nullptr},
      {"map<int,void>", ContainerKind::kMap, context.IntType(), context.VoidType(), nullptr},
      {"map<string,bool>", ContainerKind::kMap, context.StringType(), context.BoolType(),
       "map<string,int>"},
      {"map<Thing,Plain>", ContainerKind::kMap, managedClass_, plainClass_, "map<Managed,Class>"},
      {"map<typename,vector>", ContainerKind::kMap, context.TypenameType(), context.VectorType(),
       "map<typename,vector>"},
  };
  for (const Case& c : cases) {
    const int32_t index = ContainerInstantiation(c.kind, c.element, c.value);
    const char* name = ContainerClassName(index);
    // EXPECT_STREQ takes two null pointers as equal, so the rows without an instantiation also
    // check that their index has no name.
    EXPECT_STREQ(name, c.instantiation) << c.written;
  }
}

TEST_F(ContainerClasses, EveryInstanceClassCarriesItsPositionInTheNameTable) {
  std::set<std::type_index> classes;
  std::set<std::string> names;
  for (int32_t index = 0; index < kContainerInstantiations; ++index) {
    const std::string name = ContainerClassName(index);
    names.insert(name);
    // Owned by the test, since this class is not registered with the context.
    std::unique_ptr<Class> cls(NewContainerClass(index, name.c_str(), &context, nullptr));
    ASSERT_NE(cls, nullptr) << name;
    const bool isMap = name.rfind("map<", 0) == 0;
    EXPECT_EQ(cls->NativeSize(), isMap ? kMapNativeSize : kArrayNativeSize) << name;
    EXPECT_EQ(cls->Flags() & (kTypeManaged | kTypeTemplated), kTypeManaged | kTypeTemplated);

    // One buffer on the stack, sized for a map, is used for arrays and sets as well.
    // ConstructInstance only builds in it, so nothing here may be deleted.
    alignas(16) char memory[kMapNativeSize] = {};
    Instance* instance = cls->ConstructInstance(memory);
    // The Instance part must sit at the very start of the object, so that the memory address and
    // the instance pointer are interchangeable.
    ASSERT_EQ(static_cast<void*>(instance), static_cast<void*>(memory)) << name;
    EXPECT_EQ(instance->GetClass(), cls.get());
    // Records the dynamic type, not Instance, so the set grows by one for each different container
    // class.
    classes.insert(typeid(*instance));
    if (isMap) {
      auto& map = dynamic_cast<BaseScriptedMap&>(*instance);
      EXPECT_EQ(map.InstantiationId(), index) << name;
      EXPECT_EQ(map.Count(), 0);
    } else {
      auto& array = dynamic_cast<BaseScriptedArray&>(*instance);
      EXPECT_EQ(array.InstantiationId(), index) << name;
      EXPECT_EQ(array.Count(), 0);
    }
    // Nothing was allocated, so nothing is owed: the destructor alone ends it.
    instance->~Instance();
  }
  // Sets drop duplicates, so full sizes prove that no two indexes share a C++ class or a name.
  EXPECT_EQ(classes.size(), static_cast<size_t>(kContainerInstantiations));
  EXPECT_EQ(names.size(), static_cast<size_t>(kContainerInstantiations));
  EXPECT_EQ(NewContainerClass(kContainerInstantiations, "x", &context, nullptr), nullptr);
  EXPECT_EQ(NewContainerClass(-1, "x", &context, nullptr), nullptr);
  EXPECT_EQ(dynamic_cast<ArrayClassT<ScriptArrayOfClass>*>(Declare(3)) != nullptr, true);
}

TEST_F(ContainerClasses, StorageFormFollowsTheElementClassManagedFlag) {
  // Instantiation 4 stores weak references: the element reads null once
  // its instance is gone.
  BaseScriptedArray& weak = MakeArray(
      ContainerInstantiation(ContainerKind::kArray, static_cast<const VarType*>(managedClass_)));
  BaseScriptedArray& raw = MakeArray(
      ContainerInstantiation(ContainerKind::kArray, static_cast<const VarType*>(plainClass_)));
  auto doomed = std::make_unique<ManagedInstance>(managedClass_);
  Instance* pointer = doomed.get();
  weak.Insert(&pointer);
  raw.Insert(&pointer);
  EXPECT_NE(doomed->Tracker(), nullptr);
  EXPECT_EQ(doomed->Tracker()->Count(), 2);  // its own and the weak element's
  // Both arrays still have their element. The weak one can notice the loss through the tracker,
  // which outlives the instance while it is referenced.
  doomed.reset();

  Variable& fromWeak = Result(ElementVariant::kManaged);
  weak.Get(fromWeak, 0);
  EXPECT_EQ(fromWeak.value.p, nullptr);
  Variable& fromRaw = Result(ElementVariant::kClass);
  raw.Get(fromRaw, 0);
  EXPECT_EQ(fromRaw.value.p, pointer);  // a bare pointer, not followed
}

TEST_F(ContainerClasses, BuiltinContainerClassAppearsOnceATypeTextUsedIt) {
  EXPECT_EQ(FindBuiltinContainerClass(3), nullptr);
  // Another class sharing the instantiation does not name it.
  Declare(3, "array<Plain>");
  EXPECT_EQ(FindBuiltinContainerClass(3), nullptr);
  Class* exact = Declare(3);
  // The lookup goes by the exact table name, so this class is found although array<Plain> was
  // registered earlier for the same index.
  EXPECT_EQ(FindBuiltinContainerClass(3), exact);
  EXPECT_EQ(FindBuiltinContainerClass(48), nullptr);
  EXPECT_EQ(FindBuiltinContainerClass(-1), nullptr);
}

// Native code hands scripts containers no script named: the class is made
// once, registered where a script's later use of the text finds it, and
// stores its elements by the written element type.
TEST_F(ContainerClasses, NativeCodeMakesAContainerClassNoScriptNamedYet) {
  ASSERT_EQ(FindBuiltinContainerClass(3), nullptr);
  Class* const made = MakeBuiltinContainerClass(3);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->Name(), "array<Class>");
  EXPECT_EQ(FindBuiltinContainerClass(3), made);
  EXPECT_EQ(MakeBuiltinContainerClass(3), made) << "made once";
  EXPECT_EQ(context.FindClass("array<Class>", false), made);
  auto* const templated = dynamic_cast<TemplatedClass*>(made);
  ASSERT_NE(templated, nullptr);
  ASSERT_EQ(templated->arguments.size(), 1u);
  EXPECT_EQ(templated->arguments[0], context.RootClass()) << "the serializer walks by it";

  struct Case {
    const char* name;
    int32_t instantiation;  // -1: no class
  };
  // Thing is managed and gives 4, Plain is not and gives 3. The -1 rows cover an unknown element,
  // an unknown container, a missing argument list and two combinations that have no instantiation.
  const Case cases[] = {
      {"array<Thing>", 4},  {"array<Plain>", 3},   {"map<string,int>", 21}, {"set<string>", 9},
      {"array<Nope>", -1},  {"list<int>", -1},     {"array", -1},           {"set<vector>", -1},
      {"map<float,int>", -1},
  };
  for (const Case& c : cases) {
    Class* const cls = MakeBuiltinContainerClass(context, c.name);
    if (c.instantiation < 0) {
      EXPECT_EQ(cls, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(cls, nullptr) << c.name;
    Instance* const instance = context.CreateClassInstance(*cls, false);
    ASSERT_NE(instance, nullptr) << c.name;
    // Indexes below kFirstMapInstantiation are arrays and sets with one common base; the rest need
    // the map base to read their id.
    const int32_t id = c.instantiation < kFirstMapInstantiation
                           ? dynamic_cast<BaseScriptedArray&>(*instance).InstantiationId()
                           : dynamic_cast<BaseScriptedMap&>(*instance).InstantiationId();
    EXPECT_EQ(id, c.instantiation) << c.name;
    // Released by hand, as this instance did not go through Make.
    instance->Release();
  }
  EXPECT_EQ(MakeBuiltinContainerClass(kContainerInstantiations), nullptr);
  EXPECT_EQ(MakeBuiltinContainerClass(context, nullptr), nullptr);
}

// --- Construction -----------------------------------------------------------

TEST_F(ContainerClasses, DerivedScriptClassKeepsTheMapAndItsOwnMembers) {
  Class* map = Declare(21);  // map<string,int>
  Class* derived = map->CreateDerivedClass(context, context.CanonicalName("Scores"), 0);
  ASSERT_NE(derived, nullptr);
  ASSERT_TRUE(context.RegisterClass(derived, 0));
  EXPECT_EQ(derived->BaseClass(), map);
  // The derived class adds no native bytes: its script members are laid out behind the map object.
  EXPECT_EQ(derived->NativeSize(), kMapNativeSize);
  EXPECT_EQ(derived->Flags() & (kTypeManaged | kTypeTemplated), kTypeManaged | kTypeTemplated);
  MemberVariable* best = Member(*derived, context.IntType(), 0, 1, "best");
  MemberVariable* owner = Member(*derived, context.StringType(), 0, 1, "owner");
  EXPECT_EQ(best->offset, 0);
  EXPECT_EQ(owner->offset, 2);  // strings align to 8 bytes

  Instance* instance = context.CreateClassInstance(*derived, false);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetClass(), derived);
  auto* scores = dynamic_cast<ScriptMapOfStringInt*>(instance);
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores->Count(), 0);
  EXPECT_EQ(scores->End(), 0u);
  char* base = reinterpret_cast<char*>(instance);
  // Offsets count units of 4 bytes from byte 64, where the script members begin. So best at offset
  // 0 is at byte 64, and owner at offset 2 is at 64 + 2 * 4 = 72.
  EXPECT_EQ(instance->GetVarPtr(0), base + 64);
  EXPECT_EQ(instance->GetVarPtr(1), base + 72);
  // A string member must start as the empty text and not as null, though no script constructor has
  // run here.
  EXPECT_EQ(*static_cast<const char**>(instance->GetVarPtr(1)), context.EmptyString());

  *static_cast<int32_t*>(instance->GetVarPtr(0)) = 77;
  const char* key = "alice";
  const int32_t points = 5;
  EXPECT_TRUE(scores->Insert(&key, &points));
  // Inserting allocates and updates the map, and must not write into the script members behind it.
  EXPECT_EQ(*static_cast<int32_t*>(instance->GetVarPtr(0)), 77);
  Variable& got = Result(ElementVariant::kInt);
  scores->Get(got, &key);
  EXPECT_EQ(got.value.i, 5);

  // A class derived from the derived one still builds the same map.
  Class* further = derived->CreateDerivedClass(context, context.CanonicalName("Ranked"), 0);
  ASSERT_TRUE(context.RegisterClass(further, 0));
  Instance* second = context.CreateClassInstance(*further, false);
  EXPECT_NE(dynamic_cast<ScriptMapOfStringInt*>(second), nullptr);
  second->Release();
  instance->Release();
  // Both instances have to be released first, as a living one would keep the class in use.
  EXPECT_EQ(derived->LiveCount(), 0u);
}

TEST_F(ContainerClasses, NewContainersAreEmpty) {
  for (int32_t index = 0; index < kFirstMapInstantiation; ++index) {
    EXPECT_EQ(MakeArray(index).Count(), 0) << ContainerClassName(index);
  }
  for (int32_t index = kFirstMapInstantiation; index < kContainerInstantiations; ++index) {
    BaseScriptedMap& map = MakeMap(index);
    EXPECT_EQ(map.Count(), 0) << ContainerClassName(index);
    // The iterator of an empty map starts at its end, so a loop from Begin to End does not run at
    // all.
    EXPECT_EQ(map.End(), 0u);
    EXPECT_EQ(map.Begin(), map.End());
  }
}

// --- Array and set operations ----------------------------------------------

TEST_F(ContainerClasses, ArrayAndSetOperationsAcrossVariants) {
  for (const Variant& v : variants_) {
    SCOPED_TRACE(v.name);
    const auto cell = [&v](int k) { return v.values[static_cast<size_t>(k)].Address(); };
    BaseScriptedArray& array = MakeArray(ArrayIndex(v));
    // Insert returns the index of the new element, here 0 to 3.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(array.Insert(cell(k)), k);
    // Remove fills the gap with the last element and returns the new count: {0, 1, 2, 3} without
    // position 1 becomes {0, 3, 2}.
    EXPECT_EQ(array.Remove(1), 3);
    EXPECT_EQ(Contents(array, v), (std::vector<int>{0, 3, 2}));
    Variable& found = Result(ElementVariant::kInt);
    array.Find(found, cell(2));
    EXPECT_EQ(found.value.i, 2);
    array.Find(found, cell(1));
    EXPECT_EQ(found.value.i, -1);
    // InsertAt returns the last index, not the one inserted at: {0, 3, 2} becomes {1, 0, 3, 2}, so
    // the answer is 3. Set then replaces the final 2 with 0.
    EXPECT_EQ(array.InsertAt(cell(1), 0), 3);
    array.Set(3, cell(0));
    EXPECT_EQ(Contents(array, v), (std::vector<int>{1, 0, 3, 0}));
    // Unlike Remove, this shifts the later elements down and keeps their order.
    EXPECT_EQ(array.RemoveOrdered(0), 3);
    EXPECT_EQ(Contents(array, v), (std::vector<int>{0, 3, 0}));
    array.Clear();
    EXPECT_EQ(array.Count(), 0);

    if (SetIndex(v) < 0) continue;  // vectors have no order
    BaseScriptedArray& set = MakeArray(SetIndex(v));
    // Inserted out of order on purpose, so the sorted contents below come from the set and not
    // from the test.
    for (int k : {3, 1, 0, 2}) set.Insert(cell(k));
    EXPECT_EQ(set.Insert(cell(1)), 3);  // present: count - 1, nothing added
    EXPECT_EQ(set.Count(), 4);
    EXPECT_EQ(Contents(set, v), (std::vector<int>{0, 1, 2, 3}));
    set.Find(found, cell(3));
    EXPECT_EQ(found.value.i, 3);
    // In a set Remove must keep the order, so the gap is closed by shifting: {0, 2, 3} and not {0,
    // 3, 2}.
    EXPECT_EQ(set.Remove(1), 3);
    EXPECT_EQ(Contents(set, v), (std::vector<int>{0, 2, 3}));
  }
  EXPECT_EQ(TakeError(), "");
}

TEST_F(ContainerClasses, OutOfRangeIndexesReportAndChangeNothing) {
  const Variant& v = variants_[2];  // strings: a wrong read must not hand out freed text
  BaseScriptedArray& array = MakeArray(ArrayIndex(v));
  array.Insert(v.values[0].Address());
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  Variable& result = Result(ElementVariant::kString);
  // Refused calls still return their usual kind of answer for the unchanged array: the removals
  // give the count, 1, and InsertAt gives the last index, 0.
  const Case cases[] = {
      {"Get past the end", [&] { array.Get(result, 1); }},
      {"Get negative", [&] { array.Get(result, -1); }},
      {"Set past the end", [&] { array.Set(1, v.values[1].Address()); }},
      {"Remove past the end", [&] { EXPECT_EQ(array.Remove(5), 1); }},
      {"RemoveOrdered negative", [&] { EXPECT_EQ(array.RemoveOrdered(-1), 1); }},
      {"InsertAt beyond count", [&] { EXPECT_EQ(array.InsertAt(v.values[1].Address(), 2), 0); }},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(TakeError(), kWrongParameterValue) << c.what;
    EXPECT_EQ(Contents(array, v), std::vector<int>{0}) << c.what;
  }
  // The record was empty from the start, so this shows that neither refused Get put a stored text
  // into it.
  EXPECT_STREQ(result.value.text, "");
}

TEST_F(ContainerClasses, CopyAndSwapTakeOnlyTheSameInstantiation) {
  const Variant& v = variants_[2];
  BaseScriptedArray& strings = MakeArray(ArrayIndex(v));
  BaseScriptedArray& others = MakeArray(ArrayIndex(v));
  for (int k = 0; k < 3; ++k) strings.Insert(v.values[static_cast<size_t>(k)].Address());
  others.Insert(v.values[3].Address());

  // Onto itself: unchanged.
  EXPECT_EQ(strings.Copy(&strings), 3);
  EXPECT_EQ(Contents(strings, v), (std::vector<int>{0, 1, 2}));
  Variable& count = Result(ElementVariant::kInt);
  strings.Swap(count, &strings);
  EXPECT_EQ(count.value.i, 3);

  BaseScriptedArray& ints = MakeArray(1);
  BaseScriptedArray& stringSet = MakeArray(SetIndex(v));
  BaseScriptedMap& map = MakeMap(21);
  // Null, another element type, another kind with the same element type, and a map. The set
  // matters most, since it has the same base class and the same stored strings.
  for (Instance* wrong : std::initializer_list<Instance*>{nullptr, &ints, &stringSet, &map}) {
    // A refused Copy or Swap answers with the array's own unchanged count.
    EXPECT_EQ(strings.Copy(wrong), 3);
    EXPECT_EQ(TakeError(), kWrongParameterValue);
    strings.Swap(count, wrong);
    EXPECT_EQ(count.value.i, 3);
    EXPECT_EQ(TakeError(), kWrongParameterValue);
    EXPECT_EQ(Contents(strings, v), (std::vector<int>{0, 1, 2}));
  }

  strings.Swap(count, &others);
  // Swap reports the count the called array has afterwards: strings took over the single element
  // of others.
  EXPECT_EQ(count.value.i, 1);
  EXPECT_EQ(Contents(strings, v), std::vector<int>{3});
  EXPECT_EQ(Contents(others, v), (std::vector<int>{0, 1, 2}));
  // Copy replaces the contents, so the one element from the swap is gone, and the source keeps its
  // own.
  EXPECT_EQ(strings.Copy(&others), 3);
  EXPECT_EQ(Contents(strings, v), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Contents(others, v), (std::vector<int>{0, 1, 2}));

  BaseScriptedMap& otherMap = MakeMap(20);  // map<string,float>
  // The keys agree but the values are float against int, which is enough to refuse. The 0 is the
  // count of the empty target.
  EXPECT_EQ(map.Copy(&otherMap), 0);
  EXPECT_EQ(TakeError(), kWrongParameterValue);
}

TEST_F(ContainerClasses, InitTakesAStaticArrayInItsStoredForm) {
  BaseScriptedArray& ints = MakeArray(1);
  const int32_t numbers[] = {7, 8, 9};
  EXPECT_EQ(ints.Init(numbers, 3), 3);
  Variable& result = Result(ElementVariant::kInt);
  ints.Get(result, 2);
  EXPECT_EQ(result.value.i, 9);

  // Managed elements of a static array are tracker references.
  BaseScriptedArray& weak = MakeArray(4);
  WeakPtrTracker* trackers[2] = {};
  // Only the first slot takes a reference. The second stays null and must become a null element
  // instead of being skipped.
  WeakPtrTracker::Acquire(trackers[0], managed_[0].get());
  EXPECT_EQ(weak.Init(trackers, 2), 2);
  EXPECT_EQ(managed_[0]->Tracker()->Count(), 3);  // own, the cell's, the element's
  Variable& target = Result(ElementVariant::kManaged);
  weak.Get(target, 0);
  EXPECT_EQ(ManagedTarget(target), managed_[0].get());
  weak.Get(target, 1);
  EXPECT_EQ(target.value.p, nullptr);
  // Gives back the reference held by the local array; Init took its own for the element.
  trackers[0]->Release();

  // A null source with a count above zero is refused, and the answer 3 is the number of elements
  // still there.
  EXPECT_EQ(ints.Init(nullptr, 2), 3);
  EXPECT_EQ(TakeError(), kWrongParameterValue);
}

TEST_F(ContainerClasses, ManagedFindAndGetFollowTheTrackers) {
  BaseScriptedArray& array = MakeArray(4);
  auto fresh = std::make_unique<ManagedInstance>(managedClass_);
  Instance* freshPointer = fresh.get();
  Variable& found = Result(ElementVariant::kInt);

  // Looking for an instance that nobody referenced yet gives it a tracker.
  EXPECT_EQ(fresh->Tracker(), nullptr);
  array.Find(found, &freshPointer);
  EXPECT_EQ(found.value.i, -1);
  ASSERT_NE(fresh->Tracker(), nullptr);
  EXPECT_EQ(fresh->Tracker()->Count(), 1);  // the temporary reference is gone

  auto doomed = std::make_unique<ManagedInstance>(managedClass_);
  Instance* doomedPointer = doomed.get();
  array.Insert(&doomedPointer);
  // The element stays in the array at index 0 with its instance gone, which the lookups below
  // depend on.
  doomed.reset();
  // Whatever lives at the old address now is not the dead element.
  auto successor = std::make_unique<ManagedInstance>(managedClass_);
  // The allocator may hand out the freed address again, so a lookup by address alone could match
  // the dead element.
  Instance* successorPointer = successor.get();
  array.Find(found, &successorPointer);
  EXPECT_EQ(found.value.i, -1);
  Instance* null = nullptr;
  array.Find(found, &null);
  EXPECT_EQ(found.value.i, -1);  // a dead element is no stored null
  // Index 1 is now a real null, and fresh follows at index 2. The dead element at 0 must be passed
  // over, although it also reads as null.
  array.Insert(&null);
  array.Find(found, &null);
  EXPECT_EQ(found.value.i, 1);

  // The dead element reads null into counted and plain records alike, and
  // the counted record's previous reference is let go.
  Variable& counted = Result(ElementVariant::kManaged);
  array.Insert(&freshPointer);
  array.Get(counted, 2);
  EXPECT_EQ(ManagedTarget(counted), freshPointer);
  // Three references: the instance's own, the element's and the one in the counted record.
  EXPECT_EQ(fresh->Tracker()->Count(), 3);
  array.Get(counted, 0);
  EXPECT_EQ(counted.value.p, nullptr);
  EXPECT_EQ(fresh->Tracker()->Count(), 2);
  Variable& plain = Result(ElementVariant::kClass);
  // Filled beforehand, so the null seen after the next Get must have been written by it.
  plain.value.p = freshPointer;
  array.Get(plain, 0);
  EXPECT_EQ(plain.value.p, nullptr);
  array.Get(plain, 2);
  EXPECT_EQ(plain.value.p, freshPointer);
}

// --- Map operations --------------------------------------------------------

TEST_F(ContainerClasses, MapOperationsAcrossKeyVariants) {
  const int32_t values[] = {100, 200, 300, 400};
  for (const Variant& key : variants_) {
    const int32_t index =
        ContainerInstantiation(ContainerKind::kMap, key.variant, ElementVariant::kInt);
    // Float and vector have no map with them as key and are passed over.
    if (index < 0) continue;
    SCOPED_TRACE(key.name);
    const auto cell = [&key](int k) { return key.values[static_cast<size_t>(k)].Address(); };
    BaseScriptedMap& map = MakeMap(index);
    EXPECT_TRUE(map.Insert(cell(0), &values[0]));
    EXPECT_TRUE(map.Insert(cell(1), &values[1]));
    EXPECT_TRUE(map.Insert(cell(2), &values[2]));
    EXPECT_FALSE(map.Insert(cell(1), &values[3]));  // present: value unchanged

    // Walks the map by iterator and returns pairs of key index and value, in whatever order the
    // map keeps its entries.
    const auto order = [&] {
      std::vector<std::pair<int, int32_t>> walked;
      for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) {
        Variable& k = Result(key.variant);
        Variable& value = Result(ElementVariant::kInt);
        map.GetIteratorKey(k, it);
        map.GetIteratorElement(value, it);
        walked.emplace_back(key.decode(k), value.value.i);
      }
      return walked;
    };
    // The order is recorded and not assumed, so the checks below hold for any key variant. They
    // require only that the order stays the same between calls.
    const auto before = order();
    ASSERT_EQ(before.size(), 3u);
    map.Set(cell(1), &values[3]);
    auto expected = before;
    // The entry is found by its key, as its position is not known in advance.
    for (auto& pair : expected) {
      if (pair.first == 1) pair.second = 400;
    }
    EXPECT_EQ(order(), expected);  // replaced in place, same position

    Variable& contains = Result(ElementVariant::kInt);
    map.Contains(contains, cell(2));
    EXPECT_EQ(contains.value.i, 1);
    map.Contains(contains, cell(3));
    EXPECT_EQ(contains.value.i, 0);

    // Positional access scans entry order.
    Variable& nth = Result(key.variant);
    map.GetKey(nth, 1);
    EXPECT_EQ(key.decode(nth), before[1].first);
    Variable& nthValue = Result(ElementVariant::kInt);
    map.GetElement(nthValue, 2);
    EXPECT_EQ(nthValue.value.i, expected[2].second);

    EXPECT_EQ(map.Remove(cell(3)), 3);  // absent: nothing
    // A position equal to the count is ignored without an error and returns the unchanged count,
    // as removing an absent key does.
    EXPECT_EQ(map.RemoveElement(3), 3);
    // Removes the first entry, then the second by key, so the third recorded entry is left. Its
    // value is 400 if its key is 1.
    EXPECT_EQ(map.RemoveElement(0), 2);
    EXPECT_EQ(map.Remove(cell(before[1].first)), 1);
    EXPECT_EQ(order(), (std::vector<std::pair<int, int32_t>>{expected[2]}));
    EXPECT_EQ(TakeError(), "");
  }
}

TEST_F(ContainerClasses, MapGetOfAnAbsentKeyWritesTheValueDefault) {
  const int32_t present = 1;
  const int32_t absent = 2;
  for (const Variant& value : variants_) {
    SCOPED_TRACE(value.name);
    BaseScriptedMap& map =
        MakeMap(ContainerInstantiation(ContainerKind::kMap, ElementVariant::kInt, value.variant));
    map.Insert(&present, value.values[3].Address());
    Variable& result = Result(value.variant);
    map.Get(result, &present);
    EXPECT_EQ(value.decode(result), 3);
    // The record still holds value 3 from the call before, so -1 shows that the default was
    // written over it.
    map.Get(result, &absent);
    EXPECT_EQ(value.decode(result), -1);
  }
  EXPECT_EQ(TakeError(), "");
}

TEST_F(ContainerClasses, MapPositionsAndIteratorsPastTheEnd) {
  BaseScriptedMap& map = MakeMap(22);  // map<string,string>
  const char* key = "k";
  const char* value = "v";
  map.Insert(&key, &value);

  Variable& untouched = Result(ElementVariant::kString);
  // A text of its own in the record makes it visible whether a call wrote to it.
  context.SetString("before", &untouched, &untouched.value.text, false);
  map.GetElement(untouched, map.Count());
  map.GetKey(untouched, map.Count());
  map.GetElement(untouched, -1);
  EXPECT_STREQ(untouched.value.text, "before");
  // Positions out of range are passed over in silence: the record keeps its text, the count stays
  // 1 and no error is reported.
  EXPECT_EQ(map.RemoveElement(map.Count()), 1);
  EXPECT_EQ(TakeError(), "");

  const uint32_t end = map.End();
  // Iterators are stricter than positions: stepping past the end stays at the end and reports an
  // error.
  EXPECT_EQ(map.Next(end), end);
  EXPECT_EQ(TakeError(), kInvalidIterator);
  // Reading at the end reports a different error and, unlike GetKey above, overwrites the record.
  map.GetIteratorKey(untouched, end);
  EXPECT_EQ(TakeError(), kWrongParameterValue);
  EXPECT_STREQ(untouched.value.text, "");  // the default, never a freed text

  // Copy from itself and from another map of the same kind.
  EXPECT_EQ(map.Copy(&map), 1);
  BaseScriptedMap& copy = MakeMap(22);
  EXPECT_EQ(copy.Copy(&map), 1);
  Variable& read = Result(ElementVariant::kString);
  copy.Get(read, &key);
  EXPECT_STREQ(read.value.text, "v");
  // Clearing the copy must leave the source alone, which shows that the two maps do not share
  // entries.
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(map.Count(), 1);
}

// --- Destruction -------------------------------------------------------------

TEST_F(ContainerClasses, DeletingThroughEitherTableRunsOneDestructor) {
  Class* cls = Declare(4);  // array<Managed>
  enum class Way { kInstance, kWeakBase, kRelease };
  // Deletes through the Instance base, through the WeakPtrBase base, or by giving up the last
  // reference. The same destructor work must happen once in all three.
  for (Way way : {Way::kInstance, Way::kWeakBase, Way::kRelease}) {
    SCOPED_TRACE(static_cast<int>(way));
    // Release is tried on an instance made by the context, while the two delete cases use plain
    // new.
    Instance* instance = way == Way::kRelease ? context.CreateClassInstance(*cls, false)
                                              : new ScriptArrayOfManaged(cls);
    auto& array = dynamic_cast<BaseScriptedArray&>(*instance);
    Instance* element = managed_[0].get();
    // Added twice to hold two references, so the count is 3 with the instance's own.
    array.Insert(&element);
    array.Insert(&element);
    WeakPtrTracker* elementTracker = managed_[0]->Tracker();
    EXPECT_EQ(elementTracker->Count(), 3);

    // A managed reference to the container itself.
    WeakPtrTracker* self = nullptr;
    // This reference keeps the container's tracker alive after the container itself is gone, so it
    // can still be examined.
    WeakPtrTracker::Acquire(self, dynamic_cast<WeakPtrBase*>(instance));
    switch (way) {
      case Way::kInstance:
        delete instance;
        break;
      case Way::kWeakBase:
        // The pointer may not be the start of the object, so this works through the virtual
        // destructor.
        delete dynamic_cast<WeakPtrBase*>(instance);
        break;
      case Way::kRelease:
        instance->Release();
        break;
    }
    EXPECT_EQ(self->Target(), nullptr);
    EXPECT_EQ(self->Count(), 1);  // only ours is left
    self->Release();
    // The count drops from 3 to 1. A second destructor run would release the elements again, and a
    // skipped one would leave 3.
    EXPECT_EQ(elementTracker->Count(), 1);  // each element let go exactly once
  }
  EXPECT_EQ(cls->LiveCount(), 0u);
}

}  // namespace
}  // namespace zrn
