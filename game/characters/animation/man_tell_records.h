#pragma once
// The records a character's talk builds for other layers: the "tell"
// action (the actions layer) and the conversation message it carries (the
// knowledge base). Until those layers install their link, the stand-in
// builds nothing, answers null ("not present") and says so once in the
// report log.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"

class EntityAI;
class Object;

// A conversation message; the knowledge base's own record.
class TellMessageRecord : public RefCount {};
// A "tell" action; the actions layer's own record.
class TellActionRecord : public RefCount {};

class TellRecordsLink {
 public:
  virtual ~TellRecordsLink() = default;
  // The message of a topic sentence in the speaker's knowledge base; null
  // while no knowledge base exists, or without such a topic or sentence.
  virtual Ref<TellMessageRecord> MakeMessageInfo(const EntityAI& speaker, const RString& topic,
                                                 const RString& sentence) = 0;
  // The action of the type at the target, taking over the text and the
  // message; null while no actions layer exists.
  virtual Ref<TellActionRecord> MakeTellAction(int32_t actionType, Object* target, RString text,
                                               Ref<TellMessageRecord> message) = 0;
};

TellRecordsLink& TheTellRecordsLink();
// Null goes back to the stand-in; the previous link is returned.
TellRecordsLink* InstallTellRecordsLink(TellRecordsLink* link);
