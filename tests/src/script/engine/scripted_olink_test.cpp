#include "src/script/classes/scripted_olink.h"

#include <gtest/gtest.h>

#include "src/script/vm/script_context.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

// A world object that scripts can hold: a script instance with an id.
class FakeWorldObject : public Instance, public LinkedObject {
 public:
  explicit FakeWorldObject(uint64_t id) : Instance(InstanceNoClass), id_(id) {}
  uint64_t ObjectId() const override { return id_; }
  void* NetworkPart() override { return &networkPart_; }
  void Vanish() { ReportGone(); }

 private:
  uint64_t id_;
  int networkPart_ = 0;
};

class LinkTest : public ContextFixture {
 protected:
  LinkTest() {
    linkClass = new ScriptedOLinkClass(context.CanonicalName("Link"), &context,
                                       context.NextTypeIndex(), context.RootClass());
    EXPECT_TRUE(context.RegisterClass(linkClass, kTypeEngineDeclared));
  }
  ScriptedOLink& NewLink() {
    return dynamic_cast<ScriptedOLink&>(*context.CreateClassInstance(*linkClass, false));
  }
  ScriptedOLinkClass* linkClass = nullptr;
};

TEST_F(LinkTest, NeverSetLinkGetsNull) {
  ScriptedOLink& link = NewLink();
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_EQ(link.Link().LockCount(), 1) << "a new link is locked once";
  link.Release();
}

TEST_F(LinkTest, GetFollowsTheObjectUntilItReportsItselfGone) {
  FakeWorldObject object(42);
  ScriptedOLink& link = NewLink();
  link.Init(&object);
  EXPECT_EQ(link.Get(), &object);
  EXPECT_EQ(link.Link().Tracker().ObjectId(), 42u);
  EXPECT_EQ(link.Link().Tracker().NetworkPart(), object.NetworkPart());
  object.Vanish();
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_EQ(link.Link().Tracker().NetworkPart(), nullptr);
  link.Release();
}

TEST_F(LinkTest, LinksToOneObjectShareItsTrackerAndSurviveTheObject) {
  ScriptedOLink& first = NewLink();
  ScriptedOLink& second = NewLink();
  {
    FakeWorldObject object(7);
    first.Init(&object);
    second.Init(&object);
    EXPECT_EQ(&first.Link().Tracker(), &second.Link().Tracker());
    EXPECT_EQ(first.Link().Tracker().Count(), 3) << "the object and two links";
  }
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Link().Tracker().Count(), 2) << "the object dropped its reference";
  first.Release();
  second.Release();
}

TEST_F(LinkTest, ReinitAndDestructionReleaseBothTrackers) {
  const int32_t nullStart = ObjectSoftLinkTracker::Null().Count();
  FakeWorldObject first(1);
  FakeWorldObject second(2);
  const ObjectSoftLinkTracker& firstTracker = first.Tracker();
  const ObjectSoftLinkTracker& secondTracker = second.Tracker();
  ScriptedOLink& link = NewLink();
  EXPECT_EQ(ObjectSoftLinkTracker::Null().Count(), nullStart + 1);
  link.Init(&first);
  EXPECT_EQ(ObjectSoftLinkTracker::Null().Count(), nullStart);
  link.Init(&second);
  EXPECT_EQ(firstTracker.Count(), 1) << "only the object's own reference is left";
  EXPECT_EQ(secondTracker.Count(), 2);
  EXPECT_EQ(link.Link().LockCount(), 1) << "assignment unlocks the old link and locks once";
  link.Release();
  EXPECT_EQ(secondTracker.Count(), 1);
  EXPECT_EQ(ObjectSoftLinkTracker::Null().Count(), nullStart);
}

TEST_F(LinkTest, InitWithAnInstanceThatIsNoWorldObjectLinksNothing) {
  FakeWorldObject object(3);
  ScriptedOLink& link = NewLink();
  link.Init(&object);
  Instance* plain = context.CreateClassInstance(*context.RootClass(), false);
  link.Init(plain);
  EXPECT_EQ(link.Get(), nullptr);
  link.Init(nullptr);
  EXPECT_EQ(link.Get(), nullptr);
  plain->Release();
  link.Release();
}

TEST_F(LinkTest, InstantiationsKeepTheNativeLinkAndTheNativesBind) {
  Class* derived = linkClass->CreateDerivedClass(context, context.CanonicalName("Link<Class>"), 0);
  context.AddType(derived);
  EXPECT_NE(dynamic_cast<ScriptedOLinkClass*>(derived), nullptr);
  EXPECT_EQ(derived->NativeSize(), sizeof(ScriptedOLink));
  Instance* instance = context.CreateClassInstance(*derived, false);
  EXPECT_NE(dynamic_cast<ScriptedOLink*>(instance), nullptr);
  instance->Release();

  EXPECT_TRUE(ScriptedOLinkClass::BindNatives(context, *linkClass));
  for (const char* name : {"Init", "Get"}) {
    const int32_t index = linkClass->FindFunctionIndex(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_NE(linkClass->Functions()[static_cast<size_t>(index)]->flags & kFuncInternal, 0u)
        << name;
  }
  // Through the bound handlers, as a script call reaches them.
  FakeWorldObject object(5);
  ScriptedOLink& link = NewLink();
  Instance* argument = &object;
  void* arguments[] = {&argument};
  Variable result;
  auto method = [&](const char* name) {
    return reinterpret_cast<ScriptContext::InternalMethod>(
        linkClass->Functions()[static_cast<size_t>(linkClass->FindFunctionIndex(name))]->code);
  };
  method("Init")(&link, arguments, &result);
  method("Get")(&link, nullptr, &result);
  EXPECT_EQ(result.value.p, &object);
  link.Release();
}

}  // namespace
}  // namespace zrn
