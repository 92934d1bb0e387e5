#include "network/manager/request_executor.h"

#include "app/app_links.h"

namespace {

class StandInRequestExecutor final : public IRequestExecutor {
 public:
  bool Execute(int32_t, int32_t, NetworkMessage&) override {
    ReportMissingStep("Carry out a request a client sent to the server");
    return false;
  }
};

}  // namespace

IRequestExecutor& NoRequestExecutor() {
  static StandInRequestExecutor executor;
  return executor;
}
