/*
 * Answers, for a MIME type and a path, which walker the lister should run and what words go with
 * it, by a linear scan of one constant table. The pointers it hands out refer to static storage
 * and so stay valid throughout. Null tells the caller that no walker applies.
 */
#include "internal_writers/archive_kinds.h"

#include "archive/decompressors.h"
#include "archive/rar_walker.h"
#include "archive/tar_walker.h"
#include "archive/zip_walker.h"

namespace murvex {
namespace {

using archive::WalkTar;

// Fields a row leaves out take the struct's defaults, so apart from zip a failure reads "opening
// archive file" or "opening archive".
constexpr ArchiveKind kKinds[] = {
    {.mime = "application/zip",
     .walk = archive::WalkZip,
     .name = "zip",
     .opening_file = "zip reader",
     .opening_archive = "zip reader"},
    {.mime = "application/x-rar-compressed", .walk = archive::WalkRar, .name = "rar"},
    {.mime = "application/x-tar", .walk = WalkTar<nullptr>, .name = "tar (no compression)"},
    {.mime = "application/x-xz",
     .tar_by_name = true,
     .walk = WalkTar<archive::NewXzSource>,
     .name = "tar xz"},
    {.mime = "application/x-bzip2",
     .tar_by_name = true,
     .walk = WalkTar<archive::NewBzip2Source>,
     .name = "tar bz"},
    {.mime = "application/gzip",
     .tar_by_name = true,
     .walk = WalkTar<archive::NewGzipSource>,
     .name = "tar gz",
     .inflate = archive::GzipInflateName},
    {.mime = "application/x-lz4",
     .tar_by_name = true,
     .walk = WalkTar<archive::NewLz4Source>,
     .name = "tar lz4"},
    {.mime = "application/x-snappy-framed",
     .tar_by_name = true,
     .walk = WalkTar<archive::NewSnappySource>,
     .name = "tar snappy"},
    {.mime = "application/x-zstd",
     .tar_by_name = true,
     .walk = WalkTar<archive::NewZstdSource>,
     .name = "tar zstd"},
};

}  // namespace

std::span<const ArchiveKind> ArchiveKinds() { return kKinds; }

const ArchiveKind* ChooseArchiveKind(std::string_view mime_type, std::string_view path) {
  for (const ArchiveKind& k : kKinds) {
    if (mime_type != k.mime) continue;
    // The first equal MIME type settles the answer. "x.tgz" gives null, while "a.tar.d/notes.gz"
    // passes, because the search covers the directories too.
    if (k.tar_by_name && path.find(".tar.") == std::string_view::npos) return nullptr;
    return &k;
  }
  return nullptr;
}

}  // namespace murvex
