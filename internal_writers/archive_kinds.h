// The kinds of archive the built-in lister reads: for each, the MIME type
// that libmagic gives it, whether the file's name must say it is a tar, the
// walker, and the words the log and the errors use for it. The writer table
// (map.cpp) has a row for each, in this table's order; the lister picks the
// kind of a file here.
#pragma once

#include <span>
#include <string_view>

#include "archive/walker.h"

namespace murvex {

struct ArchiveKind {
  const char* mime;  // the whole MIME type
  // A compressed stream: a tar only when the path contains ".tar.".
  bool tar_by_name = false;
  archive::Walker walk = nullptr;
  const char* name = nullptr;  // as the Info messages name it: "zip", "tar gz"
  // For the Info message: the name of the inflate a gzip stream goes
  // through, which depends on the build; null for the others.
  const char* (*inflate)() = nullptr;
  // What the errors of the stages kOpen and kArchive say was being opened.
  const char* opening_file = "archive file";
  const char* opening_archive = "archive";
};

// Every kind, in the writer table's order.
std::span<const ArchiveKind> ArchiveKinds();

// The kind whose MIME type is mime_type (compared whole), if its condition
// on path holds; else null.
const ArchiveKind* ChooseArchiveKind(std::string_view mime_type, std::string_view path);

}  // namespace murvex
