/*
 * Queues completion calls and runs them on the draining thread, passing each handler's reference
 * on to a release list so that its drain, not the call, gives the handler up.
 */
#include "banks/fileserver/handler_lists.h"

#include <utility>

DeferredReleaseList& TheFileHandlerReleaseList() {
  static DeferredReleaseList list;
  return list;
}

void HandlerCallList::Push(Ref<RequestableObject> handler,
                           std::unique_ptr<RequestableObject::RequestContext> context,
                           bool failed) {
  calls_.Push(Call{std::move(handler), std::move(context), failed});
}

int HandlerCallList::Run(DeferredReleaseList& releases) {
  return calls_.TakeAll([&releases](Call&& call) {
    call.handler->RequestDone(call.context.get(), call.failed);
    call.context.reset();
    releases.Add(std::move(call.handler));
  });
}
