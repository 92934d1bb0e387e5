#include <gtest/gtest.h>

#include <new>
#include <string>

#include "src/script/classes/contact.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/host/entity_events.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/log_print.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::GlobalOf;

constexpr uint32_t kTouch = 1;
constexpr uint32_t kInit = 2;
constexpr uint32_t kExtra = 4;

// An entity is deleted once its script member "m_Deleted" is set.
class MemberDeletedAccess final : public ScriptEntityAccess {
 public:
  bool IsDeleted(const Instance& entity) const override {
    const auto* const flag =
        static_cast<const int32_t*>(const_cast<Instance&>(entity).FindVarPtr("m_Deleted"));
    return flag != nullptr && *flag != 0;
  }
  bool Describe(const Instance&, std::string& name, int64_t& id) const override {
    name = "crate";
    id = 0x100000001;
    return true;
  }
};

// The entity layer lies above the script host: here an entity class builds
// a plain managed instance.
Instance* ConstructManagedEntity(void* memory) {
  return new (memory) ManagedInstance(nullptr);
}
const EntityConstruction kManagedEntityConstruction{static_cast<uint32_t>(sizeof(ManagedInstance)),
                                                    &ConstructManagedEntity};

constexpr const char* kEntityClasses =
    "int g_log;\n"
    "int g_extra;\n"
    "IEntity g_other;\n"
    "class IEntity\n"
    "{\n"
    "\tint m_Deleted;\n"
    "\tevent int EOnTouch(IEntity other, int extra);\n"
    "\tevent int EOnInit(IEntity other, int extra);\n"
    "\tevent int EOnExtra(IEntity other, int extra);\n"
    "};\n"
    "class Base : IEntity\n"
    "{\n"
    "\toverride int EOnTouch(IEntity other, int extra) { g_log = g_log * 10 + 1; g_extra = extra; "
    "g_other = other; return 1; }\n"
    "};\n"
    "class Middle : Base\n"
    "{\n"
    "};\n"
    "class Leaf : Middle\n"
    "{\n"
    "\toverride int EOnTouch(IEntity other, int extra) { g_log = g_log * 10 + 2; return 2; }\n"
    "\toverride int EOnExtra(IEntity other, int extra) { g_log = g_log * 10 + 3; return 7; }\n"
    "};\n"
    "class Doomed : Base\n"
    "{\n"
    "\toverride int EOnTouch(IEntity other, int extra) { g_log = g_log * 10 + 5; m_Deleted = 1; "
    "return 5; }\n"
    "};\n"
    "class DoomedLeaf : Doomed\n"
    "{\n"
    "\toverride int EOnTouch(IEntity other, int extra) { g_log = g_log * 10 + 6; return 6; }\n"
    "};\n";

class EntityEventsTest : public test::HostFixture {
 protected:
  void SetUp() override {
    SetScriptEntityAccess(&access_);
    InstallEntityConstruction(&kManagedEntityConstruction);
  }
  void TearDown() override {
    for (Instance* instance : instances_) context_->DeleteInstance(instance, false);
    InstallEntityConstruction(nullptr);
    SetScriptEntityAccess(nullptr);
  }

  void Compile(const std::string& source) {
    Write("scripts/entities.c", source);
    ASSERT_TRUE(CompileRoot({"scripts/entities.c"}))
        << ::testing::PrintToString(ScriptLines(kLogError));
  }
  Instance* Entity(const char* className) {
    Class* const cls = context_->FindClass(className, false);
    EXPECT_NE(cls, nullptr) << className;
    if (cls == nullptr) return nullptr;
    Instance* const instance = context_->CreateClassInstance(*cls, true);
    instances_.push_back(instance);
    return instance;
  }
  int32_t Send(Instance* target, uint32_t event, Instance* other = nullptr, int64_t extra = 0) {
    GlobalOf(*context_, "g_log")->value.i = 0;
    return context_->EntityEventHandler().HandleEvent(EntityEventRecord{target, other, event, extra});
  }
  int32_t Log() { return GlobalOf(*context_, "g_log")->value.i; }

  MemberDeletedAccess access_;
  std::vector<Instance*> instances_;
};

TEST_F(EntityEventsTest, EveryDistinctImplementationOfTheChainRunsOnceBaseFirst) {
  Compile(kEntityClasses);
  Instance* const leaf = Entity("Leaf");
  Instance* const other = Entity("Base");
  EXPECT_EQ(Send(leaf, kTouch, other, 0x700000009), 2) << "the entity's own method answers last";
  EXPECT_EQ(Log(), 12) << "Base, inherited unchanged by Middle, then Leaf";
  EXPECT_EQ(GlobalOf(*context_, "g_extra")->value.i, 9);
  // Entities are managed: the global holds the other entity's tracker.
  const auto* const tracker = static_cast<WeakPtrTracker*>(GlobalOf(*context_, "g_other")->value.p);
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(dynamic_cast<Instance*>(tracker->Target()), other);

  EXPECT_EQ(Send(Entity("Middle"), kTouch), 1);
  EXPECT_EQ(Log(), 1);
}

TEST_F(EntityEventsTest, AnEventGoesByItsHighestBitAndAnUnimplementedEventRunsNothing) {
  Compile(kEntityClasses);
  Instance* const leaf = Entity("Leaf");
  EXPECT_EQ(Send(leaf, kTouch | kExtra), 7);
  EXPECT_EQ(Log(), 3);
  EXPECT_EQ(Send(leaf, kInit | kTouch), 0);
  EXPECT_EQ(Log(), 0);
  EXPECT_EQ(Send(leaf, 0), 0);
}

// A class that does not descend from the entity class holds its own
// methods where the events' would be: an event runs none of them.
TEST_F(EntityEventsTest, AClassWithoutTheEntityEventsRunsNothingInTheirPlace) {
  Compile(std::string(kEntityClasses) +
          "class Plain\n{\n\tint m_Deleted;\n"
          "\tint Orientation(IEntity other, int extra) { g_log = 9; return 9; }\n"
          "\tint Position(IEntity other, int extra) { g_log = 8; return 8; }\n"
          "\tint Scale(IEntity other, int extra) { g_log = 7; return 7; }\n};\n");
  Instance* const plain = Entity("Plain");
  for (const uint32_t event : {kTouch, kInit, kExtra}) {
    EXPECT_EQ(Send(plain, event), 0) << event;
    EXPECT_EQ(Log(), 0) << event;
  }
  // The entity classes still hear theirs.
  EXPECT_EQ(Send(Entity("Leaf"), kExtra), 7);
}

TEST_F(EntityEventsTest, AMethodThatDeletesItsEntityStopsTheWalkAndItsValueIsReturned) {
  Compile(kEntityClasses);
  EXPECT_EQ(Send(Entity("DoomedLeaf"), kTouch), 5);
  EXPECT_EQ(Log(), 15) << "Base and Doomed ran; DoomedLeaf's own method did not";
}

TEST_F(EntityEventsTest, AChainLongerThanSixtyFourClassesRunsEveryImplementation) {
  std::string source =
      "int g_log;\nint g_count;\n"
      "class IEntity\n{\n\tint m_Deleted;\n\tevent int EOnTouch(IEntity other, int extra);\n};\n"
      "class C0 : IEntity\n{\n\toverride int EOnTouch(IEntity other, int extra) { g_count = "
      "g_count + 1; return 0; }\n};\n";
  for (int n = 1; n < 70; ++n) {
    source += "class C" + std::to_string(n) + " : C" + std::to_string(n - 1) +
              "\n{\n\toverride int EOnTouch(IEntity other, int extra) { g_count = g_count + 1; "
              "return " +
              std::to_string(n) + "; }\n};\n";
  }
  Compile(source);
  EXPECT_EQ(Send(Entity("C69"), kTouch), 69);
  EXPECT_EQ(GlobalOf(*context_, "g_count")->value.i, 70);
}

TEST_F(EntityEventsTest, AnErrorReportNamesTheEntityBehindThis) {
  Compile(kEntityClasses);
  std::string text;
  Class* const entityClass = context_->EntityClass();
  ASSERT_EQ(entityClass, context_->FindClass("IEntity", false))
      << "the engine types declare the entity class";
  context_->SetEntityClass(nullptr);
  EXPECT_FALSE(context_->DescribeInstance(*Entity("Leaf"), text))
      << "without the entity class the context names no entity";
  context_->SetEntityClass(entityClass);
  EXPECT_TRUE(context_->DescribeInstance(*Entity("Leaf"), text));
  EXPECT_EQ(text, "\nEntity name:'crate' id:4294967297\n");
}

// The contact event's word reaches a parameter of the record's class only
// when it is the installed record; an int parameter keeps the int.
TEST_F(EntityEventsTest, OnlyTheInstalledContactReachesAContactParameter) {
  constexpr uint32_t kContact = 0x4000;
  std::string source = "int g_log;\nContact g_contact;\nint g_word;\nclass Contact\n{\n\tfloat Impulse;\n};\n"
                       "class IEntity\n{\n\tint m_Deleted;\n";
  for (int bit = 0; bit < 14; ++bit) source += "\tevent int E" + std::to_string(bit) + "(IEntity other, int extra);\n";
  source +=
      "\tevent int EOnContact(IEntity other, Contact extra);\n};\n"
      "class Listener : IEntity\n{\n\toverride int EOnContact(IEntity other, Contact extra) { g_contact = extra; "
      "return 1; }\n\toverride int E0(IEntity other, int extra) { g_word = extra; return 1; }\n};\n";
  Compile(source);
  Class* const contactClass = context_->FindClass("Contact", false);
  ASSERT_NE(contactClass, nullptr);
  Contact installed(contactClass);
  Contact stranger(contactClass);
  InstallContactRecord(&installed, false);
  Instance* const listener = Entity("Listener");
  const auto word = [](const void* pointer) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer)); };
  const struct {
    const char* what;
    int64_t extra;
    const Instance* received;
  } cases[] = {{"the installed record", word(&installed), &installed},
               {"no record", 0, nullptr},
               {"a contact that is not the record", word(&stranger), nullptr},
               {"a plain number", 0x1234, nullptr}};
  for (const auto& row : cases) {
    GlobalOf(*context_, "g_contact")->value.p = &stranger;
    EXPECT_EQ(Send(listener, kContact, nullptr, row.extra), 1) << row.what;
    EXPECT_EQ(GlobalOf(*context_, "g_contact")->value.p, row.received) << row.what;
  }
  EXPECT_EQ(Send(listener, 1, nullptr, 0x700000009), 1);
  EXPECT_EQ(GlobalOf(*context_, "g_word")->value.i, 9) << "an int parameter keeps the low word";
  GlobalOf(*context_, "g_contact")->value.p = nullptr;
  InstallContactRecord(nullptr, false);
}

}  // namespace
}  // namespace zrn
