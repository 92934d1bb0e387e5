#pragma once
// What a character type's conversation knowledge base is made of: the
// unit AI's knowledge base holds the topics and reads their contents. Until
// that layer installs its link, the stand-in keeps the topics in a plain
// list with empty contents, saying so once in the report log.

#include "core/ref_count.h"
#include "game/characters/man/kb_topic.h"

class TalkKnowledgeBase : public RefCount {
 public:
  ~TalkKnowledgeBase() override = default;
  // Takes the topic and reads its contents.
  virtual void AddTopic(const Ref<KBTopic>& topic) = 0;
  // Null when no topic of the name (case ignored) is held.
  virtual KBTopic* FindTopic(const char* name) const = 0;
  virtual int32_t TopicCount() const = 0;
};

class TalkTopicsLink {
 public:
  virtual ~TalkTopicsLink() = default;
  virtual Ref<TalkKnowledgeBase> MakeKnowledgeBase() = 0;
};

TalkTopicsLink& TheTalkTopicsLink();
// Null goes back to the stand-in; the previous link is returned.
TalkTopicsLink* InstallTalkTopicsLink(TalkTopicsLink* link);
