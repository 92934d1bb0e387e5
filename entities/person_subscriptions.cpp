// The variables a character subscribes for network synchronisation.

#include <algorithm>
#include <atomic>

#include "core/diagnostics.h"
#include "entities/entity_events.h"
#include "entities/person.h"

namespace person_subscriptions {
namespace {

// Stored with release and loaded with acquire, so whatever was set up before installing is visible
// to the thread that sends.
std::atomic<VariableSubscriptionSender> gSender{nullptr};

// Names are lowered before they are stored or compared, so "Health" and "HEALTH" share one entry.
// Null becomes the empty name.
RString LowerName(const char* name) {
  RString lowered(name != nullptr ? name : "");
  lowered.Lower();
  return lowered;
}

}  // namespace
}  // namespace person_subscriptions

void InstallVariableSubscriptionSender(VariableSubscriptionSender sender) {
  person_subscriptions::gSender.store(sender, std::memory_order_release);
}

// A positive importance adds or replaces the entry; any other removes it. The limit applies to new
// names only, so a full list still accepts changes to the entries it has.
void Person::SubscribeVariable(const char* name, float importance, const RString& codeText,
                               const GameInstructionList& code) {
  const RString lowered = person_subscriptions::LowerName(name);
  const auto found = std::find_if(_subscriptions.begin(), _subscriptions.end(), [&](const VariableSubscription& entry) {
    return std::strcmp(entry.name.CStr(), lowered.CStr()) == 0;
  });
  if (found != _subscriptions.end()) {
    if (importance > 0.0f) {
      found->importance = importance;
      found->codeText = codeText;
      found->code = code;
    } else {
      _subscriptions.erase(found);
    }
    return;
  }
  if (importance > 0.0f) {
    if (_subscriptions.size() >= kMaxSubscriptions) {
      LstF("%s keeps at most %zu variable subscriptions: %s refused", GetDebugName(), kMaxSubscriptions,
           lowered.CStr());
      return;
    }
    _subscriptions.push_back({lowered, importance, codeText, code});
  }
  // Reached only when the name had no entry: changes and removals return earlier, as does a
  // refusal by the limit.
  OnEventWithText(EntityEventTypeFromName("VariableSynchronized"), lowered.CStr());
}

void Person::SynchronizeVariable(const char* name, float importance, const RString& codeText,
                                 const GameInstructionList& code) {
  SubscribeVariable(name, importance, codeText, code);
  // Empty code keeps the subscription local. Otherwise the sender is told of removals too, with
  // the importance as given. The name it receives is a temporary that lasts only for the call, so
  // it must copy what it keeps.
  if (code.Empty()) return;
  if (const VariableSubscriptionSender sender = person_subscriptions::gSender.load(std::memory_order_acquire))
    sender(*this, person_subscriptions::LowerName(name).CStr(), importance, codeText.CStr());
}

void Person::OwnSynchronizedVariableRecords(std::vector<SynchronizedVariableRecord>& out) const {
  for (const VariableSubscription& entry : _subscriptions) out.push_back({entry.name.CStr(), entry.importance});
}
