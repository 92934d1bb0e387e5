// Arbitrary bytes as the command stream a script debugger sends, fed over a
// loopback connection into a break on a script thread whose frames span two
// modules; the stream's end reads as a lost connection. The eight-byte runs
// 0xA1... and 0xB2... in the input stand for the two modules' identities, so
// that breakpoints and run-to-line targets can name real modules.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/script/compiler/script_compiler.h"
#include "src/script/debugger/script_debugger_link.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace debugger_command_fuzz {

namespace {

using namespace zrn;

// One thread plays both ends of a debugger connection. TheFixture compiles two script modules and
// opens a listening socket once per process. Each input then connects the context's debugger link
// to that socket, queues its bytes on the accepted side, ends that side's stream and runs the
// script function Go, whose breaks take the bytes as commands. The stream has to be complete
// before Go starts, since nothing here could send the rest while the script is stopped in a break.
constexpr size_t kLongestInput = 32768;

// Go calls Helper from the other module and both hold a debug statement, so a break can come with
// one frame or with frames in both modules. none is still unassigned when Count is called on it.
const char kBaseSource[] =
    "class Item\n"
    "{\n"
    "\tint count;\n"
    "\tstring name;\n"
    "\tItem next;\n"
    "\tint Count() { return count; }\n"
    "};\n"
    "Item gFirst;\n"
    "int Helper(int n)\n"
    "{\n"
    "\tItem here = gFirst;\n"
    "\tItem none;\n"
    "\tdebug;\n"
    "\tn = n + here.count;\n"
    "\treturn none.Count() + n;\n"
    "}\n";

// Build links two items in a ring, so a debugger that follows next never comes to an end.
const char kGameSource[] =
    "int Go(int seed)\n"
    "{\n"
    "\tstring text = \"a value\";\n"
    "\tdebug;\n"
    "\treturn Helper(seed) + 1;\n"
    "}\n"
    "void Build()\n"
    "{\n"
    "\tgFirst = new Item();\n"
    "\tgFirst.next = new Item();\n"
    "\tgFirst.next.next = gFirst;\n"
    "}\n";

// Breaks on the first ask for an error and goes on when asked again.
class BreakOnce final : public ScriptErrorHandler {
 public:
  int32_t OnScriptError(const char*, int32_t) override {
    // Flipped before it is read, so calls alternate between 0 and 3, starting with 0. The handler
    // lives in the fixture and carries its state from one input to the next.
    breakNext_ = !breakNext_;
    return breakNext_ ? 0 : 3;
  }

 private:
  bool breakNext_ = false;
};

struct Fixture {
  ScriptContext* context = nullptr;
  ScriptModule* base = nullptr;
  ScriptModule* game = nullptr;
  int listener = -1;
  uint16_t port = 0;
  BreakOnce handler;
};

bool Compile(ScriptContext& context, ScriptModule& module, const char* name, const char* text) {
  CParser tokenizer;
  tokenizer.AddSource(name, text, static_cast<uint32_t>(std::strlen(text)));
  ScriptCompiler compiler;
  compiler.Init();
  return compiler.CompileModule(tokenizer, context, module);
}

int32_t FunctionNumber(ScriptModule& module, const char* name) {
  const std::vector<FunctionRecord*>& functions = module.Functions();
  for (size_t n = 0; n < functions.size(); ++n) {
    if (functions[n] != nullptr && std::strcmp(functions[n]->name, name) == 0) {
      // Function numbers start at 1, which leaves 0 to mean not found.
      return static_cast<int32_t>(n + 1);
    }
  }
  return 0;
}

void Run(ScriptContext& context, ScriptModule& module, const char* name) {
  const int32_t number = FunctionNumber(module, name);
  ScriptThread* const thread = number != 0 ? context.NewThread(false, module) : nullptr;
  if (thread == nullptr) std::abort();
  Variable seed;
  seed.type = context.IntType()->TypeWord();
  seed.module = &context;
  seed.value.i = 3;
  Variable* const arguments[] = {&seed};
  module.RunFunction(*thread, static_cast<uint32_t>(number), nullptr, nullptr,
                     std::strcmp(name, "Go") == 0 ? arguments : nullptr);
  context.EndCurrentThread();
  context.ClearErrorFlag();
}

Fixture& TheFixture() {
  static Fixture* const fixture = [] {
    auto* const made = new Fixture;
    made->context = new ScriptContext(CreateStaticBuffer(1 << 20, false));
    made->base = made->context->CreateModule("base", made->context, 262144);
    made->game = made->context->CreateModule("game", made->base, 262144);
    // The order matters: game has base as its parent and uses its Item, gFirst and Helper, so base
    // is compiled first.
    if (made->base == nullptr || made->game == nullptr ||
        !Compile(*made->context, *made->base, "base.c", kBaseSource) ||
        !Compile(*made->context, *made->game, "game.c", kGameSource)) {
      std::abort();
    }
    Run(*made->context, *made->game, "Build");
    made->context->SetErrorHandler(&made->handler);
    if (!made->context->SetDebuggerHost("127.0.0.1")) std::abort();

    made->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind lets the system pick a free one and getsockname reads it back.
    // Processes running side by side do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(made->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(made->listener, 4) != 0 ||
        ::getsockname(made->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    made->port = ntohs(address.sin_port);
    SetScriptDebuggerPort(made->port);
    return made;
  }();
  return *fixture;
}

void Substitute(std::vector<uint8_t>& bytes, uint8_t marker, const ScriptModule* module) {
  // The identity is the module's address, which can differ between processes, so an input holds a
  // marker instead. It is written low byte first.
  const uint64_t identity = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(module));
  for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    [&](uint8_t b) { return b == marker; })) {
      for (int n = 0; n < 8; ++n)
        bytes[at + static_cast<size_t>(n)] = static_cast<uint8_t>(identity >> (8 * n));
      // With the loop's own step this moves past the eight bytes just written, so sixteen marker
      // bytes give two identities.
      at += 7;
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(debugger_command_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  Fixture& fixture = TheFixture();
  ScriptContext& context = *fixture.context;
  // The whole stream is sent before the break reads it, so it has to fit in the socket buffers or
  // send would block for good.
  std::vector<uint8_t> stream(data, data + std::min(size, kLongestInput));
  Substitute(stream, 0xA1, fixture.base);
  Substitute(stream, 0xB2, fixture.game);

  // The link connects first; the debugger's side then holds the whole
  // stream, ended, before the break reads it.
  if (!context.StartDebugger("127.0.0.1", fixture.port, false)) std::abort();
  const int peer = ::accept(fixture.listener, nullptr, nullptr);
  if (peer < 0 || context.DebuggerLink() == nullptr) std::abort();
  context.DebuggerLink()->Connection().SetWaitWithEvents(false);
  for (size_t done = 0; done < stream.size();) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error result rather than a signal that ends the process.
    const ssize_t sent = ::send(peer, stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) std::abort();
    done += static_cast<size_t>(sent);
  }
  ::shutdown(peer, SHUT_WR);

  Run(context, *fixture.game, "Go");

  context.StopDebugger();
  ::close(peer);
  // The step state outlives the run, so whatever this input's commands left in it would carry over
  // into the next one.
  TheScriptStepState() = ScriptStepState{};
  return 0;
}

}  // namespace debugger_command_fuzz
