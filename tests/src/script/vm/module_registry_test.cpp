// Declarations from native code, lookups through the module chain, native
// class replacement and the constant pool.

#include <set>
#include <string>

#include "src/system/static_buffer.h"
#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

// Adds a child below the fixture's module, so that tests can tell a lookup that climbs to the
// parent from one that searches the children.
struct RegistryTest : VmFixture {
  ScriptModule* child = context.CreateModule("Child", module, 1 << 16);
  // This runs before the VmFixture base is destroyed, so the child is given up while the context
  // still exists.
  ~RegistryTest() override { child->ReleaseRef(); }
};

TEST_F(RegistryTest, DeclarationsRespectNamesAlreadyTaken) {
  Class* door = module->DeclareClass("Door", 0x40);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(module->DeclareClass("Door", 0x80), door);
  EXPECT_EQ(door->Flags(), 0x40u) << "an existing class keeps its flags";
  // Here the name belongs to a type that is not a class, so there is nothing to hand back and the
  // declaration gives null.
  ASSERT_NE(module->DeclareBuiltinType("number", kKindInt, 4), nullptr);
  EXPECT_EQ(module->DeclareClass("number", 0), nullptr);

  Class* childDoor = child->DeclareClass("Door", 0);
  ASSERT_NE(childDoor, nullptr);
  EXPECT_NE(childDoor, door) << "a parent's name gives a new class here";
  EXPECT_EQ(child->FindClass("Door", false), childDoor);
  EXPECT_EQ(module->FindClass("Door", false), door);

  auto* crate = new Class("Crate", module, 0, nullptr, 16);
  EXPECT_TRUE(module->RegisterClass(crate, 4));
  auto* again = new Class("Crate", module, 0, nullptr, 16);
  // A refused class stays with the caller, which has to delete it. The accepted one is not deleted
  // here, since the module now holds it.
  EXPECT_FALSE(module->RegisterClass(again, 4));
  delete again;
  EXPECT_EQ(module->FindClass("Crate", false), crate);
  // Registering also files a constant for the type, found through the index in its type word.
  EXPECT_NE(module->TypeConstant(TypeWordIndex(crate->TypeWord())), nullptr);

  EXPECT_EQ(child->DeclareTypedef("Crate"), nullptr) << "the parent holds the name";
  TypedefType* alias = child->DeclareTypedef("Box");
  ASSERT_NE(alias, nullptr);
  // The alias gets its target only after it is declared; FindClass then follows it to the class.
  alias->target = crate;
  EXPECT_EQ(child->FindClass("Box", false), crate) << "a typedef ending in a class";
  EXPECT_EQ(child->LookupName("Box", false, true).first, crate);
  // The second argument decides whether children are searched: the same name is missing with false
  // and found with true.
  EXPECT_EQ(module->FindClass("Box", false), nullptr);
  EXPECT_EQ(module->FindClass("Box", true), crate) << "found through the children";
}

TEST_F(RegistryTest, EnumValuesShareExistingNamesAndRespectTheSizeLimit) {
  void* first = module->RegisterEnumValue("g_Limit", context.IntType(), kVarConst, 0);
  ASSERT_NE(first, nullptr);
  *static_cast<int32_t*>(first) = 5;
  // The child finds its parent's value and returns that address. The new type and flags are
  // ignored and the stored 5 survives.
  EXPECT_EQ(child->RegisterEnumValue("g_Limit", context.FloatType(), 0, 0), first)
      << "the existing value's address whatever its type";
  EXPECT_EQ(*static_cast<int32_t*>(first), 5);

  struct Case {
    uint32_t count;
    bool accepted;
  };
  // At three floats per vector, 10922 elements make 32766 floats and are accepted, while 10923
  // make 32769 and are refused. The two rows therefore sit directly on either side of the limit.
  const Case vectors[] = {{10922, true}, {10923, false}};
  for (const Case& c : vectors) {
    const std::string name = "v" + std::to_string(c.count);
    void* address = module->RegisterEnumValue(name.c_str(), context.VectorType(), 0, c.count);
    EXPECT_EQ(address != nullptr, c.accepted) << c.count;
    // A refused declaration must not leave a global behind under its name.
    EXPECT_EQ(module->FindGlobal(name) != nullptr, c.accepted) << c.count;
  }
}

// A native descriptor: instances carry a native part.
struct Engine : Instance {
  using Instance::Instance;
  // The 7 is set by the constructor, so reading it back shows that a real Engine was built and not
  // just memory of its size.
  int32_t power = 7;
};
class EngineClass : public Class {
 public:
  // The base is given sizeof(Engine), as ConstructInstance builds the object in memory it is
  // handed and never allocates any itself.
  EngineClass(const char* name, ScriptModule* module, Class* base)
      : Class(name, module, 0, base, sizeof(Engine)) {}
  Instance* ConstructInstance(void* memory) override { return new (memory) Engine(this); }
};

TEST_F(RegistryTest, ReplacedClassKeepsCompiledCodeAndDerivedClassesFollow) {
  Class& scripted = NewClass("Engine");
  Member(scripted, context.IntType(), 0, 1, "speed");
  Variable& ran = as.Int("ran", 0);
  FunctionRecord& start = as.Function("Start", {}, {}, "inc ran\n rts", &scripted);
  Class* derived = scripted.CreateDerivedClass(context, "Turbo", 0);
  Variable& engine = Ref("engine", scripted);
  // The call site is made against the script class before the replacement. Running it afterwards
  // shows whether compiled code follows to the new descriptor.
  as.Site("start", start, &scripted, "engine");
  FunctionRecord& f = as.Function("f", {}, {}, "call @start\n rts");

  EXPECT_EQ(module->FindClass("Nowhere", false), nullptr)
      << "a binding for a class the scripts lack finds nothing and binds nothing";
  // The count must not change: the descriptor takes the old class's place in the list instead of
  // being added to it.
  const size_t types = module->Types().size();

  auto* descriptor = new EngineClass("Engine", module, scripted.BaseClass());
  // From here on `scripted` and `derived` stand for replaced classes and must not be dereferenced.
  // The test only compares the address of `derived`.
  ASSERT_TRUE(context.ReplaceClass(&scripted, descriptor, 0));
  EXPECT_EQ(module->Types().size(), types);
  EXPECT_EQ(module->FindClass("Engine", false), descriptor);
  ASSERT_EQ(descriptor->Functions().size(), 1u);
  EXPECT_EQ(descriptor->Functions()[0], &start);
  EXPECT_NE(descriptor->FindVariable("speed"), nullptr);
  EXPECT_NE(descriptor->Flags() & kTypeNativeBound, 0u);

  Class* turbo = module->FindClass("Turbo", false);
  ASSERT_NE(turbo, nullptr);
  EXPECT_NE(turbo, derived) << "a fresh derived descriptor";
  EXPECT_EQ(turbo->BaseClass(), descriptor);
  EXPECT_EQ(turbo->Root(), descriptor->Root());

  // The downcast holds because the descriptor's ConstructInstance builds an Engine.
  auto* instance = static_cast<Engine*>(context.CreateClassInstance(*descriptor, false));
  engine.value.p = instance;
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(ran.value.i, 1) << "the call site names the descriptor";
  EXPECT_EQ(instance->power, 7);
  instance->Release();

  ScriptModule* other = context.CreateModule("Other", nullptr, 1 << 16);
  // This descriptor carries the right name but belongs to an unrelated module. The replacement
  // must be refused, which leaves the test to delete it, before the module it was made for is
  // released.
  auto* stranger = new EngineClass("Engine", other, nullptr);
  EXPECT_FALSE(context.ReplaceClass(descriptor, stranger, 0));
  EXPECT_EQ(module->FindClass("Engine", false), descriptor);
  delete stranger;
  other->ReleaseRef();
}

TEST_F(RegistryTest, ModulesAreInstancesOfTheDeclaredScriptModuleClass) {
  EXPECT_EQ(child->GetClass(), nullptr) << "created before any script declared the class";
  Class& moduleClass = NewClass("ScriptModule");
  // The class is declared two levels up, so the new module has to look past its parent to find it.
  ScriptModule* grandchild = context.CreateModule("Grandchild", child, 1 << 16);
  ASSERT_NE(grandchild, nullptr);
  EXPECT_EQ(grandchild->GetClass(), &moduleClass) << "found through the parent chain";
  EXPECT_TRUE(grandchild->IsInstanceOf(&moduleClass));

  // A native descriptor for the class: modules follow it instead of keeping
  // the deleted script class.
  auto* descriptor = new Class("ScriptModule", module, 0, moduleClass.BaseClass(), 16);
  ASSERT_TRUE(context.ReplaceClass(&moduleClass, descriptor, 0));
  EXPECT_EQ(grandchild->GetClass(), descriptor);
  // Released here, ahead of its parent, which the fixture's destructor gives up.
  grandchild->ReleaseRef();
}

// An engine-declared class derived from the replaced one keeps its own
// descriptor and is rebased in place; script classes below it are made
// afresh on it.
TEST_F(RegistryTest, EngineDeclaredDerivedClassIsRebasedInPlace) {
  Class& scripted = NewClass("Vehicle");
  // The flag is what sets Truck apart from Tanker below, which is created with 0 and so is made
  // anew when the base is replaced.
  Class* truck = scripted.CreateDerivedClass(context, "Truck", kTypeEngineDeclared);
  ASSERT_NE(truck, nullptr);
  Variable& honked = as.Int("honked", 0);
  FunctionRecord& honk = as.Function("Honk", {}, {}, "inc honked\n rts", truck);
  Class* tanker = truck->CreateDerivedClass(context, "Tanker", 0);
  ASSERT_NE(tanker, nullptr);
  Variable& vehicle = Ref("vehicle", *truck);
  as.Site("honk", honk, truck, "vehicle");
  FunctionRecord& f = as.Function("f", {}, {}, "call @honk\n rts");

  auto* descriptor = new EngineClass("Vehicle", module, scripted.BaseClass());
  ASSERT_TRUE(context.ReplaceClass(&scripted, descriptor, 0));
  EXPECT_EQ(module->FindClass("Truck", false), truck) << "rebased in place, not replaced";
  EXPECT_EQ(truck->BaseClass(), descriptor);
  EXPECT_EQ(truck->Root(), descriptor->Root());

  Class* newTanker = module->FindClass("Tanker", false);
  ASSERT_NE(newTanker, nullptr);
  // The new Tanker hangs from the same Truck object as before, so the chain is Tanker, Truck, then
  // the descriptor.
  EXPECT_EQ(newTanker->BaseClass(), truck);
  EXPECT_EQ(newTanker->Root(), descriptor->Root());

  // `truck` may still be used after the replacement only because it was rebased in place.
  Instance* instance = context.CreateClassInstance(*truck, false);
  ASSERT_NE(instance, nullptr);
  vehicle.value.p = instance;
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(honked.value.i, 1) << "call sites naming the in-place class still run";
  instance->Release();
}

TEST_F(RegistryTest, EqualLiteralsShareOneConstant) {
  // The pool's fill level is the measure here: it tells a constant that was found from one that
  // was newly made.
  auto& pool = static_cast<IStaticBuffer&>(module->Pool());
  const uint32_t before = pool.Used();
  EXPECT_EQ(module->ConstantFromToken(context.IntType(), "7", 2, true), context.Constant(7));
  EXPECT_EQ(module->IntConstant(7), context.Constant(7));
  EXPECT_EQ(pool.Used(), before) << "a preset creates nothing";

  Variable* twelve = module->IntConstant(12);
  ASSERT_NE(twelve, nullptr);
  const uint32_t afterFirst = pool.Used();
  EXPECT_EQ(module->ConstantFromToken(context.IntType(), "12", 2, true), twelve);
  EXPECT_EQ(pool.Used(), afterFirst) << "the duplicate's memory goes back";

  EXPECT_EQ(module->ConstantFromToken(context.StringType(), "", 4, true), context.EmptyConstant());
  Variable* hello = module->ConstantFromToken(context.StringType(), "hello", 4, true);
  ASSERT_NE(hello, nullptr);
  // With the void type the token decides: this text gives the string constant already made, and
  // "0.5" below gives a float.
  EXPECT_EQ(module->ConstantFromToken(context.VoidType(), "hello", 4, true), hello);
  EXPECT_NE(module->ConstantFromToken(context.StringType(), "world", 4, true), hello);

  Variable* half = module->ConstantFromToken(context.VoidType(), "0.5", 2, true);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->Kind(), kKindFloat);
  EXPECT_EQ(half->value.f, 0.5f);
  EXPECT_EQ(module->ConstantFromToken(context.VectorType(), "0.5", 2, true), half)
      << "a number for a vector is a float";
  EXPECT_EQ(module->ConstantFromToken(context.FloatType(), "0", 2, true),
            context.FloatZeroConstant());

  // Through several rehashes every value keeps its one constant.
  std::set<Variable*> distinct;
  // 100 to 399 makes 300 distinct values, hence the size expected of the set. The second loop may
  // only find constants, never make new ones.
  for (int32_t n = 100; n < 400; ++n) distinct.insert(module->IntConstant(n));
  EXPECT_EQ(distinct.size(), 300u);
  for (int32_t n = 100; n < 400; ++n) {
    Variable* again = module->IntConstant(n);
    ASSERT_EQ(distinct.count(again), 1u) << n;
    EXPECT_EQ(again->value.i, n);
  }
  // Made before the table grew, this constant must still be found at its old address.
  EXPECT_EQ(module->IntConstant(12), twelve);
}

TEST_F(RegistryTest, CanonicalNamesComeFromTheFirstPoolOfTheChainThatHoldsThem) {
  const char* parentName = module->Pool().Intern("Shared");
  const char* childText = child->Pool().Intern("Local");
  // A separate buffer with the same characters, so a match has to come from the content and not
  // from the pointer.
  const std::string copy = "Shared";

  EXPECT_EQ(child->CanonicalName(copy.c_str()), parentName) << "the parent's copy";
  EXPECT_EQ(child->CanonicalName(childText), childText) << "a pooled text is its own form";
  EXPECT_EQ(child->CanonicalName(""), child->Pool().EmptyText());
  EXPECT_EQ(module->FindCanonicalName("Local"), nullptr) << "children are not searched";

  // This has to come before the CanonicalName call below, which adds the name to the child's own
  // pool and not to the parent's.
  EXPECT_EQ(child->FindCanonicalName("Fresh"), nullptr) << "the find form adds nothing";
  const char* fresh = child->CanonicalName("Fresh");
  EXPECT_TRUE(child->Pool().Contains(fresh));
  EXPECT_FALSE(module->Pool().Contains(fresh));
  EXPECT_EQ(child->CanonicalName(std::string("Fresh").c_str()), fresh);
}

TEST(FormatString, CutsToTheBufferAndAlwaysTerminates) {
  char small[256];
  char large[1024];
  // Both texts are longer than their buffers. One byte goes to the terminator, so 255 of the 300
  // characters and 1023 of the 2000 remain.
  const std::string long300(300, 'x');
  const std::string long2000(2000, 'y');
  EXPECT_STREQ(FormatString256(small, "%s=%d", "n", 5), "n=5");
  EXPECT_EQ(std::string(FormatString256(small, "%s", long300.c_str())), long300.substr(0, 255));
  EXPECT_EQ(std::string(FormatString1024(large, "%s", long2000.c_str())), long2000.substr(0, 1023));
}

}  // namespace
}  // namespace zrn
