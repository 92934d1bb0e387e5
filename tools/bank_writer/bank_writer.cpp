#include "tools/bank_writer/bank_writer.h"

#include <gcrypt.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "banks/bank_file_info.h"
#include "banks/gcrypt_library.h"
#include "banks/lzss.h"
#include "banks/streams/output_stream.h"

namespace bank_writer {

namespace {

void PutInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
  out += text;
  out.push_back(0);
}

void PutRecord(std::string& out, const std::string& name, uint32_t method, uint32_t unpacked,
               uint32_t time, uint32_t size) {
  PutText(out, name);
  PutInt32(out, method);
  PutInt32(out, unpacked);
  PutInt32(out, 0);
  PutInt32(out, time);
  PutInt32(out, size);
}

std::string Sha1(const std::string& a, const std::string& b) {
  EnsureGcryptInitialized();
  gcry_md_hd_t hash = nullptr;
  gcry_md_open(&hash, GCRY_MD_SHA1, 0);
  gcry_md_write(hash, a.data(), a.size());
  gcry_md_write(hash, b.data(), b.size());
  const unsigned char* const digest = gcry_md_read(hash, GCRY_MD_SHA1);
  std::string result(reinterpret_cast<const char*>(digest), 20);
  gcry_md_close(hash);
  return result;
}

}  // namespace

std::string PackLzss(const std::string& data) {
  QOStrStream out;
  SSCompress coder;
  coder.EncodeBuffer(out, data.data(), static_cast<int32_t>(data.size()));
  return std::string(out.GetData(), out.GetTotal());
}

std::string BuildBank(const Bank& bank) {
  std::string header;
  std::string body;
  if (bank.headerExtension) {
    PutRecord(header, "", kBankHeaderExtension, 0, 0, 0);
    for (const auto& [key, value] : bank.properties) {
      PutText(header, key);
      PutText(header, value);
    }
    header.push_back(0);
  }
  for (const Entry& entry : bank.entries) {
    std::string stored = entry.data;
    uint32_t method = kBankPackingStored;
    uint32_t unpacked = static_cast<uint32_t>(entry.data.size());
    if (entry.raw) {
      method = entry.rawPackingMethod;
      unpacked = entry.rawUnpackedSize;
    } else if (entry.packed) {
      stored = PackLzss(entry.data);
      method = kBankPackingLzss;
    }
    const uint32_t size = entry.declaredSize.value_or(static_cast<uint32_t>(stored.size()));
    PutRecord(header, entry.name, method, unpacked, entry.timeStamp, size);
    body += stored;
  }
  PutRecord(header, "", 0, 0, 0, 0);

  std::string image = header + body;
  if (bank.trailer) {
    const std::string hash = bank.orderByte == 0 ? Sha1(header, body) : Sha1(body, header);
    image.push_back(static_cast<char>(bank.orderByte));
    image += hash;
  }
  return image;
}

bool WriteBank(const std::string& path, const Bank& bank, std::string* error) {
  const std::string image = BuildBank(bank);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool EntriesFromFolder(const std::string& folder, bool pack, std::vector<Entry>& entries,
                       std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  if (!fs::is_directory(folder, code)) {
    if (error != nullptr) *error = folder + " is not a folder";
    return false;
  }
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(folder, code), end; it != end && !code;
       it.increment(code)) {
    if (it->is_regular_file(code)) files.push_back(it->path());
  }
  if (code) {
    if (error != nullptr) *error = "cannot list " + folder + ": " + code.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    Entry entry;
    entry.name = fs::relative(file, folder).generic_string();
    std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
    std::ifstream in(file, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    if (!in) {
      if (error != nullptr) *error = "cannot read " + file.string();
      return false;
    }
    entry.data = data.str();
    // A packed copy that is not smaller is stored as it is.
    entry.packed = pack && PackLzss(entry.data).size() < entry.data.size();
    const auto written = fs::last_write_time(file, code);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    entry.timeStamp = static_cast<uint32_t>(seconds.count());
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace bank_writer
