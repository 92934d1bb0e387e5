/*
 * Defines the descriptor object behind each event class declared in the header. IsKindOf compares
 * descriptor addresses, so a handler recognises an event by the identity of these objects, and the
 * name strings play no part in that test.
 */
#include "src/system/engine_events.h"

namespace zrn {

// The derived events answer to this descriptor as well as their own: a SetPausedEvent matches
// SetPausedEvent::kTypeInfo and Event::kTypeInfo, but not AfterResetEvent::kTypeInfo.
const TypeInfo Event::kTypeInfo{"Event"};
const TypeInfo AfterRenderEvent::kTypeInfo{"AfterRenderEvent"};
const TypeInfo BeforeResetEvent::kTypeInfo{"BeforeResetEvent"};
const TypeInfo AfterResetEvent::kTypeInfo{"AfterResetEvent"};
const TypeInfo SetPausedEvent::kTypeInfo{"SetPausedEvent"};
const TypeInfo ScriptLogEvent::kTypeInfo{"ScriptLogEvent"};
const TypeInfo CrashLogEvent::kTypeInfo{"CrashLogEvent"};
const TypeInfo SignStatusEvent::kTypeInfo{"SignStatusEvent"};
const TypeInfo ConsoleEvent::kTypeInfo{"ConsoleEvent"};
const TypeInfo ReloadShadersEvent::kTypeInfo{"ReloadShadersEvent"};
const TypeInfo WindowsResizeEvent::kTypeInfo{"WindowsResizeEvent"};
const TypeInfo StartScriptDebuggerEvent::kTypeInfo{"StartScriptDebuggerEvent"};
const TypeInfo BeforeScriptBreakEvent::kTypeInfo{"BeforeScriptBreakEvent"};
const TypeInfo AfterScriptBreakEvent::kTypeInfo{"AfterScriptBreakEvent"};
const TypeInfo ScriptBreakWaitEvent::kTypeInfo{"ScriptBreakWaitEvent"};
const TypeInfo VONStateEvent::kTypeInfo{"VONStateEvent"};
const TypeInfo TerminationEvent::kTypeInfo{"TerminationEvent"};
const TypeInfo OnFileAddedEvent::kTypeInfo{"OnFileAddedEvent"};
const TypeInfo OnFileChangedEvent::kTypeInfo{"OnFileChangedEvent"};
const TypeInfo OnFileRemovedEvent::kTypeInfo{"OnFileRemovedEvent"};

}  // namespace zrn
