// vorn_net_load: the load test against a running server (see net_load.h).
#include <atomic>
#include <csignal>
#include <cstdio>

#include "tools/net_load/net_load.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) {
  gStop = true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  net_load::Options options;
  std::string error;
  if (!net_load::ParseOptions(arguments, options, error)) {
    std::fprintf(stderr, "vorn_net_load: %s\n%s", error.c_str(), net_load::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(net_load::Usage().c_str(), stdout);
    return 0;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("vorn_net_load: %d clients to %s:%u (SIGINT or SIGTERM ends the run)\n",
              options.clients, options.address.c_str(), static_cast<unsigned>(options.port));
  std::fflush(stdout);
  const net_load::Report report = net_load::Run(options, &gStop);
  std::fputs(net_load::FormatReport(report).c_str(), stdout);
  return report.playing == report.clients ? 0 : 1;
}
