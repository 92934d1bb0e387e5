/*
 * Answers each request for a knowledge base with a newly allocated KBCenter.
 */
#include "unitai/kb/kb_talk_topics_link.h"

#include "unitai/kb/kb_center.h"

Ref<TalkKnowledgeBase> KBTalkTopicsLink::MakeKnowledgeBase() { return Ref<TalkKnowledgeBase>(new KBCenter); }
