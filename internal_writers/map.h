// internal_writers/: the previews murvex prints itself when no rule of the
// configuration applies (highlighted text, an archive listing, libmagic's
// description). This header is their way in: the contract they share, the
// table from MIME-type pattern to writer constructor, and the dispatch.
//
// A constructor does its writer's preparatory work and returns the writer, or
// emptyWriter beside an error. A writer writes one whole preview to the
// buffered output it is given and returns its own errors (a read or walk
// error); it may stop early once out.failed(), since nothing more can reach
// the reader. The caller flushes the output after the writer returns, before
// any fatal report, and judges a failed write itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/fd_writer.h"
#include "base/result.h"

namespace murvex {

using PreviewWriter = std::function<Status(FdWriter& out)>;

// (MagicDb, MimeType, FilePath) -> writer, or emptyWriter and an error.
using WriterConstructor = std::function<Result<PreviewWriter>(
    std::string_view magic_db, std::string_view mime_type, std::string_view file_path)>;

// Writes nothing and succeeds.
extern const PreviewWriter emptyWriter;

// Pattern text (RE2, searched anywhere in the MIME type) -> constructor.
// Visited in the map's own order: no precedence between patterns is assumed.
using WriterTable = std::unordered_map<std::string, WriterConstructor>;

// The table of the built-in writers, built on first use and never changed.
const WriterTable& internalWritersRegexMap();

// Picks the constructor of the first table entry whose pattern matches
// mime_type and calls it; NewFallbackWriter when none matches. A failing
// constructor's error is returned as it is, with no other writer tried.
Result<PreviewWriter> MatchInternalWriter(std::string_view magic_db, std::string_view mime_type,
                                          std::string_view file_path);

// The same dispatch over any table; exposed for tests.
Result<PreviewWriter> MatchWriterIn(const WriterTable& table, std::string_view magic_db,
                                    std::string_view mime_type, std::string_view file_path);

}  // namespace murvex
