#pragma once
// The handlers an entity type's configuration writes for its events: one
// member of the class "EventHandlers" per event name, read and compiled
// once when the type binds its model. Each runs, or is asked for a value,
// with "_this" the event's argument array.

#include <array>
#include <cstdint>

#include "config/code_readers.h"
#include "core/strings/rstring.h"
#include "entities/entity_events.h"

class GameValue;
class ParamEntry;

class ConfiguredEventHandlers {
 public:
  // Reads the optional class "EventHandlers" of the type's class: each
  // event's member (looked up with base classes) is its handler text,
  // compiled at once. Events without a member keep no handler.
  void Read(const ParamEntry& typeClass);
  void Clear();

  // An event has a handler when its code compiled to something.
  bool Has(int32_t event) const {
    return event >= 0 && event < kEntityEventCount && !handlers_[event].code.Empty();
  }
  // Whether the configuration writes a handler text for the event.
  bool HasText(int32_t event) const {
    return event >= 0 && event < kEntityEventCount && ((textMask_ >> event) & 1) != 0;
  }
  const RString& Text(int32_t event) const;
  // Runs the handler; nothing for an event without one.
  void Run(int32_t event, const GameValue& arguments) const;
  // The handler's value; nil for an event without one.
  GameValue Evaluate(int32_t event, const GameValue& arguments) const;

 private:
  struct Handler {
    RString text;
    ConfigCode code;
  };
  std::array<Handler, kEntityEventCount> handlers_;
  uint64_t textMask_ = 0;
};
