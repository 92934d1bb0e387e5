// container_text <project file> [<output file>]: reads a game project file
// through the container text reader with the game project's classes and
// writes every container it read back as text, on standard output or into
// the output file. Exits 1, after the reader's error naming the file and
// line, when the file cannot be read whole, or holds no project; an output
// file is then not written (a stale one is removed), so that a build which
// makes the run folder's project from its source never leaves one behind
// that the source no longer gives.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/system/containers/container_text.h"
#include "src/system/cparser.h"
#include "src/system/game_project.h"
#include "tools/container_text/container_text_writer.h"

namespace {

class PrintedErrors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int, const char* file, int line, const char* message) override {
    std::fprintf(stderr, "%s(%d): error: %s\n", file, line, message);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: container_text <project file> [<output file>]\n");
    return 2;
  }
  const char* const outputPath = argc == 3 ? argv[2] : nullptr;
  if (outputPath != nullptr) std::remove(outputPath);
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot be opened\n", argv[1]);
    return 1;
  }
  std::string text;
  char chunk[65536];
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(file.gcount()));
    if (text.size() > zrn::kMaxContainerTextBytes) {
      std::fprintf(stderr, "%s: larger than 64 MiB\n", argv[1]);
      return 1;
    }
  }
  zrn::GameProjectManager classes;
  std::vector<zrn::BaseContainer*> topLevel;
  zrn::ContainerSerializeInputAdapter loader(
      [&](uint32_t depth, const char* name, const char* className,
          const zrn::ResourceName&) -> zrn::BaseContainer* {
        zrn::BaseContainer* const made = classes.CreateObject(name, className);
        if (made != nullptr && depth == 0) {
          made->AddRef();
          topLevel.push_back(made);
        }
        return made;
      });
  PrintedErrors errors;
  loader.SetErrorHandler(&errors);
  const bool whole = zrn::BaseContainer::ParseText(loader, std::string_view(text), argv[1]);
  std::string out;
  for (zrn::BaseContainer* container : topLevel) {
    container_text::WriteContainer(out, *container);
    container->Release();
  }
  if (!whole) return 1;
  if (classes.Project() == nullptr) {
    std::fprintf(stderr, "%s: no GameProjectClass object\n", argv[1]);
    return 1;
  }
  if (outputPath == nullptr) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
  output.write(out.data(), static_cast<std::streamsize>(out.size()));
  output.close();
  if (!output) {
    std::fprintf(stderr, "%s: cannot be written\n", outputPath);
    std::remove(outputPath);
    return 1;
  }
  return 0;
}
