#include "tools/pack_writer/pack_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/pack_writer/iff_writer.h"

namespace zrn::tools {

struct PackWriter::Node {
  std::string name;
  bool directory = true;
  bool compressed = false;
  std::string bytes;
  std::vector<std::unique_ptr<Node>> children;

  Node* Child(const std::string& childName) const {
    for (const auto& child : children) {
      if (child->name == childName) return child.get();
    }
    return nullptr;
  }
};

namespace {

constexpr size_t kMaxName = 255;
constexpr size_t kHeadSize = 35;

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> names;
  std::string current;
  for (const char c : path) {
    if (c == '/') {
      names.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  names.push_back(current);
  return names;
}

bool ValidName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxName;
}

std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string Le16(uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

}  // namespace

PackWriter::PackWriter() : root_(std::make_unique<Node>()) {}
PackWriter::~PackWriter() = default;

PackWriter::Node* PackWriter::DirectoryAt(const std::vector<std::string>& names, size_t count) {
  Node* directory = root_.get();
  for (size_t i = 0; i < count; ++i) {
    if (!ValidName(names[i])) return nullptr;
    Node* next = directory->Child(names[i]);
    if (next == nullptr) {
      auto made = std::make_unique<Node>();
      made->name = names[i];
      next = made.get();
      directory->children.push_back(std::move(made));
    }
    if (!next->directory) return nullptr;
    directory = next;
  }
  return directory;
}

bool PackWriter::AddFile(const std::string& path, std::string bytes, bool compressed) {
  const std::vector<std::string> names = SplitPath(path);
  Node* const directory = DirectoryAt(names, names.size() - 1);
  if (directory == nullptr || !ValidName(names.back()) || directory->Child(names.back()) != nullptr)
    return false;
  auto file = std::make_unique<Node>();
  file->name = names.back();
  file->directory = false;
  file->compressed = compressed;
  file->bytes = std::move(bytes);
  directory->children.push_back(std::move(file));
  return true;
}

bool PackWriter::AddDirectory(const std::string& path) {
  const std::vector<std::string> names = SplitPath(path);
  return DirectoryAt(names, names.size()) != nullptr;
}

std::string PackWriter::Finish() const {
  std::string head(24, '\0');
  head += Le32(headerValue_);
  head += Le16(time_.year);
  head +=
      {static_cast<char>(time_.month), static_cast<char>(time_.day), static_cast<char>(time_.hour),
       static_cast<char>(time_.minute), static_cast<char>(time_.second)};
  // FORM header (12), HEAD chunk (8 + 35), DATA chunk header (8).
  const uint32_t dataStart = 12 + 8 + kHeadSize + 8;
  std::string data;
  std::string tree;
  const auto write = [&](const auto& self, const Node& node) -> void {
    tree.push_back(node.directory ? 0 : 1);
    tree.push_back(static_cast<char>(node.name.size()));
    tree += node.name;
    if (node.directory) {
      tree += Le32(static_cast<uint32_t>(node.children.size()));
      for (const auto& child : node.children) self(self, *child);
      return;
    }
    const auto size = static_cast<uint32_t>(node.bytes.size());
    tree += Le32(dataStart + static_cast<uint32_t>(data.size()));
    tree += Le32(size);
    tree += Le32(size);
    tree += Le32(0);
    tree += Le16(0);
    tree.push_back('\0');
    tree.push_back(node.compressed ? 1 : 0);
    data += node.bytes;
  };
  write(write, *root_);
  IffWriter iff("PAC1");
  iff.BeginChunk("HEAD").Bytes(head).EndChunk();
  iff.BeginChunk("DATA").Bytes(data).EndChunk();
  iff.BeginChunk("FILE").Bytes(tree).EndChunk();
  return iff.Finish();
}

bool WritePackFromFolder(const std::string& folder, const std::string& archive,
                         std::string& error) {
  namespace fs = std::filesystem;
  std::error_code code;
  if (!fs::is_directory(folder, code)) {
    error = "\"" + folder + "\" is not a folder";
    return false;
  }
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end;
       it.increment(code)) {
    if (it->is_regular_file(code)) files.push_back(it->path());
  }
  if (code) {
    error = "cannot list \"" + folder + "\": " + code.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  PackWriter writer;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
      error = "cannot read \"" + file.string() + "\"";
      return false;
    }
    const std::string path = fs::relative(file, folder).generic_string();
    if (!writer.AddFile(path, bytes.str())) {
      error = "\"" + path + "\" cannot be stored (a name is empty or over 255 characters)";
      return false;
    }
  }
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  const std::string bytes = writer.Finish();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write \"" + archive + "\"";
    return false;
  }
  return true;
}

}  // namespace zrn::tools
