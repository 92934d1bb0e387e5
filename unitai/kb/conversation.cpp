/*
 * Carries spoken messages between units and runs the script handlers that answer them.
 * ConversationInitiate sends a sentence where the speaker is local, and ConversationReact starts
 * the response where the receiver is local. ConversationContext serves the player's side: it
 * gathers the answers of player handlers or, when no handler exists, builds a menu. While it lives
 * it is counted on both units, and its handlers run in the mission namespace with their own local
 * variables.
 */
#include "unitai/kb/conversation.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "exprscript/game_var_space.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/ai_task_type.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/kb/kb_menu.h"
#include "unitai/kb/kb_parameters.h"

namespace conversation {
namespace {

AIBrain* UnitOf(Object* object) {
  // The kind is checked before the cast below, which does no check of its own.
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  return brain != nullptr ? brain->Unit() : nullptr;
}

GameValue PersonValue(const AIBrain* unit) {
  const KBGameValues& game = TheKBGameValues();
  // A missing person, or an object conversion that has not been set, gives nil, so handlers may
  // see nil for either side.
  if (unit == nullptr || unit->GetPerson() == nullptr || game.objectValue == nullptr) return GameValue();
  return game.objectValue(unit->GetPerson());
}

// Opens a local variable space for the handler and closes it on every way
// out.
class HandlerScope {
 public:
  HandlerScope() : handle_(GlobalGameState().BeginContext(&variables_)) {}
  ~HandlerScope() { GlobalGameState().EndContext(handle_); }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  // Declared before the handle because members are built in declaration order and BeginContext is
  // given this object's address.
  GameVarSpace variables_;
  const uint32_t handle_;
};

std::string LowerCase(const char* text) {
  std::string lower(text);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace
}  // namespace conversation

void ConversationInitiate(AIBrain& speaker, AIBrain* receiver, const Ref<KBMessageInfo>& message, bool forceRadio,
                          int32_t channel) {
  if (!speaker.IsLocal()) {
    LstF("Conversation - need to be initiated by the speaker owner");
    return;
  }
  const KBCenter* const base = speaker.GetKBCenter();
  if (message && base != nullptr) {
    const std::vector<const KBCenter*> parents = speaker.KBParentList();
    // Applied before the message is sent, and also when the checks below then stop the sending.
    base->ApplySpecials(*message, KBParents(parents.data(), parents.size()));
  }
  if (speaker.GetLifeState() != 0 || base == nullptr || receiver == nullptr || !receiver->CanAct() || !message) return;
  speaker.SendTalk(receiver, message, forceRadio, channel);
}

void ConversationReact(AIBrain& receiver, AIBrain* speaker, const Ref<KBMessageInfo>& message) {
  if (!receiver.IsLocal()) {
    LstF("Conversation - reacting person need to be local");
    return;
  }
  // Done before the player check, so a local player's partner is recorded too, although no AI
  // handler runs for him.
  receiver.Conversation().SetConversingWith(speaker != nullptr ? speaker->GetPerson() : nullptr);
  if (receiver.IsLocalPlayer()) return;
  const KBCenter* const base = receiver.GetKBCenter();
  if (base == nullptr || !message || message->TopicName().IsEmpty() || !message->Message()) return;
  const std::vector<const KBCenter*> parents = receiver.KBParentList();
  const RString handler = base->GetHandlerAI(*message, KBParents(parents.data(), parents.size()));
  if (handler.IsEmpty()) return;
  // For a team member the handler name is a task type, run as a scripted machine that sees the
  // member's variables. An unknown type ends the reaction here; it does not fall back to a talk
  // event.
  if (AITeamMember* const member = receiver.GetTeamMember()) {
    AITaskType* const type = member->FindTaskType(handler.CStr());
    if (type == nullptr) return;
    auto machine = std::make_unique<AITeamMemberFSMScripted>(type->GetFSMType(),
                                                             CurrentEntityWorld().GetMissionNamespace(), member->GetVars());
    member->AddTask(Ref<AITask>(new AITask(member, member, nullptr, type, std::move(machine), 100.0f)));
    return;
  }
  receiver.Conversation().AddTalkEvent(
      TalkEvent{ObjectLink(speaker != nullptr ? static_cast<Object*>(speaker->GetPerson()) : nullptr), message});
}

// The message is moved into the member, so the body must use message_; the parameter is empty by
// then if a message was given.
ConversationContext::ConversationContext(AIBrain& player, AIBrain* partner, Ref<KBMessageInfo> message)
    : player_(player.GetPerson()),
      partner_(partner != nullptr ? static_cast<Object*>(partner->GetPerson()) : nullptr),
      message_(std::move(message)) {
  const KBCenter* const base = player.GetKBCenter();
  base_ = const_cast<KBCenter*>(base);
  if (message_) topicName_ = message_->TopicName();
  // Counted before the return for a missing base, because the destructor takes the counts back in
  // that case too.
  player.Conversation().ChangeSpeakerCount(1);
  if (partner != nullptr) partner->Conversation().ChangeListenerCount(1);
  if (base == nullptr) return;
  const std::vector<const KBCenter*> parentList = player.KBParentList();
  const KBParents parents(parentList.data(), parentList.size());
  bool ran = false;
  if (message_) {
    const GameValue handler = base->GetHandlerPlayer(*message_, parents);
    if (!handler.IsNull()) {
      // Set even when the handler answers nothing: the result is then an empty array and no menu
      // is built. A nil result therefore means that no handler ran.
      ran = true;
      result_ = ExecuteHandler(handler, topicName_, message_.Get());
      if (result_.IsNull()) result_ = GameValue(GameArrayType());
    }
  } else {
    // Without a message, every topic with a player handler is asked and the answers are joined in
    // topic order: [a, b], nil and [c] give [a, b, c].
    for (int32_t i = 0; i < base->TopicCount(parents); ++i) {
      const KBTopic* const topic = base->TopicAt(parents, i);
      if (topic == nullptr || topic->handlerPlayer.IsNull()) continue;
      if (!ran) result_ = GameValue(GameArrayType());
      ran = true;
      const GameValue answer = ExecuteHandler(topic->handlerPlayer, topic->name, nullptr);
      if (answer.IsNull()) continue;
      for (const GameValue& item : answer.GetArray()) result_.GetArray().Add(item);
    }
  }
  if (!ran) menu_ = base->CreateMenuInfo(message_.Get(), parents);
}

ConversationContext::~ConversationContext() {
  // The units are looked up again through their links, so one that can no longer be found is
  // skipped.
  if (AIBrain* const player = Player()) player->Conversation().ChangeSpeakerCount(-1);
  if (AIBrain* const partner = Partner()) partner->Conversation().ChangeListenerCount(-1);
}

AIBrain* ConversationContext::Player() const { return conversation::UnitOf(player_.Get()); }
AIBrain* ConversationContext::Partner() const { return conversation::UnitOf(partner_.Get()); }

// Runs a handler given as compiled code or as text, and returns its answer only when that is an
// array with items. Anything else becomes nil, so callers may call GetArray on any answer that is
// not nil.
GameValue ConversationContext::ExecuteHandler(const GameValue& handler, const RString& topicName,
                                              const KBMessageInfo* message) const {
  GameState& state = GlobalGameState();
  // Must be open before the variables are set, so that they land in the handler's own space and
  // vanish with it.
  const conversation::HandlerScope scope;
  state.VarSetLocal("_this", conversation::PersonValue(Player()), false, true);
  state.VarSetLocal("_from", conversation::PersonValue(Partner()), false, true);
  state.VarSetLocal("_topic", GameValue(topicName), false, true);
  const KBMessage* const said = message != nullptr ? message->Message().Get() : nullptr;
  state.VarSetLocal("_sentenceid", GameValue(said != nullptr ? said->Template()->name : RString()), false, true);
  if (said != nullptr) {
    for (const KBArgument& argument : said->Arguments()) {
      // An argument named Where becomes _where. Arguments are set last, so one named From sets
      // _from again after the partner was stored there.
      const std::string name = "_" + conversation::LowerCase(argument.name.CStr());
      state.VarSetLocal(name.c_str(), argument.value, false, true);
    }
  }
  GameDataNamespace* const space = CurrentEntityWorld().GetMissionNamespace();
  GameValue result;
  if (handler.GetType() == GameCode) {
    const auto* const code = static_cast<const GameDataCode*>(handler.GetData());
    // Code without instructions is not run and leaves the result nil, as does an empty string
    // below.
    if (!code->Instructions().Empty()) {
      result = state.Evaluate(code->GetString().CStr(), code->Instructions(), false, false, space,
                              "ConversationContext::ExecuteHandler", "");
    }
  } else if (handler.GetType() == GameString && !handler.GetString().IsEmpty()) {
    result = state.EvaluateMultiple(handler.GetString().CStr(), nullptr, space, "ConversationContext::ExecuteHandler", "");
  }
  if (result.GetType() == GameArray && !result.GetArray().Empty()) return result;
  return GameValue();
}
