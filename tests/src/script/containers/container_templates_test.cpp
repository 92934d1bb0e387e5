// Concrete container classes made from their written names, by the generic
// descriptors directly and by the compiler when a script names one.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

// Each test gets its own script context, so a class registered by one test can't satisfy a name
// looked up in another.
struct ContainerTemplates : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

  // Goes by the prefix alone, so a malformed name such as "array<int" still reaches the array
  // descriptor and has to be refused there. A name with neither prefix goes to the map descriptor.
  TemplatedClass* GenericOf(const std::string& name) {
    if (name.rfind("array", 0) == 0) return context.ArrayTemplate();
    if (name.rfind("set", 0) == 0) return context.SetTemplate();
    return context.MapTemplate();
  }

  // The instantiation a written name gives, -1 for no class; the class is
  // registered so later names can use it.
  int32_t InstantiationOf(const std::string& name) {
    TemplatedClass* generic = GenericOf(name);
    Class* cls = generic->CreateDerivedClass(context, name.c_str(), 0);
    if (cls == nullptr) return -1;
    // These checks are EXPECT rather than ASSERT because a fatal gtest assertion can only be used
    // in a function returning void.
    EXPECT_EQ(cls->BaseClass(), generic) << name;
    EXPECT_STREQ(cls->Name(), name.c_str());
    EXPECT_EQ(cls->Flags() & (kTypeManaged | kTypeTemplated), kTypeManaged | kTypeTemplated);
    context.AddType(cls);
    // The object is built in a zeroed stack buffer whose one size serves arrays, sets and maps. It
    // is therefore ended by an explicit destructor call, never by delete.
    alignas(16) char memory[kMapNativeSize] = {};
    Instance* instance = cls->ConstructInstance(memory);
    int32_t id = -1;
    // A set has to answer to one of these two casts as well; an object that answers to neither
    // keeps -1 and looks like a refused name.
    if (auto* map = dynamic_cast<BaseScriptedMap*>(instance)) id = map->InstantiationId();
    if (auto* array = dynamic_cast<BaseScriptedArray*>(instance)) id = array->InstantiationId();
    instance->~Instance();
    return id;
  }
};

TEST_F(ContainerTemplates, WrittenNamesChooseTheInstantiation) {
  const auto array = [](const VarType* t) {
    return ContainerInstantiation(ContainerKind::kArray, t);
  };
  struct Case {
    const char* name;
    int32_t expected;
  };
  // Expected ids are computed from the context's types instead of being written as numbers, so the
  // table survives a renumbering of the instantiations. -1 marks a name that must give no class.
  const Case cases[] = {
      {"array<int>", array(context.IntType())},
      // bool has int's kind, so it shares int's container.
      {"array<bool>", array(context.IntType())},
      {"array<vector>", array(context.VectorType())},
      {"set<string>", ContainerInstantiation(ContainerKind::kSet, context.StringType())},
      {"map<string,int>",
       ContainerInstantiation(ContainerKind::kMap, context.StringType(), context.IntType())},
      {"map<typename,vector>",
       ContainerInstantiation(ContainerKind::kMap, context.TypenameType(), context.VectorType())},
      // Unsupported kinds.
      {"set<vector>", -1},
      {"map<float,int>", -1},
      {"map<vector,int>", -1},
      {"array<void>", -1},
      // Malformed or unknown.
      {"array", -1},
      {"array<int", -1},
      {"array<>", -1},
      {"array<Nowhere>", -1},
      {"map<int>", -1},
      {"map<int,Nowhere>", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstantiationOf(c.name), c.expected) << c.name;
  }
}

TEST_F(ContainerTemplates, NestedContainerValueIsAWeakReference) {
  // The value type runs from the first comma to the last ">"; array<int>
  // is a managed class once it exists, so the map keeps weak references.
  EXPECT_EQ(InstantiationOf("map<string,array<int>>"), -1);
  // The same map name was refused just above because array<int> was not registered yet. This call
  // registers it, so the order of these checks matters.
  ASSERT_GE(InstantiationOf("array<int>"), 0);
  EXPECT_EQ(InstantiationOf("map<string,array<int>>"),
            ContainerInstantiation(ContainerKind::kMap, ElementVariant::kString,
                                   ElementVariant::kManaged));
  EXPECT_EQ(InstantiationOf("array<array<int>>"),
            ContainerInstantiation(ContainerKind::kArray, ElementVariant::kManaged));
}

TEST_F(ContainerTemplates, ScriptsNameContainersAndDeriveFromThem) {
  const CompiledModule compiled = CompileSource(
      context, nullptr,
      {{"boxes.c",
        "class Scores : map<string,int>\n{\n int m_Best;\n};\n"
        "array<int> g_Numbers;\nmap<string,array<int>> g_Lists;\nScores g_Scores;\n"
        "void main()\n{\n g_Numbers = new array<int>;\n g_Scores = new Scores;\n}\n"}},
      true);
  // Compile errors are reported before the ASSERT below ends the test, so that a failure shows
  // their texts.
  for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(compiled.ok);
  Class* numbers = context.FindClass("array<int>", true);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(numbers->BaseClass(), context.ArrayTemplate());
  // main() never creates this map; declaring g_Lists with the type is enough to make the class.
  ASSERT_NE(context.FindClass("map<string,array<int>>", true), nullptr);

  ASSERT_EQ(RunGlobal(context, *compiled.module, "main"), "");
  // The global holds a weak pointer tracker, not the object itself, so the instance is reached
  // through Target().
  auto* tracker = static_cast<WeakPtrTracker*>(GlobalOf(*compiled.module, "g_Scores")->value.p);
  ASSERT_NE(tracker, nullptr);
  // The cast shows that the script's own class is built on the native string-to-int map, while its
  // class name below is still "Scores".
  auto* scores = dynamic_cast<ScriptMapOfStringInt*>(tracker->Target());
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores->Count(), 0);
  EXPECT_STREQ(scores->GetClass()->Name(), "Scores");
  // The script creates both objects with plain new and never deletes them, so the test does it
  // once the checks are done.
  context.DeleteInstance(scores, false);
  auto* numbers_tracker =
      static_cast<WeakPtrTracker*>(GlobalOf(*compiled.module, "g_Numbers")->value.p);
  ASSERT_NE(numbers_tracker, nullptr);
  context.DeleteInstance(dynamic_cast<Instance*>(numbers_tracker->Target()), false);
}

// A context outlives the modules compiled into it: an instantiation of a
// module's class goes with the module, one of built-in types stays.
TEST_F(ContainerTemplates, ModuleClassInstantiationsGoWithTheModule) {
  // main() returns 2: x is found at index 0, "a" maps to 1, "b" is absent and adds 0, and nested
  // holds 1 element.
  const std::string program =
      "class Item\n{\n}\n"
      "int main()\n{\n"
      "autoptr Item x = new Item();\n"
      "autoptr array<Item> a = new array<Item>();\n"
      "a.Insert(x);\n"
      "autoptr array<array<Item>> nested = new array<array<Item>>();\n"
      "nested.Insert(a);\n"
      "autoptr map<string, int> m = new map<string, int>();\n"
      "m.Insert(\"a\", 1);\n"
      "return a.Find(x) + m.Get(\"a\") + m.Contains(\"b\") + nested.Count();\n}\n";
  Class* keptMap = nullptr;
  size_t typesAfterFirst = 0;
  // The first pass records the map class and the number of types; the two later passes must meet
  // the same values again.
  for (int compile = 0; compile < 3; ++compile) {
    SCOPED_TRACE(compile);
    const CompiledModule compiled = CompileSource(context, nullptr, {{"items.c", program}});
    for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(compiled.ok);
    ASSERT_EQ(RunGlobal(context, *compiled.module, "main"), "");
    EXPECT_EQ(ResultOf(*compiled.module, "main")->value.i, 2);
    ASSERT_NE(context.FindClass("array<Item>", true), nullptr);
    // Dropping the module's reference is the step under test. The result of main() is read before
    // it, as it lives in the module.
    compiled.module->ReleaseRef();

    EXPECT_EQ(context.FindClass("array<Item>", true), nullptr);
    EXPECT_EQ(context.FindClass("array<array<Item>>", true), nullptr);
    // The generic class keeps its own list of instantiations, so a lookup by name alone would not
    // reveal an entry left behind there.
    for (const Class* made : context.ArrayTemplate()->instantiations) {
      EXPECT_STRNE(made->Name(), "array<Item>");
    }
    // The script writes "map<string, int>" with a space, yet the class is found under the name
    // without it.
    Class* const map = context.FindClass("map<string,int>", true);
    ASSERT_NE(map, nullptr);
    if (compile == 0) {
      keptMap = map;
      typesAfterFirst = context.Types().size();
    }
    EXPECT_EQ(map, keptMap);
    // The dropped instantiations' slots are reused, not added to.
    EXPECT_EQ(context.Types().size(), typesAfterFirst);
  }
}

// Unlike "map<string,int>" in the Scores class above, a bare "map" has no element types and must
// be refused as a base.
TEST_F(ContainerTemplates, GenericContainerCannotBeABase) {
  const CompiledModule compiled =
      CompileSource(context, nullptr, {{"bad.c", "class Plain : map\n{\n int m_N;\n};\n"}}, true);
  EXPECT_FALSE(compiled.ok);
  // The message may stand anywhere in the list and inside a longer text, so each error is searched
  // for it.
  bool named = false;
  for (const std::string& error : compiled.errors) {
    named = named || error.find("Can't inherit class 'Plain'") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

// The methods bound to the generic classes, called on a container made
// from its written name.
struct ContainerMethods : ContainerTemplates {
  // A member rather than a local, because the object has to outlive Make() and serve the calls
  // that follow.
  alignas(16) char memory[kMapNativeSize] = {};
  Instance* instance = nullptr;
  Variable result;

  // Meant for one call per test: a second would build over the first object without ending it.
  void Make(const char* name) {
    Class* cls = GenericOf(name)->CreateDerivedClass(context, name, 0);
    ASSERT_NE(cls, nullptr);
    context.AddType(cls);
    instance = cls->ConstructInstance(memory);
  }
  // Runs before the members and the base fixture are destroyed, so both the buffer and the context
  // still exist while the object is torn down.
  ~ContainerMethods() override {
    if (instance != nullptr) instance->~Instance();
  }
  // Calls a bound method the way its native handler expects: one pointer per argument, each to the
  // caller's variable, and a result slot. The method is looked up on the generic class, not on the
  // instantiation.
  int32_t Call(const char* method, std::vector<void*> arguments = {}) {
    TemplatedClass* generic = GenericOf(instance->GetClass()->Name());
    const int32_t index = generic->FindFunctionIndex(method);
    EXPECT_GE(index, 0) << method;
    // EXPECT_GE doesn't stop the function, so a missing method must leave here before the index is
    // used.
    if (index < 0) return INT32_MIN;
    using Handler = void (*)(Instance*, void**, Variable*);
    const auto handler =
        reinterpret_cast<Handler>(generic->Functions()[static_cast<size_t>(index)]->code);
    // Preset to a value no test expects, so a handler that writes no result isn't mistaken for one
    // answering 0 or -1.
    result.value.i = INT32_MIN;
    handler(instance, arguments.data(), &result);
    return result.value.i;
  }
};

TEST_F(ContainerMethods, ArrayRemoveFillsTheGapWithTheLast) {
  Make("array<int>");
  for (int32_t value : {3, 1, 2}) Call("Insert", {&value});
  // Remove takes an index, not a value: from [3, 1, 2] it drops the 3, moves the last element 2
  // into slot 0 and answers the new count, 2.
  int32_t first = 0;
  EXPECT_EQ(Call("Remove", {&first}), 2);
  int32_t two = 2;
  EXPECT_EQ(Call("Find", {&two}), 0);  // [2, 1]
  EXPECT_EQ(Call("Count"), 2);
  EXPECT_EQ(Call("RemoveOrdered", {&first}), 1);
  int32_t one = 1;
  EXPECT_EQ(Call("Find", {&one}), 0);
  Call("Clear");
  EXPECT_EQ(Call("Count"), 0);
}

TEST_F(ContainerMethods, SetInsertAnswersCountLessOne) {
  Make("set<int>");
  int32_t two = 2;
  int32_t one = 1;
  EXPECT_EQ(Call("Insert", {&two}), 0);
  EXPECT_EQ(Call("Insert", {&one}), 1);
  // The repeated 2 is refused, so the count stays 2 and the answer is 1 again. That happens to be
  // its index in [1, 2], but the first insert of 1 also answered 1 while landing at index 0.
  EXPECT_EQ(Call("Insert", {&two}), 1);
  EXPECT_EQ(Call("Find", {&two}), 1);
  int32_t first = 0;
  EXPECT_EQ(Call("Remove", {&first}), 1);
  EXPECT_EQ(Call("Find", {&two}), 0);
}

TEST_F(ContainerMethods, MapInsertKeepsAPresentKeyAndIteratesFromBeginToEnd) {
  Make("map<int,int>");
  EXPECT_EQ(Call("Begin"), Call("End"));  // an empty map walks no pass
  int32_t key = 7;
  int32_t first = 1;
  int32_t second = 2;
  EXPECT_EQ(Call("Insert", {&key, &first}), 1);
  // Answers 0 because key 7 is present; the count of 1 below shows that no second entry was made.
  EXPECT_EQ(Call("Insert", {&key, &second}), 0);
  EXPECT_EQ(Call("Count"), 1);
  EXPECT_EQ(Call("Contains", {&key}), 1);
  // Next takes the iterator by address like any other argument. With one entry, a single step from
  // Begin must reach End.
  int32_t iterator = Call("Begin");
  EXPECT_NE(iterator, Call("End"));
  EXPECT_EQ(Call("Next", {&iterator}), Call("End"));
}

}  // namespace
}  // namespace zrn::test
