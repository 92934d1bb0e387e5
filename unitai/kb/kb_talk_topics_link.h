#pragma once
// The person types' knowledge bases are the units' knowledge bases: a
// type's "TalkTopics" fills a KBCenter, which reads each topic's contents.
// The composition root installs this in place of the stand-in.

#include "game/characters/man/talk_topics_link.h"

class KBTalkTopicsLink final : public TalkTopicsLink {
 public:
  Ref<TalkKnowledgeBase> MakeKnowledgeBase() override;
};
