#include "internal_writers/archives.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/terminal_text.h"
#include "diaglog/diaglog.h"
#include "internal_writers/archive_kinds.h"
#include "internal_writers/packed_entries.h"

namespace murvex {
namespace {

using archive::Entry;
using diaglog::Level;

std::string Safe(std::string_view text) {
  std::string out;
  AppendTerminalSafe(out, text, KeepControls::kNone);
  return out;
}

constexpr char kChanged[] = "the archive changed while it was being listed";

// The walk, its error in the lister's words: "opening <what>: " and the
// walker's text, but for the visitor's own error.
Status Walk(const ArchiveKind& kind, const std::string& path, const archive::Visitor& visit) {
  const archive::WalkStatus s = kind.walk(path, visit);
  if (s.ok()) return Status::Ok();
  std::string what;
  switch (s.stage()) {
    case archive::WalkStage::kOpen:
      what = kind.opening_file;
      break;
    case archive::WalkStage::kArchive:
      what = kind.opening_archive;
      break;
    case archive::WalkStage::kEntry:
      what = Safe(s.entry());
      break;
    case archive::WalkStage::kNext:
      what = "next file";
      break;
    case archive::WalkStage::kVisit:
      return Error{s.message()};
  }
  return Error{"opening " + what + ": " + s.message()};
}

void Pad(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// The three padded columns of an entry, as texts; the time text of the
// entry before is kept, since neighbours in an archive mostly share it.
class RowTexts {
 public:
  void Set(const Entry& e) {
    perm = ModeString(e.mode);
    size = SizeText(e.size);
    if (!have_time_ || e.mtime != mtime_ || e.zone != zone_) {
      time = TimeText(e.mtime, e.zone);
      mtime_ = e.mtime;
      zone_ = e.zone;
      have_time_ = true;
    }
  }
  std::string perm, size, time;

 private:
  bool have_time_ = false;
  int64_t mtime_ = 0;
  archive::TimeZone zone_ = archive::TimeZone::kUtc;
};

struct Widths {
  size_t perm = 11, size = 4, time = 13;
  void Widen(const RowTexts& t) {
    perm = std::max(perm, t.perm.size());
    size = std::max(size, t.size.size());
    time = std::max(time, t.time.size());
  }
};

// Writes the table's rows, each as it is given.
class TableWriter {
 public:
  TableWriter(FdWriter& out, const Widths& w) : out_(out), w_(w) {}

  void Heading() {
    Columns("Permissions", "Size", "Modification Time");
    out_.Write("File Name\n");
    line_.clear();
    for (size_t w : {w_.perm, w_.size, w_.time, size_t{9}}) {
      line_.append(w + 1, '=');
      line_ += "  ";
    }
    line_ += '\n';
    out_.Write(line_);
  }
  void Row(const Entry& e) {
    texts_.Set(e);
    Columns(texts_.perm, texts_.size, texts_.time);
    WriteTerminalSafe(out_, e.name, KeepControls::kNone);
    out_.Write("\n");
  }
  void Total(size_t count) { out_.Write("total " + std::to_string(count) + "\n"); }

 private:
  void Columns(std::string_view perm, std::string_view size, std::string_view time) {
    line_.clear();
    Pad(line_, perm, w_.perm + 3);
    Pad(line_, size, w_.size + 3);
    Pad(line_, time, w_.time + 3);
    out_.Write(line_);
  }

  FdWriter& out_;
  const Widths& w_;
  RowTexts texts_;
  std::string line_;
};

// The rows are kept until the walk ends, since every width depends on every
// row; past the budget only the widths, the count and a digest are, and a
// second walk writes the rows. It writes as many as the first walk counted
// and checks that they are the same entries; an archive that changed
// between the walks is an error after the rows it gave.
Status WriteListing(FdWriter& out, const ArchiveKind& kind, const std::string& path,
                    size_t budget) {
  PackedEntries filesInfo(budget);
  Widths widths;
  RowTexts texts;
  size_t count = 0;
  uint64_t digest = 0;
  const Status walked = Walk(kind, path, [&](const Entry& e) {
    texts.Set(e);
    widths.Widen(texts);
    filesInfo.Add(e);
    digest = DigestEntry(digest, e);
    ++count;
    return Status::Ok();
  });

  TableWriter table(out, widths);
  table.Heading();
  if (!filesInfo.overflowed()) {
    filesInfo.ForEach([&](const Entry& e) {
      if (out.failed()) return false;  // nobody is reading any more
      table.Row(e);
      return true;
    });
    table.Total(count);
    return walked;
  }

  // The second walk stops at the last row the first counted: what lies
  // beyond (the first walk's error, the stream's end) was met already.
  size_t written = 0;
  uint64_t again_digest = 0;
  bool stopped = false;  // by us: the rows are all written, or nobody reads
  const Status again = Walk(kind, path, [&](const Entry& e) {
    if (!out.failed()) {
      table.Row(e);
      again_digest = DigestEntry(again_digest, e);
      ++written;
      if (written < count) return Status::Ok();
    }
    stopped = true;
    return Status(Error{"stopped"});
  });
  table.Total(written);
  if (!stopped) return again.ok() ? Status(Error{kChanged}) : again;
  if (written == count && again_digest != digest) return Error{kChanged};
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

Result<PreviewWriter> NewArchiveLister(std::string_view magic_db, std::string_view mime_type,
                                       std::string_view file_path) {
  return NewArchiveListerWithBudget(magic_db, mime_type, file_path, kListingBudget);
}

Result<PreviewWriter> NewArchiveListerWithBudget(std::string_view, std::string_view mime_type,
                                                 std::string_view file_path, size_t budget) {
  diaglog::Logf(Level::Info, "listing files in archive {}\n", Safe(file_path));
  return PreviewWriter(
      [mime = std::string(mime_type), path = std::string(file_path), budget](FdWriter& out) {
        const ArchiveKind* kind = ChooseArchiveKind(mime, path);
        if (kind == nullptr) {
          diaglog::Logf(Level::Info,
                        "format specified by archive filename ({}) is not a walker format: (none)",
                        Safe(path));
          out.Write(mime + " compressed file\n");
          return Status::Ok();
        }
        if (kind->inflate != nullptr) {
          // Which inflate this build has: ISA-L's or zlib's.
          diaglog::Logf(Level::Info, "creating walker for {} (inflate: {})", kind->name,
                        kind->inflate());
        } else {
          diaglog::Logf(Level::Info, "creating walker for {}", kind->name);
        }
        diaglog::Logf(Level::Info, "format specified by archive filename ({}) is: ({})", Safe(path),
                      kind->name);
        return WriteListing(out, *kind, path, budget);
      });
}

}  // namespace murvex
