#pragma once
// The base of the activities an agent runs (standing, following a path):
// a data class loaded from the template's "Activity" + name class and a
// run-time class per agent. The agent keeps one current and at most one
// pending activity; the pending one replaces the current one once the
// current one lets itself be interrupted.

#include <cstdint>
#include <memory>

#include "ai/agent/ai_class_registry.h"

class ParamEntry;

namespace zrn {

class AIAgent;
class AIMessage;

class AIActivityData {
 public:
  virtual ~AIActivityData() = default;
  virtual void Load(const ParamEntry&) {}
};

class AIActivity {
 public:
  using Entry = AIFactoryEntry<AIActivity, AIActivityData>;

  virtual ~AIActivity() = default;
  // Null in the base.
  virtual const Entry* GetFactoryEntry() const { return nullptr; }
  virtual void Simulate(float) {}
  virtual void Start() {}
  virtual void End() {}
  // Whether the next activity may take over now.
  virtual bool CanBeInterrupted(const AIActivity*) const { return true; }
  virtual void SetData(const AIActivityData* data) { data_ = data; }
  virtual void OnAnimEvent(int32_t) {}

  // Stores the agent, then starts.
  void Attach(AIAgent& agent) {
    agent_ = &agent;
    Start();
  }
  // Just before the activity is deleted: after End on a replacement, alone
  // when the agent is torn down.
  virtual void Detach() { agent_ = nullptr; }
  AIAgent* Agent() const { return agent_; }

 protected:
  AIAgent* agent_ = nullptr;
  const AIActivityData* data_ = nullptr;
};

using AIActivityRegistry = AIClassRegistry<AIActivity, AIActivityData>;

}  // namespace zrn
