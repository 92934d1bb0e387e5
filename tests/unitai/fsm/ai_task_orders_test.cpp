// Tasks scripts give: a member's own task with its machine variables, an
// order to another unit that it holds only once the order has been said,
// the report of a result that the task takes once said, and the bound on
// how many tasks a member holds.

#include "unitai/fsm/ai_task_orders.h"

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/time.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/radio/radio_message_task.h"

namespace ai_task_orders_test {
namespace {

using vehicles_test::VehicleTest;

// Two soldiers, each with a radio channel of its own, and a single task kind, "Move", which is
// listed for their type. The clock moves only when a test moves it.
class AITaskOrdersTest : public VehicleTest {
 protected:
  AITaskOrdersTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    // A member accepts only the kinds its type lists here, so "Fly" is refused, and so is "Move"
    // for a person of another type.
    UseVehicles(" class Soldier : PersonBase { agentTasks[] = {\"Move\"}; };");
    // The description is an expression that needs _where: with the value "north" it gives "go
    // north". A text therefore comes out only if the order's variables reached the task's machine.
    entities_test::ParseConfig(GlobalConfig(),
                               "class CfgTasks { class Move { name = \"Move\"; fsm = \"\"; condition = \"\";"
                               " description = \"'go ' + _where\"; destination = \"\"; resources[] = {}; }; };");
    GlobalGameTime = Time(5000);
    sender_ = MakeSoldier();
    receiver_ = MakeSoldier();
  }
  // The persons are released first, while the config and the factory they were made under are
  // still in place.
  ~AITaskOrdersTest() override {
    sender_ = nullptr;
    receiver_ = nullptr;
    GlobalConfig().Clear();
    InstallPersonBrainFactory(previousFactory_);
  }

  Ref<Person> MakeSoldier() { return Ref<Person>(new Person(nullptr, PlainType("Soldier"), CreationRecord{})); }
  // Dereferences the brain and the unit without a check, which holds for persons made while the
  // agent factory is installed.
  static AIAgent& AgentOf(Person& person) { return *person.Brain()->Unit()->GetAgent(); }
  // Both persons' direct channels, one step.
  void Step(float seconds) {
    // The clock moves before the channels, so they see the new time. The receiver may be gone, as
    // one test releases it.
    GlobalGameTime += seconds;
    AgentOf(*sender_).SimulateRadio(seconds);
    if (receiver_) AgentOf(*receiver_).SimulateRadio(seconds);
  }
  // Fills in the kind and the priority only; tests that need params or variables add them.
  static AITaskOrder Order(const char* type, float priority = 1.0f) {
    AITaskOrder order;
    order.type = type;
    order.priority = priority;
    return order;
  }

  Ref<Person> sender_;
  Ref<Person> receiver_;

 private:
  PersonBrainFactory previousFactory_;
};

TEST_F(AITaskOrdersTest, AMembersOwnTaskIsHeldAtOnceWithItsMachineVariables) {
  AIAgent& agent = AgentOf(*sender_);
  // The kind and the variable are spelled in another case than in the config ("move" for "Move",
  // "_Where" for "_where") and must still match.
  AITaskOrder order = Order("move", 3.0f);
  order.variables.emplace_back("_Where", GameValue("north"));
  AITask* const task = CreateMemberTask(agent, order);
  ASSERT_NE(task, nullptr);
  ASSERT_EQ(agent.Tasks().size(), 1u);
  EXPECT_EQ(agent.Tasks()[0].Get(), task);
  EXPECT_EQ(task->GetId(), 0);
  EXPECT_FLOAT_EQ(task->GetPriority(), 3.0f);
  EXPECT_EQ(task->GetOwner(), &agent);
  EXPECT_EQ(task->GetSender(), &agent);
  RString text;
  ASSERT_TRUE(task->GetDescription(text)) << "the order's variable reaches the kind's text";
  EXPECT_STREQ(text.CStr(), "go north");

  EXPECT_EQ(CreateMemberTask(agent, Order("Fly")), nullptr) << "a kind the member has not registered";
  EXPECT_EQ(agent.Tasks().size(), 1u);
}

TEST_F(AITaskOrdersTest, AMemberHoldsNoMoreTasksThanASaveKeeps) {
  vorn::test::RecordingFrameFunctions recorded;
  // Clears what earlier tests may have used up of the log's limit, so that the line checked below
  // is not held back.
  ResetLstFThrottle();
  AIAgent& agent = AgentOf(*sender_);
  // Exactly kMaxTasks are accepted; the one after them is refused with a null return and a log
  // line, and the list keeps its size.
  for (size_t i = 0; i < AITeamMember::kMaxTasks; ++i) ASSERT_NE(CreateMemberTask(agent, Order("Move")), nullptr) << i;
  EXPECT_EQ(CreateMemberTask(agent, Order("Move")), nullptr);
  EXPECT_EQ(agent.Tasks().size(), AITeamMember::kMaxTasks);
  EXPECT_TRUE(recorded.Contains(vorn::test::Slot::LstF, "tasks already; the task \"Move\" is refused"));
}

TEST_F(AITaskOrdersTest, AnOrderToAnotherUnitIsHeldOnceItHasBeenSaid) {
  AIAgent& from = AgentOf(*sender_);
  AIAgent& to = AgentOf(*receiver_);
  AITaskOrder order = Order("Move", 2.0f);
  order.params = GameValue(GameArrayType());
  // The task exists and has its owner and sender at once, but the receiver's list gets it only
  // when the message has been said. A non-null return does not yet mean that it is held.
  AITask* const task = SendMemberTask(from, to, order);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(to.Tasks().empty()) << "not before it is said";
  ASSERT_NE(from.FindDirectChannel(), nullptr);
  ASSERT_EQ(from.FindDirectChannel()->MessageQueue().size(), 1u);
  EXPECT_STREQ(from.FindDirectChannel()->MessageQueue()[0]->TypeName(), RadioMessageTask::kTypeName);
  EXPECT_EQ(task->GetOwner(), &to);
  EXPECT_EQ(task->GetSender(), &from);
  // The short step starts the message, the longer one takes it past its end, and only then is the
  // order delivered.
  Step(0.1f);
  EXPECT_TRUE(to.Tasks().empty()) << "the order is being said";
  Step(1.1f);
  ASSERT_EQ(to.Tasks().size(), 1u);
  EXPECT_EQ(to.Tasks()[0].Get(), task);
  EXPECT_TRUE(from.Tasks().empty());

  // An order to oneself needs no words.
  AITask* const own = SendMemberTask(from, from, Order("Move"));
  ASSERT_EQ(from.Tasks().size(), 1u);
  EXPECT_EQ(from.Tasks()[0].Get(), own);

  // A receiver without the kind gets nothing, and nothing is said.
  const Ref<Person> plain = MakePerson();
  // The kind is checked before anything is queued. The empty queue also shows that the first order
  // left it once said.
  EXPECT_EQ(SendMemberTask(from, AgentOf(*plain), Order("Move")), nullptr);
  EXPECT_TRUE(from.FindDirectChannel()->MessageQueue().empty());
}

TEST_F(AITaskOrdersTest, AnOrderWhoseSenderDiesOrWhoseReceiverGoesBeforeItIsSaidNeverArrives) {
  AIAgent& from = AgentOf(*sender_);
  AIAgent& to = AgentOf(*receiver_);
  ASSERT_NE(SendMemberTask(from, to, Order("Move")), nullptr);
  Step(0.1f);
  from.SetLifeState(1);
  // Five seconds are well over the 1.2 in which the order of the previous test arrived, so it is
  // not merely late.
  for (int i = 0; i < 5; ++i) Step(1.0f);
  EXPECT_TRUE(to.Tasks().empty());

  // The receiver's person is deleted while the order is on its way: the
  // order's machine, whose variables hung from the receiver's, runs nothing.
  const Ref<Person> speaker = MakeSoldier();
  // The variable is set, so the description would work if the receiver were there; its failure
  // below comes from the missing receiver alone.
  AITaskOrder order = Order("Move");
  order.variables.emplace_back("_where", GameValue("north"));
  AITask* const task = SendMemberTask(AgentOf(*speaker), to, order);
  ASSERT_NE(task, nullptr);
  // The reference "to" must not be used from here on, since its agent goes with the person.
  receiver_ = nullptr;
  RString text;
  EXPECT_FALSE(task->GetDescription(text));
  Vector3 where;
  EXPECT_FALSE(task->GetDestination(where));
  for (int i = 0; i < 3; ++i) {
    // Step is not used here: it runs the channels of sender_ and receiver_, not that of this
    // speaker.
    GlobalGameTime += 1.0f;
    AgentOf(*speaker).SimulateRadio(1.0f);
  }
  // The order that cannot be delivered still leaves the queue and does not block later messages.
  EXPECT_TRUE(AgentOf(*speaker).FindDirectChannel()->MessageQueue().empty());
}

TEST_F(AITaskOrdersTest, AReportedResultIsTakenOnceSaidAndAtOnceForOnesOwnTask) {
  AIAgent& from = AgentOf(*sender_);
  AIAgent& to = AgentOf(*receiver_);
  AITask* const task = SendMemberTask(from, to, Order("Move"));
  ASSERT_NE(task, nullptr);
  Step(0.1f);
  Step(1.1f);
  ASSERT_EQ(to.Tasks().size(), 1u);
  // A true return means that the report was accepted; the task's state changes only when it has
  // been said.
  ASSERT_TRUE(SendMemberTaskResult(*task, TSSucceeded, GameValue(5.0f), "Done"));
  EXPECT_NE(task->GetState(), TSSucceeded) << "not before the report is said";
  ASSERT_NE(to.FindDirectChannel(), nullptr);
  EXPECT_EQ(to.FindDirectChannel()->MessageQueue().size(), 1u) << "the holder reports on its own channel";
  Step(0.1f);
  Step(1.1f);
  // State and result arrive together with the spoken report.
  EXPECT_EQ(task->GetState(), TSSucceeded);
  EXPECT_FLOAT_EQ(task->GetResult().GetScalar(), 5.0f);

  AITask* const own = CreateMemberTask(from, Order("Move"));
  ASSERT_NE(own, nullptr);
  // Owner and sender are the same agent here, so nothing is queued and the state changes without a
  // step.
  ASSERT_TRUE(SendMemberTaskResult(*own, TSFailed, GameValue(), ""));
  EXPECT_EQ(own->GetState(), TSFailed);
}

}  // namespace
}  // namespace ai_task_orders_test
