#include "banks/fileserver/handler_lists.h"

#include <utility>

DeferredReleaseList& GFileHandlerReleaseList() {
  static DeferredReleaseList list;
  return list;
}

HandlerCallList::~HandlerCallList() {
  Entry* entry = head_.exchange(nullptr, std::memory_order_acquire);
  while (entry != nullptr) {
    Entry* const next = entry->next;
    delete entry;
    entry = next;
  }
}

void HandlerCallList::Push(Ref<RequestableObject> handler,
                           std::unique_ptr<RequestableObject::RequestContext> context,
                           bool failed) {
  Entry* const entry = new Entry{nullptr, std::move(handler), std::move(context), failed};
  entry->next = head_.load(std::memory_order_relaxed);
  while (!head_.compare_exchange_weak(entry->next, entry, std::memory_order_release,
                                      std::memory_order_relaxed)) {
  }
}

int HandlerCallList::Run(DeferredReleaseList& releases) {
  // The list is a stack: reverse it so calls run in the order they came.
  Entry* stack = head_.exchange(nullptr, std::memory_order_acquire);
  Entry* ordered = nullptr;
  while (stack != nullptr) {
    Entry* const next = stack->next;
    stack->next = ordered;
    ordered = stack;
    stack = next;
  }
  int count = 0;
  while (ordered != nullptr) {
    Entry* const entry = ordered;
    ordered = entry->next;
    entry->handler->RequestDone(entry->context.get(), entry->failed);
    entry->context.reset();
    releases.Add(std::move(entry->handler));
    delete entry;
    ++count;
  }
  return count;
}
