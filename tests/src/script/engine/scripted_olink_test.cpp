/*
 * Checks that a script link answers with the object it was given only while a link factory is
 * installed, and that classes derived from the link class still build the native link type. The
 * fixture registers the link class with its context. A test that wants remembering links installs
 * the factory before it creates them, and the fixture's destructor takes it out again.
 */
#include "src/script/classes/scripted_olink.h"

#include <gtest/gtest.h>

#include "src/script/vm/script_context.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

// A link that remembers the instance it was given, as the object layer's
// link to a world object does while the object lives.
class RememberingLink final : public ScriptObjectLink {
 public:
  // Keeps the bare pointer and takes no reference, so the object must stay alive for as long as
  // the result of Get is used.
  void Set(Instance* object) override { object_ = object; }
  Instance* Get() const override { return object_; }

 private:
  Instance* object_ = nullptr;
};

std::unique_ptr<ScriptObjectLink> MakeRememberingLink() { return std::make_unique<RememberingLink>(); }

class LinkTest : public ContextFixture {
 protected:
  LinkTest() {
    linkClass = new ScriptedOLinkClass(context.CanonicalName("Link"), &context,
                                       context.NextTypeIndex(), context.RootClass());
    EXPECT_TRUE(context.RegisterClass(linkClass, kTypeEngineDeclared));
  }
  // The factory is installed through a free function rather than on the context, so it is reset
  // after each test. Otherwise the test that expects an unlinked null could depend on which test
  // ran before it.
  ~LinkTest() override { InstallScriptObjectLinkFactory(nullptr); }
  // The caller releases the instance. Casting to a reference throws if the class built another
  // native type, so a wrong instance ends the test here.
  ScriptedOLink& NewLink() {
    return dynamic_cast<ScriptedOLink&>(*context.CreateClassInstance(*linkClass, false));
  }
  ScriptedOLinkClass* linkClass = nullptr;
};

TEST_F(LinkTest, WithoutTheObjectLayerALinkLinksNothing) {
  ScriptedOLink& link = NewLink();
  Instance* plain = context.CreateClassInstance(*context.RootClass(), false);
  link.Init(plain);
  EXPECT_EQ(link.Get(), nullptr);
  plain->Release();
  link.Release();
}

TEST_F(LinkTest, InstantiationsKeepTheNativeLinkAndTheNativesBind) {
  InstallScriptObjectLinkFactory(&MakeRememberingLink);
  Class* derived = linkClass->CreateDerivedClass(context, context.CanonicalName("Link<Class>"), 0);
  context.AddType(derived);
  EXPECT_NE(dynamic_cast<ScriptedOLinkClass*>(derived), nullptr);
  EXPECT_EQ(derived->NativeSize(), sizeof(ScriptedOLink));
  Instance* instance = context.CreateClassInstance(*derived, false);
  EXPECT_NE(dynamic_cast<ScriptedOLink*>(instance), nullptr);
  instance->Release();

  EXPECT_TRUE(ScriptedOLinkClass::BindNatives(context, *linkClass));
  for (const char* name : {"Init", "Get"}) {
    // A negative index means the name was not found. The assertion stops the test before the index
    // is converted to size_t, where -1 would become a huge subscript.
    const int32_t index = linkClass->FindFunctionIndex(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_NE(linkClass->Functions()[static_cast<size_t>(index)]->flags & kFuncInternal, 0u)
        << name;
  }
  // Through the bound handlers, as a script call reaches them.
  Instance* object = context.CreateClassInstance(*context.RootClass(), false);
  ScriptedOLink& link = NewLink();
  Instance* argument = object;
  // The handler takes an array of pointers to argument values. The value here is itself an object
  // pointer, so the entry is the address of that pointer and not the object's own address.
  void* arguments[] = {&argument};
  Variable result;
  auto method = [&](const char* name) {
    return reinterpret_cast<ScriptContext::InternalMethod>(
        linkClass->Functions()[static_cast<size_t>(linkClass->FindFunctionIndex(name))]->code);
  };
  method("Init")(&link, arguments, &result);
  method("Get")(&link, nullptr, &result);
  EXPECT_EQ(result.value.p, object);
  link.Release();
  object->Release();
}

}  // namespace
}  // namespace zrn
