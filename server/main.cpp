// The dedicated server's entry point.

#include "server/server_start.h"

int main(int argc, char** argv) {
  return RunDedicatedServer(argc, argv);
}
