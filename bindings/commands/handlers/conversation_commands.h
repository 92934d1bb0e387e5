#pragma once
// Conversations of units: topics registered on a person's AI unit, one
// person telling a topic's sentence to another (or reacting to one without
// words), whether a sentence was said, and the lock that keeps a unit out
// of conversations. The knowledge base, its messages and their radio
// transmission belong to the units' layer; the handlers check the operands,
// find the units and call it.
//
// Every command takes the person as its left operand; a person without a
// unit makes a command do nothing or answer false. Topic files are found
// as scripts are, and only inside the data.

#include <cstdint>

#include "exprscript/game_state.h"

// What the checks of a told or shown sentence found: where its arguments
// end and the radio a told one asks for.
struct ConversationSentence {
  static constexpr int32_t kNoChannel = -1;
  int32_t argumentsEnd = 0;
  bool forceRadio = false;
  int32_t channel = kNoChannel;
};
// The checks kbTell and kbReact share, in their order ([receiver, topic,
// sentence, argument ... (, radio choice)]); the radio choice only for a
// told sentence (`told`). False, with the error reported, at the first
// that fails.
bool CheckConversationMessage(GameState& state, const GameArrayType& items, bool told, ConversationSentence& sentence);

GameValue KbAddDatabase(GameState* state, const GameValue& person, const GameValue& file);
GameValue KbAddTopic(GameState* state, const GameValue& person, const GameValue& topic);
GameValue KbHasTopic(GameState* state, const GameValue& person, const GameValue& name);
GameValue KbRemoveTopic(GameState* state, const GameValue& person, const GameValue& name);
GameValue KbTell(GameState* state, const GameValue& person, const GameValue& message);
GameValue KbReact(GameState* state, const GameValue& person, const GameValue& message);
GameValue KbWasSaid(GameState* state, const GameValue& person, const GameValue& query);
GameValue DisableConversation(GameState* state, const GameValue& unit, const GameValue& disable);
