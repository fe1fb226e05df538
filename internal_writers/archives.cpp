#include "internal_writers/archives.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "archive/decompressors.h"
#include "archive/file_source.h"
#include "archive/rar_walker.h"
#include "archive/tar_walker.h"
#include "archive/zip_walker.h"
#include "base/terminal_text.h"
#include "diaglog/diaglog.h"

namespace murvex {
namespace {

using archive::Entry;
using diaglog::Level;

enum class Format { kZip, kTar, kRar };

struct Kind {
  const char* mime;
  Format format;
  archive::SourceWrapper wrap;  // decompressor of a compressed tar, else null
  const char* name;             // as the log names it
};

constexpr Kind kKinds[] = {
    {"application/zip", Format::kZip, nullptr, "zip"},
    {"application/x-tar", Format::kTar, nullptr, "tar (no compression)"},
    {"application/x-rar-compressed", Format::kRar, nullptr, "rar"},
    {"application/gzip", Format::kTar, archive::NewGzipSource, "tar gz"},
    {"application/x-bzip2", Format::kTar, archive::NewBzip2Source, "tar bz"},
    {"application/x-xz", Format::kTar, archive::NewXzSource, "tar xz"},
    {"application/x-lz4", Format::kTar, archive::NewLz4Source, "tar lz4"},
    {"application/x-snappy-framed", Format::kTar, archive::NewSnappySource, "tar snappy"},
    {"application/x-zstd", Format::kTar, archive::NewZstdSource, "tar zstd"},
};

const Kind* ChooseKind(std::string_view mime, std::string_view path) {
  for (const Kind& k : kKinds) {
    if (mime != k.mime) continue;
    if (k.wrap != nullptr && path.find(".tar.") == std::string_view::npos) return nullptr;
    return &k;
  }
  return nullptr;
}

std::string Safe(std::string_view text) {
  std::string out;
  AppendTerminalSafe(out, text, KeepControls::kNone);
  return out;
}

Status WalkTarKind(const Kind& kind, const std::string& path, const archive::Visitor& visit) {
  Result<std::unique_ptr<archive::ByteSource>> src = archive::OpenFileSource(path);
  if (!src.ok()) return Error{"opening archive file: " + src.message()};
  if (kind.wrap != nullptr) {
    src = kind.wrap(std::move(src).value());
    if (!src.ok()) return Error{"opening archive: wrapping file reader: " + src.message()};
  }
  Status s = archive::WalkTar(*src.value(), visit);
  if (!s.ok()) return Error{"opening next file: " + s.message()};
  return Status::Ok();
}

Status Walk(const Kind& kind, const std::string& path, const archive::Visitor& visit) {
  switch (kind.format) {
    case Format::kZip: {
      archive::ZipFailure where;
      Status s = archive::WalkZip(path, visit, where);
      if (s.ok()) return s;
      if (where.failed_entry.empty()) return Error{"opening zip reader: " + s.message()};
      return Error{"opening " + Safe(where.failed_entry) + ": " + s.message()};
    }
    case Format::kRar: {
      archive::RarStage stage;
      Status s = archive::WalkRar(path, visit, stage);
      if (s.ok()) return s;
      switch (stage) {
        case archive::RarStage::kOpen:
          return Error{"opening archive file: " + s.message()};
        case archive::RarStage::kSetup:
          return Error{"opening archive: " + s.message()};
        case archive::RarStage::kNext:
          break;
      }
      return Error{"opening next file: " + s.message()};
    }
    case Format::kTar:
      break;
  }
  return WalkTarKind(kind, path, visit);
}

struct Row {
  std::string perm, size, time, name;
};

void Pad(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

Status WriteListing(FdWriter& out, const Kind& kind, const std::string& path) {
  std::vector<Row> filesInfo;
  size_t fPermMaxWidth = 11, fSizeMaxWidth = 4, fModtMaxWidth = 13;
  size_t count = 0;
  const Status walked = Walk(kind, path, [&](const Entry& e) {
    Row r{ModeString(e.mode), SizeText(e.size), TimeText(e.mtime, e.zone), e.name};
    fPermMaxWidth = std::max(fPermMaxWidth, r.perm.size());
    fSizeMaxWidth = std::max(fSizeMaxWidth, r.size.size());
    fModtMaxWidth = std::max(fModtMaxWidth, r.time.size());
    filesInfo.push_back(std::move(r));
    ++count;
    return Status::Ok();
  });

  std::string line;
  auto row = [&](std::string_view perm, std::string_view size, std::string_view time) {
    line.clear();
    Pad(line, perm, fPermMaxWidth + 3);
    Pad(line, size, fSizeMaxWidth + 3);
    Pad(line, time, fModtMaxWidth + 3);
    out.Write(line);
  };
  row("Permissions", "Size", "Modification Time");
  out.Write("File Name\n");
  line.clear();
  for (size_t w : {fPermMaxWidth, fSizeMaxWidth, fModtMaxWidth, size_t{9}}) {
    line.append(w + 1, '=');
    line += "  ";
  }
  line += '\n';
  out.Write(line);
  for (const Row& r : filesInfo) {
    if (out.failed()) break;  // nobody is reading any more
    row(r.perm, r.size, r.time);
    WriteTerminalSafe(out, r.name, KeepControls::kNone);
    out.Write("\n");
  }
  out.Write("total " + std::to_string(count) + "\n");
  return walked;
}

}  // namespace

std::string ModeString(archive::EntryMode mode) {
  static constexpr char kFlags[] = "dalTLDpSugct?";
  std::string s;
  for (int i = 0; i < 13; ++i) {
    if (mode & (1u << (31 - i))) s += kFlags[i];
  }
  if (s.empty()) s = "-";
  static constexpr char kPerm[] = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) s += (mode & (1u << (8 - i))) ? kPerm[i] : '-';
  return s;
}

std::string SizeText(int64_t size) {
  if (size < 0) return "-";
  const auto s = static_cast<uint64_t>(size);
  if (s < 10) return std::to_string(s) + " B";
  static constexpr const char* kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
  // The exponent counted exactly, where floor(log(s) / log(1000)) could
  // land one below at a power of 1000.
  int e = 0;
  uint64_t unit = 1;
  while (e < 6 && s / unit >= 1000) unit *= 1000, ++e;
  const double v = std::floor(static_cast<double>(s) / static_cast<double>(unit) * 10 + 0.5) / 10;
  char buf[32];
  if (v < 10) {
    std::snprintf(buf, sizeof buf, "%.1f %s", v, kUnits[e]);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f %s", std::nearbyint(v), kUnits[e]);
  }
  return buf;
}

std::string TimeText(int64_t mtime, archive::TimeZone zone) {
  const time_t t = static_cast<time_t>(mtime);
  struct tm tm = {};
  // A time whose year does not fit the calendar (a tar header may claim
  // any 64-bit value) has no text.
  if ((zone == archive::TimeZone::kUtc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm)) == nullptr) {
    return "-";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  return buf;
}

Result<PreviewWriter> NewArchiveLister(std::string_view, std::string_view mime_type,
                                       std::string_view file_path) {
  diaglog::Logf(Level::Info, "listing files in archive {}\n", Safe(file_path));
  return PreviewWriter(
      [mime = std::string(mime_type), path = std::string(file_path)](FdWriter& out) {
        const Kind* kind = ChooseKind(mime, path);
        if (kind == nullptr) {
          diaglog::Logf(Level::Info,
                        "format specified by archive filename ({}) is not a walker format: (none)",
                        Safe(path));
          out.Write(mime + " compressed file\n");
          return Status::Ok();
        }
        if (kind->wrap == archive::NewGzipSource) {
          // Which inflate this build has: ISA-L's or zlib's.
          diaglog::Logf(Level::Info, "creating walker for {} (inflate: {})", kind->name,
                        archive::GzipInflateName());
        } else {
          diaglog::Logf(Level::Info, "creating walker for {}", kind->name);
        }
        diaglog::Logf(Level::Info, "format specified by archive filename ({}) is: ({})", Safe(path),
                      kind->name);
        return WriteListing(out, *kind, path);
      });
}

}  // namespace murvex
