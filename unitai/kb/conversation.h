#pragma once
// How units talk: a speaker tells a message to a receiver over its radio
// channel; the receiver reacts by starting the task its topic names (an
// AI receiver that is a team member) or by keeping the message as a talk
// event; a player's side runs the topic's player handler script, or is
// offered the answering menu when no handler ran.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "objects/object_link.h"
#include "unitai/kb/kb_center.h"

class AIBrain;
class KBUINodeInfo;

// Tells the message: with a living speaker that has a knowledge base and
// a receiver that can still act, a talk radio message goes on the
// speaker's channel and the receiver reacts once it has been said. Only
// the speaker's owner may tell (else a line and nothing).
void ConversationInitiate(AIBrain& speaker, AIBrain* receiver, const Ref<KBMessageInfo>& message, bool forceRadio,
                          int32_t channel);

// The receiver's reaction to a message said to it (or shown to it without
// words). Only the receiver's owner reacts (else a line and nothing).
void ConversationReact(AIBrain& receiver, AIBrain* speaker, const Ref<KBMessageInfo>& message);

// One step of a player's side of a conversation: the player's handler
// scripts' answer, else the menu for the message. While it lives both
// units count as being in a conversation.
class ConversationContext {
 public:
  ConversationContext(AIBrain& player, AIBrain* partner, Ref<KBMessageInfo> message);
  ~ConversationContext();
  ConversationContext(const ConversationContext&) = delete;
  ConversationContext& operator=(const ConversationContext&) = delete;

  // The handler with "_this", "_from", "_topic", "_sentenceid" and one
  // "_<argument>" per argument set; a non-empty array answer, else nil.
  GameValue ExecuteHandler(const GameValue& handler, const RString& topicName, const KBMessageInfo* message) const;

  const GameValue& Result() const { return result_; }
  const Ref<KBUINodeInfo>& MenuInfo() const { return menu_; }
  const RString& TopicName() const { return topicName_; }

 private:
  AIBrain* Player() const;
  AIBrain* Partner() const;

  ObjectLink player_;
  ObjectLink partner_;
  Ref<KBMessageInfo> message_;
  Ref<KBCenter> base_;
  RString topicName_;
  GameValue result_;
  Ref<KBUINodeInfo> menu_;
};
