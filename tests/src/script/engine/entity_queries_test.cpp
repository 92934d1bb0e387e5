/*
 * Exercises the script filter of a trace and the collector of a sphere query by calling them
 * directly on entities, with no world search behind them. SetUp resolves a script function from a
 * context, an instance and a function number; Accept then calls it for one entity and turns its
 * int result into a yes or no. Compiled script globals carry values into the filter functions and
 * show what they received. The last test checks a contact record's constructor on its own.
 */
#include "src/script/engine/entity_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/script/classes/contact.h"
#include "src/script/classes/managed_classes.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "src/script/host/quillon_script_context.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::GlobalOf;

// Creates entities through the script context and remembers them, so that a test can take plain
// references and leave the deletion to the fixture.
class EntityQueriesTest : public test::HostFixture {
 protected:
  // Runs before the base fixture is torn down, while context_ can still delete the instances.
  ~EntityQueriesTest() override {
    for (Instance* entity : entities_) context_->DeleteInstance(entity, false);
  }
  test::PlacedEntity& NewEntity(const char* className, uint32_t flags = 0) {
    Class* cls = context_->FindClass(className, false);
    EXPECT_NE(cls, nullptr) << className;
    Instance* instance = context_->CreateClassInstance(*cls, false);
    entities_.push_back(instance);
    auto& entity = test::Placed(*instance);
    entity.SetFlags(flags, false);
    return entity;
  }
  // Function numbers start at 1: the function at index 0 has number 1.
  uint16_t GlobalNumber(const char* name) const {
    return static_cast<uint16_t>(context_->FindFunctionIndex(name) + 1);
  }
  std::vector<Instance*> entities_;
};

TEST_F(EntityQueriesTest, FilterCallsTheFunctionWithWhatItsParametersAskFor) {
  Write("scripts/filters.c",
        "int g_calls;\n"
        "IEntity g_seen;\n"
        "vector g_start;\n"
        "vector g_end;\n"
        "int g_answer;\n"
        "int NoParameters() { g_calls = g_calls + 1; return g_answer; }\n"
        "int EntityOnly(IEntity e) { g_seen = e; return 1; }\n"
        "int Everything(IEntity e, vector s, vector f) { g_start = s; g_end = f; return 0; }\n");
  ASSERT_TRUE(CompileRoot({"scripts/filters.c"}));
  Entity& crate = NewEntity("IEntity");
  API::MTraceScriptCallback trace;
  // One distinct component in each vector, so that swapped start and end points would show in
  // g_start and g_end.
  trace.start[0] = 1;
  trace.end[2] = 5;

  // g_answer is still 0 at the first Accept and 7 at the second, so the same function refuses and
  // then accepts. The counter reaching 2 proves that it ran both times.
  ASSERT_TRUE(trace.SetUp(*context_, {context_, nullptr, GlobalNumber("NoParameters"), 0}));
  EXPECT_FALSE(trace.Accept(crate, trace)) << "a zero result refuses the entity";
  GlobalOf(*context_, "g_answer")->value.i = 7;
  EXPECT_TRUE(trace.Accept(crate, trace));
  EXPECT_EQ(GlobalOf(*context_, "g_calls")->value.i, 2);

  ASSERT_TRUE(trace.SetUp(*context_, {context_, nullptr, GlobalNumber("EntityOnly"), 0}));
  EXPECT_TRUE(trace.Accept(crate, trace));
  // The global holds a tracker, not the entity's address, so the entity is compared through
  // Target().
  const auto* seen = static_cast<WeakPtrTracker*>(GlobalOf(*context_, "g_seen")->value.p);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(dynamic_cast<Entity*>(seen->Target()), &crate);

  ASSERT_TRUE(trace.SetUp(*context_, {context_, nullptr, GlobalNumber("Everything"), 0}));
  // The refusal comes from the function's own result of 0; the globals read below show that it did
  // run.
  EXPECT_FALSE(trace.Accept(crate, trace));
  const auto* start = static_cast<const float*>(GlobalOf(*context_, "g_start")->value.p);
  const auto* end = static_cast<const float*>(GlobalOf(*context_, "g_end")->value.p);
  EXPECT_EQ(start[0], 1.0f);
  EXPECT_EQ(end[2], 5.0f);
}

TEST_F(EntityQueriesTest, AnEmptyBoundInstanceReportsNullPointerErrorAndAcceptsAll) {
  Write("scripts/bound.c", "class Picker { int Pick() { return 0; } };\n");
  ASSERT_TRUE(CompileRoot({"scripts/bound.c"}));
  Entity& crate = NewEntity("IEntity");
  // The address handed to SetUp is valid, but the instance pointer stored there is null. Pick
  // would return 0 and refuse, so the acceptance below shows that it was not called.
  Instance* empty = nullptr;
  API::MTraceScriptCallback trace;
  EXPECT_FALSE(trace.SetUp(*context_, {context_, &empty, 1, 0}));
  EXPECT_STREQ(context_->LastError(), "NullPointerError");
  EXPECT_EQ(trace.Function(), nullptr);
  EXPECT_TRUE(trace.Accept(crate, trace));
}

TEST_F(EntityQueriesTest, SphereIteratorKeepsCapacityAndRequiredFlags) {
  constexpr uint32_t kVisible = 1;
  constexpr uint32_t kSolid = 2;
  std::vector<Entity*> matching;
  for (int n = 0; n < 5; ++n) matching.push_back(&NewEntity("IEntity", kVisible | kSolid));
  Entity& visibleOnly = NewEntity("IEntity", kVisible);
  test::PlacedEntity& deletedButSolid = NewEntity("IEntity", kSolid);
  deletedButSolid.MarkDeleted();

  Entity* output[3] = {};
  API::SphereEntityIterator iterator(output, 3, kVisible | kSolid);
  // Each required bit must be present: flags 1 against the mask 3 leave 1, which is not 3.
  EXPECT_FALSE(iterator.Accept(visibleOnly));
  EXPECT_FALSE(iterator.Accept(deletedButSolid));
  uint32_t pushed = 0;
  for (Entity* entity : matching) {
    // Accept goes on saying yes after the output is full. Push is what enforces the capacity: of
    // five matching entities the first three are stored and the last two refused.
    ASSERT_TRUE(iterator.Accept(*entity));
    if (iterator.Push(*entity)) ++pushed;
  }
  EXPECT_EQ(pushed, 3u);
  EXPECT_EQ(iterator.Count(), 3u);
  EXPECT_EQ(output[2], matching[2]);
}

TEST(ContactTest, StartsZeroed) {
  alignas(Contact) unsigned char memory[sizeof(Contact)];
  // Filling the memory with a nonzero pattern first means that the zeros checked below must come
  // from the constructor.
  std::fill(std::begin(memory), std::end(memory), 0xAB);
  auto* contact = new (memory) Contact(nullptr);
  EXPECT_EQ(contact->body1, nullptr);
  EXPECT_EQ(contact->body2, nullptr);
  EXPECT_EQ(contact->normal[1], 0.0f);
  EXPECT_EQ(contact->relativeVelocityAfter[2], 0.0f);
  contact->~Contact();
}

}  // namespace
}  // namespace zrn
