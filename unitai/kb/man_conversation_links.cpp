/*
 * Connects persons to the conversation state of their units. Each call first resolves the person
 * to its AIBrain, and a person without one gets a neutral answer: false, 0, null or no action.
 * Conversations opened for handlers are kept in open_, used as a stack in which the latest entry
 * of a speaker and listener pair counts: OpenConversation pushes, Openers reads and
 * CloseConversation removes. Messages travel as KBTellMessage records, made in MakeMessageInfo and
 * recognised again by dynamic_cast in React and SendMessage.
 */
#include "unitai/kb/man_conversation_links.h"

#include <algorithm>

#include "entities/entity_ai.h"
#include "unitai/ai_brain.h"
#include "unitai/radio/talk_channel_choice.h"

namespace man_conversation_links {
namespace {

// Null both when the person has no brain and when that brain has no unit.
const AIBrain* UnitOf(const EntityAI& person) {
  const PersonBrain* const brain = person.AIUnit();
  return brain != nullptr ? brain->Unit() : nullptr;
}

AIBrain* UnitOf(EntityAI& person) {
  // The cast to const selects the overload above; without it this function would call itself.
  // Dropping const again is sound because the caller passed a mutable person.
  return const_cast<AIBrain*>(UnitOf(static_cast<const EntityAI&>(person)));
}

// A "Tell" action of the actions layer, carrying its message.
class TellActionHolder final : public TellActionRecord {
 public:
  // Takes over the reference, so the action lives at least as long as the record handed out.
  explicit TellActionHolder(Ref<Action> action) : action_(std::move(action)) {}

 private:
  Ref<Action> action_;
};

// Static, because Openers returns a reference and needs a nil value that outlives the call.
const GameValue& Nothing() {
  static const GameValue nothing;
  return nothing;
}

}  // namespace
}  // namespace man_conversation_links

UnitConversationLinks::UnitConversationLinks() = default;
UnitConversationLinks::~UnitConversationLinks() = default;

bool UnitConversationLinks::HasKnowledgeBase(const EntityAI& person) const {
  const AIBrain* const unit = man_conversation_links::UnitOf(person);
  return unit != nullptr && unit->GetKBCenter() != nullptr;
}

int32_t UnitConversationLinks::SpeakingCount(const EntityAI& person) const {
  const AIBrain* const unit = man_conversation_links::UnitOf(person);
  return unit != nullptr ? unit->Conversation().SpeakerCount() : 0;
}

int32_t UnitConversationLinks::ListeningCount(const EntityAI& person) const {
  const AIBrain* const unit = man_conversation_links::UnitOf(person);
  return unit != nullptr ? unit->Conversation().ListenerCount() : 0;
}

void UnitConversationLinks::OpenConversation(EntityAI& speaker, EntityAI& listener) {
  AIBrain* const speakerUnit = man_conversation_links::UnitOf(speaker);
  // Without a speaker's unit nothing is pushed; Openers then yields nil for the pair unless an
  // earlier entry exists.
  if (speakerUnit == nullptr) return;
  // A listener without a unit goes in as null. The context is allocated on its own, so its address
  // stays the same while open_ grows.
  open_.push_back(
      Open{ObjectLink(&speaker), ObjectLink(&listener),
           std::make_unique<ConversationContext>(
               *speakerUnit, man_conversation_links::UnitOf(listener), Ref<KBMessageInfo>())});
}

void UnitConversationLinks::CloseConversation(EntityAI& speaker, EntityAI& listener) {
  // The latest of the pair: a gathering inside a handler closes first.
  const auto it = std::find_if(open_.rbegin(), open_.rend(), [&](const Open& open) {
    return open.speaker.Get() == &speaker && open.listener.Get() == &listener;
  });
  // Converts the reverse iterator to the forward one of the same element. With three entries and a
  // match at index 1, it.base() points at index 2 and std::next(it).base() at 1. A pair that is
  // not open is ignored.
  if (it != open_.rend()) open_.erase(std::next(it).base());
}

const GameValue& UnitConversationLinks::Openers(EntityAI& speaker, EntityAI& listener) {
  // Searched from the back like CloseConversation, so both speak of the same entry when a pair is
  // open twice.
  const auto it = std::find_if(open_.rbegin(), open_.rend(), [&](const Open& open) {
    return open.speaker.Get() == &speaker && open.listener.Get() == &listener;
  });
  return it != open_.rend() ? it->context->Result() : man_conversation_links::Nothing();
}

void UnitConversationLinks::React(EntityAI& person, TellMessageRecord& message,
                                  const GameValue& argument) {
  // Only this link makes the records it is handed; another's carry nothing.
  auto* const told = dynamic_cast<KBTellMessage*>(&message);
  if (told == nullptr || !told->Info() || man_conversation_links::UnitOf(person) == nullptr) return;
  // Changes the message held by the record itself, so a later SendMessage of that record carries
  // the argument.
  KBCenter::SetMessageArgument(*told->Info(), argument);
}

void UnitConversationLinks::SendMessage(EntityAI& from, EntityAI& to,
                                        const TellMessageRecord& message) {
  const auto* const told = dynamic_cast<const KBTellMessage*>(&message);
  AIBrain* const speaker = man_conversation_links::UnitOf(from);
  // Only the speaker needs a unit; a receiver without one is passed on as null.
  if (told == nullptr || !told->Info() || speaker == nullptr) return;
  ConversationInitiate(*speaker, man_conversation_links::UnitOf(to), told->Info(), false,
                       kTalkNoChannel);
}

int32_t UnitConversationLinks::ActionBlocking(const EntityAI& person) const {
  const AIBrain* const unit = man_conversation_links::UnitOf(person);
  return unit != nullptr ? unit->Conversation().LockCount() : 0;
}

Ref<TellMessageRecord> UnitConversationLinks::MakeMessageInfo(const EntityAI& speaker,
                                                              const RString& topic,
                                                              const RString& sentence) {
  const AIBrain* const unit = man_conversation_links::UnitOf(speaker);
  const KBCenter* const base = unit != nullptr ? unit->GetKBCenter() : nullptr;
  if (base == nullptr) return Ref<TellMessageRecord>();
  // A base was found, so unit cannot be null here.
  const std::vector<const KBCenter*> parents = unit->KBParentList();
  // KBParents is given a bare pointer and a count, so the parents vector has to stay alive through
  // this call.
  Ref<KBMessageInfo> info = base->CreateMessage(topic.CStr(), GameValue(sentence),
                                                KBParents(parents.data(), parents.size()));
  if (!info) return Ref<TellMessageRecord>();
  return Ref<TellMessageRecord>(new KBTellMessage(std::move(info)));
}

Ref<TellActionRecord> UnitConversationLinks::MakeTellAction(int32_t actionType, Object* target,
                                                            RString text,
                                                            Ref<TellMessageRecord> message) {
  // Null tells the caller that the action type is not a "Tell"; text and message are then dropped.
  if (actionType != ActionTell::kType) return Ref<TellActionRecord>();
  return Ref<TellActionRecord>(new man_conversation_links::TellActionHolder(
      Ref<Action>(new ActionTell(target, std::move(text), std::move(message)))));
}
