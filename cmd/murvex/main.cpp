// The entry point: one preview per run. Every failure after the command line
// ends the run through Fatal, with exit status 1; a malformed command line
// ends it with status 255.
#include <malloc.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fd_writer.h"
#include "base/xdg.h"
#include "cmd/murvex/cmdline.h"
#include "cmd/murvex/magic_db_file.h"
#include "mimedetect/mimedetect.h"
#include "previewer/previewer.h"

namespace {

constexpr std::string_view kVersion = MURVEX_VERSION;

// The text in one write(2) where the descriptor takes it whole.
void WriteAll(int fd, std::string_view text) {
  murvex::FdWriter out(fd);
  out.Write(text);
  (void)out.Flush();  // nowhere left to report a failure
}

// The fatal report: prefix, message and a line feed in one write to
// standard error, then the end of the process.
[[noreturn]] void Fatal(std::string_view prefix, std::string_view message) {
  std::string report;
  report.reserve(prefix.size() + message.size() + 1);
  report.append(prefix).append(message);
  if (!message.ends_with('\n')) report += '\n';
  WriteAll(STDERR_FILENO, report);
  _exit(1);
}

// Writes text to standard output; a failed write other than a closed pipe
// ends the run with the fatal report "write /dev/stdout: REASON".
void WriteOutput(std::string_view prefix, std::string_view text) {
  murvex::FdWriter out(STDOUT_FILENO);
  out.Write(text);
  if (murvex::Status s = murvex::FinishOutput(out, "/dev/stdout"); !s.ok()) {
    Fatal(prefix, s.message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  using murvex::CommandLineOutcome;

  std::string_view argv0 = argc > 0 ? argv[0] : "murvex";
  const std::string prefix = std::string(argv0) + ": ";

  // Blocks of 96 KiB and more come straight from the system, zeroed by it
  // and paid for only where they are touched, and the threshold stays put.
  // Otherwise each load of the magic database (a description is a second
  // one) clears its 126 KiB table of regex slots by hand, and freeing
  // libmagic's 7 MiB read buffer would raise the threshold above it anyway.
  mallopt(M_MMAP_THRESHOLD, 96 * 1024);
  // libmagic names files in the user's character set, as file(1) does.
  setlocale(LC_CTYPE, "");
  // A file manager closes the pipe after one screenful: writes then fail with
  // EPIPE and the preview stops quietly instead of the process being killed.
  signal(SIGPIPE, SIG_IGN);
  // A file over the size limit must be a write error that we report, not a
  // death by SIGXFSZ that leaves the user guessing.
  signal(SIGXFSZ, SIG_IGN);
  // A parent that ignores SIGCHLD would have the kernel reap our preview
  // command behind our back, and its outcome would be lost.
  signal(SIGCHLD, SIG_DFL);

  const murvex::BaseDirs dirs = murvex::BaseDirs::FromEnvironment();
  murvex::args a;
  std::optional<std::string> found = dirs.FindConfig("murvex/murvex.conf");
  if (!found) found = dirs.FindConfig("murvex.conf");
  if (found) a.Config = std::move(*found);
  const std::string config_default = a.Config;

  const std::vector<std::string> arguments(argv, argv + argc);
  const murvex::ParsedCommandLine parsed = murvex::ParseCommandLine(arguments, a);
  switch (parsed.outcome) {
    case CommandLineOutcome::Help:
      WriteOutput(prefix, murvex::HelpText(kVersion, murvex::ProgramName(argv0), config_default));
      return 0;
    case CommandLineOutcome::Version:
      WriteOutput(prefix, std::string(kVersion) + "\n");
      return 0;
    case CommandLineOutcome::Error:
      WriteAll(STDERR_FILENO,
               murvex::ErrorText(kVersion, murvex::ProgramName(argv0), parsed.error));
      return 255;
    case CommandLineOutcome::Run:
      break;
  }
  if (a.FilePath.empty()) Fatal(prefix, "no arguments!");

  murvex::Result<std::string> db = murvex::GetDbPath(dirs.data_home, murvex::mimedetect::Version());
  if (!db.ok()) Fatal(prefix, db.message());

  murvex::Result<murvex::Previewer> previewer =
      murvex::NewPreviewer(db.value(), a.FilePath, a.Config, std::move(a.Extras));
  if (!previewer.ok()) Fatal(prefix, previewer.message());

  murvex::Status written = previewer.value().Write(STDOUT_FILENO);
  if (!written.ok()) Fatal(prefix, written.message());
  return 0;
}
