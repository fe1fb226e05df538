// The preview of one file: which MIME type it has, which configuration rule
// applies to it, and the writing of the preview.
//
// NewPreviewer detects the type and finds the first applicable rule of the
// configuration file; Write then runs that rule's command, or the built-in
// writer for the type when no rule applied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace murvex {

// The resolved preview of one file. Built once by NewPreviewer, read-only
// afterwards; owns copies of all its texts.
struct Previewer {
  std::string MagicDb;              // compiled magic database path, as passed in
  std::string FilePath;             // the file, exactly as on the command line
  std::vector<std::string> Extras;  // extra command-line words, in order
  std::string MimeType;             // the detector's answer for FilePath
  std::string Command;              // the rule's command word; empty: no rule applied
  std::vector<std::string> Args;    // the words after the command word, unsubstituted

  // Writes the preview to out_fd. With a rule, runs its command as a child
  // whose standard output is out_fd itself and returns its outcome ("exit
  // status 2", "signal: killed", ...); a command that cannot be started ends
  // the process through a Fatal log message. Without a rule, runs the
  // built-in writer for MimeType: a failed write of its output is then the
  // error "write /dev/stdout: REASON", whatever the writer returned, except
  // a closed pipe (EPIPE), which is success; otherwise the writer's result.
  // out_fd is the program's standard output, as the message names it.
  Status Write(int out_fd) const;
};

// Sets the log threshold from MURVEX_DEBUG, types file_path with the MIME
// detector (opened with magic_db and flags 18, closed again on every path
// after a successful open), then reads config (unless it is empty) up to the
// first rule that applies. Errors: the detector's, "open PATH: REASON" for a
// configuration file that cannot be opened, a pattern's compile error, or the
// working directory's for a path rule. A read error or an over-long line ends
// the reading as if the file ended there.
Result<Previewer> NewPreviewer(std::string_view magic_db, std::string_view file_path,
                               std::string_view config, std::vector<std::string> extras);

// The absolute form of path: cleaned if it begins with "/", else joined to the
// working directory and cleaned. The working directory is PWD when that is
// absolute and names the same directory as "." (same device and inode), else
// getcwd's answer. Links are not resolved.
Result<std::string> AbsolutePath(std::string_view path);

}  // namespace murvex
