// The MIME detector: the only code that talks to libmagic.
//
// A Decoder owns one libmagic handle opened on a compiled database with a set
// of libmagic flags; the flags decide what TypeByFile returns (18,
// MAGIC_MIME_TYPE|MAGIC_SYMLINK: a bare MIME type; 2, MAGIC_SYMLINK: a
// description). Every text crossing the boundary is copied: paths go in as
// zero-terminated copies, and what libmagic returns is copied before any
// further call on the handle.
//
// The process-wide functions keep at most one open Decoder (`dec`), guarded
// by `decMu` while opening and querying. Close takes no lock and must not
// race an open or a query; the program calls all of them from one thread.
// Close keeps the loaded database for the next open of the same path (a run
// types a file, then may describe it): the database is loaded once per
// process, and a file that changes on disk afterwards is not read again.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

struct magic_set;

namespace murvex::mimedetect {

inline constexpr int kFlagsMimeType = 18;    // MAGIC_MIME_TYPE | MAGIC_SYMLINK
inline constexpr int kFlagsDescription = 2;  // MAGIC_SYMLINK

class Decoder {
 public:
  Decoder(Decoder&& other) noexcept : db(other.db) { other.db = nullptr; }
  Decoder& operator=(Decoder&& other) noexcept;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  // A decoder that was never closed releases its handle here.
  ~Decoder();

  // libmagic's type text for the file. A path that cannot be opened is no
  // error: libmagic answers "cannot open `PATH' (REASON)". An error carries
  // libmagic's own text (possibly empty).
  Result<std::string> TypeByFile(std::string_view path);
  // magic_close on the handle; db is null afterwards. Safe to call twice.
  void Close();

  magic_set* db = nullptr;  // null once closed

 private:
  friend Result<Decoder> NewDecoderWithPath(std::string_view, int);
  friend Status OpenWithPath(std::string_view, int);
  explicit Decoder(magic_set* handle) : db(handle) {}
};

// Opens a handle (created with no flags), sets flags, loads the database at
// db_path (libmagic's default database when db_path is empty). Errors:
// "error opening magic", or libmagic's text when setting flags or loading
// fails (the handle is closed then).
Result<Decoder> NewDecoderWithPath(std::string_view db_path, int flags);

// Opens the process-wide decoder, on the database that the last Close kept
// when db_path names it. Error "cannot open; magic mime db is already open"
// while one is open (that one stays open and usable); otherwise
// NewDecoderWithPath's error, leaving the detector closed.
Status OpenWithPath(std::string_view db_path, int flags);
// Queries the process-wide decoder; it must be open (an error otherwise).
Result<std::string> TypeByFile(std::string_view path);
// Closes the process-wide decoder, keeping its database loaded for the next
// open; nothing happens when none is open.
void Close();
// Frees the database that Close kept, for a run that will not open the
// detector again (a writer other than the description): the pages it holds
// would otherwise stay in the run's memory to its end.
void ForgetDatabase();
// libmagic's version number (544 for libmagic 5.44). Needs no open decoder.
int Version();

}  // namespace murvex::mimedetect
