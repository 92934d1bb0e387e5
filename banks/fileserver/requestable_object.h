#pragma once
// The interface of an object that is told when data it asked the file server
// for has arrived (textures, scripts and other loaders implement it). Links
// to it read null once it has died, so records of who asked never keep a
// requester alive.

#include "core/links/llink.h"

class RequestableObject : public RemoveLLinks {
 public:
  // Data the requester attaches to a request; the request owns it and
  // destroys it after the handler has run.
  class RequestContext {
   public:
    virtual ~RequestContext() = default;
  };

  // The thread level the handler runs on: -1 on whatever thread completes the
  // request, 0 on the main thread, 1 to 6 where the owner drains that level.
  virtual int GetHandlerLevel() const { return 0; }
  // Called once the data has arrived, or failed to (failed = true).
  virtual void RequestDone(RequestContext* context, bool failed) = 0;
  // True when the handler must run at once whatever its level.
  virtual bool CallImmediately() const { return false; }
};
