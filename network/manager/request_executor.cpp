#include "network/manager/request_executor.h"

#include <atomic>

#include "app/app_links.h"

namespace request_executor {

std::atomic<IRequestExecutor*> installed{nullptr};

}  // namespace request_executor

namespace {

class StandInRequestExecutor final : public IRequestExecutor {
 public:
  bool Execute(NetworkComponent*, int32_t, int32_t, NetworkMessage&) override {
    ReportMissingStep("Carry out a request a client sent to the server");
    return false;
  }
};

}  // namespace

IRequestExecutor& NoRequestExecutor() {
  static StandInRequestExecutor executor;
  return executor;
}

// The pointer is not owned: the executor must outlive its use, and the one it replaces is not
// deleted.
void InstallRequestExecutor(IRequestExecutor* executor) { request_executor::installed.store(executor); }

IRequestExecutor& InstalledRequestExecutor() {
  IRequestExecutor* const executor = request_executor::installed.load();
  return executor != nullptr ? *executor : NoRequestExecutor();
}
