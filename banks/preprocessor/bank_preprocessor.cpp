#include "banks/preprocessor/bank_preprocessor.h"

#include <string_view>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/streams/data_source_stream.h"

namespace {

// Entry names are folders joined by "\" with no "." or ".." parts. The
// include path was confined before, so ".." never climbs above its start.
std::string FoldPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(begin, end - begin);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::string folded;
  for (const std::string_view part : parts) {
    if (!folded.empty()) folded.push_back('\\');
    folded.append(part);
  }
  return folded;
}

}  // namespace

BankPreprocessor::BankPreprocessor(QFBank& bank, const PreprocessorDefines* defines)
    : FilePreprocessor(defines), bank_(bank) {}

std::optional<std::string> BankPreprocessor::EntryName(const char* path) {
  if (bank_.FileExists(path)) return std::string(path);
  const std::string folded = FoldPath(path);
  if (folded.empty()) return std::nullopt;
  if (bank_.FileExists(folded.c_str())) return folded;
  const int prefixLength = PrefixMatchLength(folded.c_str(), bank_.GetPrefix().CStr());
  if (prefixLength > 0) {
    std::string inBank = folded.substr(static_cast<size_t>(prefixLength));
    if (bank_.FileExists(inBank.c_str())) return inBank;
  }
  return std::nullopt;
}

bool BankPreprocessor::SourceExists(const char* path) {
  return EntryName(path).has_value();
}

std::unique_ptr<QIStream> BankPreprocessor::OpenSourceStream(const char* path) {
  const std::optional<std::string> name = EntryName(path);
  if (!name) return nullptr;
  // An entry that cannot be read (a packed entry that fails to decode) is a
  // source that cannot be opened, not an empty one.
  const Ref<IFileBuffer> buffer = bank_.Read(name->c_str());
  if (!buffer || buffer->IsError()) return nullptr;
  auto stream = std::make_unique<QIStreamDataSource>();
  stream->Attach(buffer);
  return stream;
}
