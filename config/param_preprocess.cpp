#include "config/param_preprocess.h"

#include <cstring>

#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/output_stream.h"

bool ConfigFileExists(const char* path) {
  return FileExistsOnDisk(path);
}

// Until the source preprocessor is in place the text passes unchanged,
// after the marker that names its file.
bool PreprocessConfigFile(QOStream& out, const char* path) {
  if (!ConfigFileExists(path)) return false;
  out.Write("#line 1 \"", 9);
  out.Write(path, std::strlen(path));
  out.Write("\"\n", 2);
  QIFStream in;
  in.Open(path);
  char block[4096];
  for (;;) {
    const uint64_t read = in.Read(block, sizeof block);
    if (read > 0) out.Write(block, read);
    if (read < sizeof block || in.IsEof()) break;
  }
  return !in.IsFail() || in.IsEof();
}
