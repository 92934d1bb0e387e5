#pragma once
// How scripts give team members tasks: a member makes a task for itself
// ("createTask"), one member orders another ("sendTask"), and a task's
// holder reports its result to the member that sent it
// ("sendTaskResult"). An order to another unit, and a report to one, are
// said over the radio and take effect once said; an order to oneself
// takes effect at once.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings/rstring.h"
#include "exprscript/game_value.h"

class AITask;
class AITeamMember;
class Task;

struct AITaskOrder {
  // A kind registered with the member that is to hold the task.
  RString type;
  Task* parent = nullptr;
  float priority = 0.0f;
  // Set as variables of the task's machine.
  std::vector<std::pair<RString, GameValue>> variables;
  // What the radio sentence of a sent order may speak of (positions, ...):
  // the order's values.
  GameValue params;
};

// The owner's new task, which it holds from now on; null when the owner
// has no kind of that name or holds as many tasks as it may.
AITask* CreateMemberTask(AITeamMember& owner, const AITaskOrder& order);

// The receiver's new task sent by the sender: a task to oneself, or to a
// member without a unit to say it to, is held at once; otherwise it goes
// out on the sender's channel and the receiver holds it once it has been
// said. Null when the receiver has no kind of that name.
AITask* SendMemberTask(AITeamMember& sender, AITeamMember& receiver, const AITaskOrder& order);

// The holder's report of the task's state and result to its sender, said
// on the holder's channel (the sentence named by the kind's key
// `sentence`); a task without a sender, or one the holder sent itself,
// takes them at once. False for a task that has no holder.
bool SendMemberTaskResult(AITask& task, int32_t state, const GameValue& result, const RString& sentence);
