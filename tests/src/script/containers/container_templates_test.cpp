// Concrete container classes made from their written names, by the generic
// descriptors directly and by the compiler when a script names one.

#include <gtest/gtest.h>

#include <string>

#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

struct ContainerTemplates : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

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
    EXPECT_EQ(cls->BaseClass(), generic) << name;
    EXPECT_STREQ(cls->Name(), name.c_str());
    EXPECT_EQ(cls->Flags() & (kTypeManaged | kTypeTemplated), kTypeManaged | kTypeTemplated);
    context.AddType(cls);
    alignas(16) char memory[kMapNativeSize] = {};
    Instance* instance = cls->ConstructInstance(memory);
    int32_t id = -1;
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
  for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(compiled.ok);
  Class* numbers = context.FindClass("array<int>", true);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(numbers->BaseClass(), context.ArrayTemplate());
  ASSERT_NE(context.FindClass("map<string,array<int>>", true), nullptr);

  ASSERT_EQ(RunGlobal(context, *compiled.module, "main"), "");
  auto* tracker = static_cast<WeakPtrTracker*>(GlobalOf(*compiled.module, "g_Scores")->value.p);
  ASSERT_NE(tracker, nullptr);
  auto* scores = dynamic_cast<ScriptMapOfStringInt*>(tracker->Target());
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores->Count(), 0);
  EXPECT_STREQ(scores->GetClass()->Name(), "Scores");
  context.DeleteInstance(scores, false);
  auto* numbers_tracker =
      static_cast<WeakPtrTracker*>(GlobalOf(*compiled.module, "g_Numbers")->value.p);
  ASSERT_NE(numbers_tracker, nullptr);
  context.DeleteInstance(dynamic_cast<Instance*>(numbers_tracker->Target()), false);
}

TEST_F(ContainerTemplates, GenericContainerCannotBeABase) {
  const CompiledModule compiled =
      CompileSource(context, nullptr, {{"bad.c", "class Plain : map\n{\n int m_N;\n};\n"}}, true);
  EXPECT_FALSE(compiled.ok);
  bool named = false;
  for (const std::string& error : compiled.errors) {
    named = named || error.find("Can't inherit class 'Plain'") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace zrn::test
