/*
 * Implements the script commands for conversation topics and sentences between persons. Operands
 * are checked in full before persons are resolved, so a malformed message raises its error even
 * when the speaker is null. Telling and reacting share one path: check the message, find the
 * brains, require the acting side to be local, build the message from the speaker's knowledge
 * base, and pass it to the conversation code. The check also fills a ConversationSentence, which
 * marks where the arguments end and which radio was chosen; building the message relies on that
 * mark.
 */
#include "bindings/commands/handlers/conversation_commands.h"

#include <climits>
#include <cmath>

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/person.h"
#include "exprscript/script_file_search.h"
#include "game/characters/man/kb_topic.h"
#include "network/server/chat_list_sink.h"
#include "unitai/ai_brain.h"
#include "unitai/kb/conversation.h"
#include "unitai/kb/kb_center.h"
#include "unitai/unit_crew_brains.h"

namespace {

// A script's custom index n is chat channel n + 5.
constexpr int32_t kCustomChannelOffset = 5;

// The chat channel a told sentence names for its radio, case ignored.
int32_t ChannelOfName(const char* name) {
  // INT32_MIN is the lookup's mark for an unknown name; it's turned into kNoChannel so that it
  // never travels on as a channel number.
  const int32_t channel = ChatChannelOfName(name);
  return channel != INT32_MIN ? channel : ConversationSentence::kNoChannel;
}

Person* PersonOf(const GameValue& value) {
  Object* const object = GameValueToWorldObject(value);
  // The kind test is what makes the static cast valid; other objects count as no person.
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(object) : nullptr;
}

AIBrain* BrainOf(const GameValue& value) {
  Person* const person = PersonOf(value);
  // A person may have no brain, so callers need a null check even for a valid person.
  return person != nullptr ? UnitOfPerson(*person) : nullptr;
}

// Stops at the first item that isn't a string; an empty list passes.
bool CheckStrings(GameState& state, const GameArrayType& items) {
  for (int i = 0; i < items.Size(); ++i) {
    if (!CheckType(state, items[i], GameString)) return false;
  }
  return true;
}

// A sentence id, or [id, text, [speech words]].
bool CheckSentence(GameState& state, const GameValue& sentence) {
  // A bare id passes on its type alone; whether the sentence exists is found out later, when the
  // message is made.
  if (sentence.GetType() == GameString) return true;
  if (sentence.GetType() != GameArray) {
    state.TypeError(GameString, sentence.GetType());
    return false;
  }
  const GameArrayType& items = sentence.GetArray();
  if (!CheckArraySize(state, items, 3)) return false;
  if (!CheckType(state, items[0], GameString) || !CheckType(state, items[1], GameString) ||
      !CheckType(state, items[2], GameArray)) {
    return false;
  }
  return CheckStrings(state, items[2].GetArray());
}

// [name, value] or [name, value, text, [speech words]].
bool CheckArgument(GameState& state, const GameValue& argument) {
  if (!CheckType(state, argument, GameArray)) return false;
  const GameArrayType& items = argument.GetArray();
  // Three items are refused because a text and its speech words come as a pair; the error then
  // carries 3 as the actual size and 4 as the expected one.
  if (items.Size() != 2 && items.Size() != 4) {
    state.SetError(EvalDim, {items.Size(), 4});
    return false;
  }
  if (items.Size() == 4) {
    if (!CheckType(state, items[2], GameString) || !CheckType(state, items[3], GameArray)) return false;
    if (!CheckStrings(state, items[3].GetArray())) return false;
  }
  // Only the name's type is checked; the value at index 1 may be of any type at this stage.
  return CheckType(state, items[0], GameString);
}

}  // namespace

// Expects [other person, topic, sentence, arguments...], with an optional radio choice last when
// told is true. The first item isn't checked here; the callers resolve it themselves. On false an
// error has been set and the sentence may be partly filled.
bool CheckConversationMessage(GameState& state, const GameArrayType& items, bool told, ConversationSentence& sentence) {
  if (items.Size() < 3) {
    state.SetError(EvalDim, {items.Size(), 3});
    return false;
  }
  if (!CheckType(state, items[1], GameString)) return false;
  if (!CheckSentence(state, items[2])) return false;
  sentence.argumentsEnd = items.Size();
  // The radio choice is recognised by type, since arguments are arrays. For [p, "t", "s", ["a",
  // 1], true] the size is 5, the boolean is taken off and argumentsEnd becomes 4, so only item 3
  // is checked as an argument. When told is false nothing is taken off, and a trailing boolean
  // fails as an argument.
  if (told && items.Size() >= 4) {
    const GameValue& last = items[items.Size() - 1];
    if (last.GetType() == GameBool) {
      sentence.forceRadio = last.GetBool();
      sentence.channel = ConversationSentence::kNoChannel;
      --sentence.argumentsEnd;
    } else if (last.GetType() == GameScalar) {
      sentence.forceRadio = true;
      // Custom index 1 becomes channel 6, and 10 becomes 15.
      sentence.channel = RoundToInt(last.GetScalar()) + kCustomChannelOffset;
      --sentence.argumentsEnd;
    } else if (last.GetType() == GameString) {
      sentence.forceRadio = true;
      // An unknown name still forces the radio, but with no channel chosen.
      sentence.channel = ChannelOfName(last.GetString().CStr());
      --sentence.argumentsEnd;
    }
  }
  for (int i = 3; i < sentence.argumentsEnd; ++i) {
    if (!CheckArgument(state, items[i])) return false;
  }
  return true;
}

namespace {

// The message of the speaker's base with its arguments set; null when the
// base has no such topic or sentence.
Ref<KBMessageInfo> MakeMessage(const AIBrain& speaker, const GameArrayType& items, const ConversationSentence& sentence) {
  // The items must have passed CheckConversationMessage, because their strings are read here
  // without a type check.
  const KBCenter* const base = speaker.GetKBCenter();
  if (base == nullptr) return {};
  const std::vector<const KBCenter*> parents = speaker.KBParentList();
  // The sentence item goes in whole, as an id or as an inline array; the parent bases are passed
  // along for the lookup.
  Ref<KBMessageInfo> message = base->CreateMessage(items[1].GetString().CStr(), items[2], parents);
  if (message == nullptr) return {};
  // Stops at argumentsEnd, not at the array's size, so a trailing radio choice isn't set as an
  // argument.
  for (int i = 3; i < sentence.argumentsEnd; ++i) KBCenter::SetMessageArgument(*message, items[i]);
  return message;
}

}  // namespace

GameValue KbAddDatabase(GameState*, const GameValue&, const GameValue&) {
  LstF("Not implemented - use kbAddTopic instead");
  return GameValue(false);
}

GameValue KbAddTopic(GameState* state, const GameValue& person, const GameValue& topic) {
  const GameArrayType& items = topic.GetArray();
  // The topic is [name, file], optionally followed by a task type and then a player handler. A
  // handler therefore needs a task type before it, which may be an empty string.
  if (items.Size() < 2 || items.Size() > 4) {
    state->SetError(EvalDim, {items.Size(), 4});
    return GameValue();
  }
  GameValue playerHandler;
  if (items.Size() == 4) {
    // The handler may be code or a string; with fewer than four items it stays the default empty
    // value.
    const GameType& type = items[3].GetType();
    if (type != GameCode && type != GameString) {
      state->TypeError(GameCodeOrString, type);
      return GameValue();
    }
    playerHandler = items[3];
  }
  RString taskType;
  if (items.Size() >= 3) {
    if (!CheckType(*state, items[2], GameString)) return GameValue();
    taskType = items[2].GetString();
  }
  if (!CheckType(*state, items[0], GameString) || !CheckType(*state, items[1], GameString)) return GameValue();
  AIBrain* const brain = BrainOf(person);
  if (brain == nullptr) return GameValue();
  // The file is searched for only after the operands and the person are known to be good. When the
  // search finds nothing, the command ends without an error and adds no topic.
  const RString file = TheScriptFileSearch().FindScriptFile(items[1].GetString().CStr());
  if (file.IsEmpty()) return GameValue();
  const Ref<KBTopic> made(new KBTopic());
  // Loaded before it's added, so the brain never receives a topic that hasn't been through Load.
  made->Load(items[0].GetString(), file, taskType, playerHandler);
  brain->AddKBTopic(made);
  return GameValue();
}

GameValue KbHasTopic(GameState*, const GameValue& person, const GameValue& name) {
  const AIBrain* const brain = BrainOf(person);
  const KBCenter* const base = brain != nullptr ? brain->GetKBCenter() : nullptr;
  // A person without a brain or without a knowledge base answers false before the parent bases are
  // looked at.
  if (base == nullptr) return GameValue(false);
  return GameValue(base->FindTopic(name.GetString().CStr(), brain->KBParentList()) != nullptr);
}

GameValue KbRemoveTopic(GameState*, const GameValue& person, const GameValue& name) {
  if (AIBrain* const brain = BrainOf(person)) brain->Conversation().RemoveTopic(name.GetString().CStr());
  return GameValue();
}

GameValue KbTell(GameState* state, const GameValue& person, const GameValue& message) {
  const GameArrayType& items = message.GetArray();
  ConversationSentence sentence;
  if (!CheckConversationMessage(*state, items, true, sentence)) return GameValue();
  AIBrain* const speaker = BrainOf(person);
  if (speaker == nullptr) return GameValue();
  // Telling has to start where the speaker is local; elsewhere the command reports this and does
  // nothing.
  if (!speaker->IsLocal()) {
    LstF("Conversation - need to be initiated by the speaker owner");
    return GameValue();
  }
  const Ref<KBMessageInfo> told = MakeMessage(*speaker, items, sentence);
  if (told == nullptr) return GameValue();
  // The listener's brain may be null here and is passed on as it is, whereas kbReact gives up
  // without one.
  ConversationInitiate(*speaker, BrainOf(items[0]), told, sentence.forceRadio, sentence.channel);
  return GameValue();
}

GameValue KbReact(GameState* state, const GameValue& person, const GameValue& message) {
  const GameArrayType& items = message.GetArray();
  ConversationSentence sentence;
  // Told is false, so a reaction takes no radio choice: everything after the sentence must be an
  // argument.
  if (!CheckConversationMessage(*state, items, false, sentence)) return GameValue();
  AIBrain* const speaker = BrainOf(person);
  AIBrain* const reacting = BrainOf(items[0]);
  if (speaker == nullptr || reacting == nullptr) return GameValue();
  // Here the reacting person must be local, not the speaker, although the message still comes from
  // the speaker's base.
  if (!reacting->IsLocal()) {
    LstF("Conversation - reacting person need to be local");
    return GameValue();
  }
  const Ref<KBMessageInfo> shown = MakeMessage(*speaker, items, sentence);
  if (shown == nullptr) return GameValue();
  ConversationReact(*reacting, speaker, shown);
  return GameValue();
}

GameValue KbWasSaid(GameState* state, const GameValue& person, const GameValue& query) {
  const GameArrayType& items = query.GetArray();
  // The query is [receiver, topic, sentence id, number]; a wrong size or type sets an error and
  // also answers false.
  if (!CheckArraySize(*state, items, 4)) return GameValue(false);
  if (!CheckType(*state, items[1], GameString) || !CheckType(*state, items[2], GameString) ||
      !CheckType(*state, items[3], GameScalar)) {
    return GameValue(false);
  }
  const AIBrain* const speaker = BrainOf(person);
  Person* const receiver = PersonOf(items[0]);
  // The receiver is passed on as a person, yet must have a brain as well, or the answer is false.
  if (speaker == nullptr || receiver == nullptr || UnitOfPerson(*receiver) == nullptr) return GameValue(false);
  return GameValue(speaker->Conversation().WasSaid(receiver, items[1].GetString().CStr(),
                                                   items[2].GetString().CStr(), items[3].GetScalar()));
}

GameValue DisableConversation(GameState*, const GameValue& unit, const GameValue& disable) {
  // Moves a count instead of setting a flag, so calls need to be paired: true, true, false adds up
  // to 1, and a second false is needed to bring the sum back to 0.
  if (AIBrain* const brain = BrainOf(unit)) brain->Conversation().ChangeLockCount(disable.GetBool() ? 1 : -1);
  return GameValue();
}
