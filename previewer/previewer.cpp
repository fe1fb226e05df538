#include "previewer/previewer.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/fd_writer.h"
#include "base/path.h"
#include "base/regexp.h"
#include "base/syserror.h"
#include "diaglog/diaglog.h"
#include "internal_writers/map.h"
#include "mimedetect/mimedetect.h"
#include "previewer/args.h"
#include "previewer/child_process.h"
#include "previewer/config_lines.h"

namespace murvex {
namespace {

using diaglog::Level;

// The name under which a failed write of the preview is reported.
constexpr std::string_view kOutputName = "/dev/stdout";

// Closes the process-wide MIME detector when the scope is left, whichever way.
struct DetectorCloser {
  DetectorCloser() = default;
  DetectorCloser(const DetectorCloser&) = delete;
  DetectorCloser& operator=(const DetectorCloser&) = delete;
  ~DetectorCloser() { mimedetect::Close(); }
};

void SetRule(Previewer& p, const std::vector<std::string_view>& words, size_t command_at) {
  p.Command.assign(words[command_at]);
  p.Args.assign(words.begin() + static_cast<std::ptrdiff_t>(command_at) + 1, words.end());
}

// Whether pattern is found in text; the compile error otherwise.
Result<bool> Matches(std::string_view pattern, std::string_view text) {
  Result<std::unique_ptr<RE2>> re = CompilePattern(pattern);
  if (!re.ok()) return re.status();
  return SearchPattern(*re.value(), text);
}

Result<std::string> WorkingDirectory() {
  struct stat dot;
  if (stat(".", &dot) != 0) return Error{SysError("stat", ".", errno)};
  const char* pwd = getenv("PWD");
  struct stat st;
  if (pwd != nullptr && pwd[0] == '/' && stat(pwd, &st) == 0 && st.st_dev == dot.st_dev &&
      st.st_ino == dot.st_ino) {
    return std::string(pwd);
  }
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return Error{"getwd: " + ErrnoReason(errno)};
  std::string dir(cwd);
  free(cwd);
  return dir;
}

}  // namespace

Result<std::string> AbsolutePath(std::string_view path) {
  if (!path.empty() && path[0] == '/') return CleanPath(path);
  Result<std::string> wd = WorkingDirectory();
  if (!wd.ok()) return wd;
  return JoinPath(wd.value(), path);
}

Result<Previewer> NewPreviewer(std::string_view magic_db, std::string_view file_path,
                               std::string_view config, std::vector<std::string> extras) {
  const char* debug = getenv("MURVEX_DEBUG");
  diaglog::SetThreshold(debug != nullptr && debug[0] != '\0' ? Level::Info : Level::Error);

  if (Status s = mimedetect::OpenWithPath(magic_db, mimedetect::kFlagsMimeType); !s.ok()) {
    return s;
  }
  const DetectorCloser closer;  // closes it on every way out, after the result is built

  Result<std::string> type = mimedetect::TypeByFile(file_path);
  if (!type.ok()) return type.status();
  Previewer p;
  p.MagicDb = magic_db;
  p.FilePath = file_path;
  p.Extras = std::move(extras);
  p.MimeType = std::move(type).value();
  diaglog::Logf(Level::Info, "detected mimetype is {}", p.MimeType);

  if (config.empty()) {
    diaglog::Logf(Level::Warn, "configuration file was not supplied");
    return p;
  }
  const std::string config_path(config);
  FILE* file = fopen(config_path.c_str(), "re");
  if (file == nullptr) return Error{SysError("open", config_path, errno)};
  diaglog::Logf(Level::Info, "reading configuration from {}", config_path);

  LineReader reader(file);
  std::string line;
  while (reader.Next(line)) {
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;
    // Every first word is tried as a MIME pattern before anything else, the
    // comment mark and the keyword included.
    Result<bool> mime = Matches(words[0], p.MimeType);
    if (!mime.ok()) return mime.status();
    if (mime.value() && words.size() >= 2) {
      SetRule(p, words, 1);
      return p;
    }
    if (words[0] != "fpath") continue;  // a comment ("#...") or no rule at all

    diaglog::Logf(Level::Info, "found 'fpath' at the beginning, testing match against file path");
    if (words.size() < 3) {
      if (diaglog::Enabled(Level::Warn)) {
        diaglog::Logf(Level::Warn,
                      "found 'fpath' keyword but it's line contains less then 3 words:\n{}",
                      diaglog::WordList(std::vector<std::string>(words.begin(), words.end())));
      }
      diaglog::Logf(Level::Warn, "skipping");
      continue;
    }
    Result<std::string> abs = AbsolutePath(p.FilePath);
    if (!abs.ok()) return abs.status();
    Result<bool> path = Matches(words[1], abs.value());
    if (!path.ok()) return path.status();
    if (!path.value()) continue;
    diaglog::Logf(Level::Info, "matched file path against absFpath: {}", abs.value());
    SetRule(p, words, 2);
    return p;
  }
  diaglog::Logf(Level::Info, "didn't find a match in configuration for detected mimetype: {}\n",
                p.MimeType);
  return p;
}

Status Previewer::Write(int out_fd) const {
  if (Command.empty()) {
    Result<PreviewWriter> writer = MatchInternalWriter(MagicDb, MimeType, FilePath);
    if (!writer.ok()) return writer.status();
    FdWriter out(out_fd);
    Status written = writer.value()(out);
    // The fate of the output decides over what the writer said: a reader
    // that went away ends the run quietly, any other lost output is a
    // failure even when the writer saw nothing wrong.
    Status output = FinishOutput(out, kOutputName);
    if (out.failed()) return output;
    return written;
  }
  if (std::none_of(Args.begin(), Args.end(), [](const std::string& a) {
        return a.find(kFilePlaceholder) != std::string::npos;
      })) {
    return Error{"no %murvex-filename% found in definition command"};
  }

  const bool shell = Command == "sh:";
  std::vector<std::string> argv;
  if (shell) {
    // Extras come from outside (the file manager) as much as the path does:
    // both are quoted for the place where they land in the script.
    const std::vector<std::string> words = SubstituteShellArgs(Args, Extras, FilePath);
    if (diaglog::Enabled(diaglog::Level::Info)) {
      diaglog::Logf(diaglog::Level::Info, "previewer's command is (shell interpreted): {}\n",
                    diaglog::DebugList(words));
    }
    std::string script;
    for (const std::string& w : words) {
      if (!script.empty()) script += ' ';
      script += w;
    }
    argv = {"sh", "-c", std::move(script)};
  } else {
    std::vector<std::string> words = SubstituteArgs(Args, Extras, FilePath);
    if (diaglog::Enabled(diaglog::Level::Info)) {
      diaglog::Logf(diaglog::Level::Info, "previewer's command is (no shell) {} with args: {}\n",
                    diaglog::DebugQuote(Command), diaglog::DebugList(words));
    }
    argv.reserve(words.size() + 1);
    argv.push_back(Command);
    for (std::string& w : words) argv.push_back(std::move(w));
  }

  // A NUL byte cannot be passed to a program: the word would end there and
  // run something else than the configuration says. Such a command cannot
  // be started.
  const bool passable = std::none_of(argv.begin(), argv.end(), [](const std::string& a) {
    return a.find('\0') != std::string::npos;
  });
  ChildOutcome child = ChildOutcome::NotStarted();
  if (std::optional<std::string> program;
      passable && (program = LookPath(argv[0], getenv("PATH")))) {
    child = RunChild(*program, argv, out_fd);
  }
  if (!child.started()) {
    diaglog::Fatalf("We've had issues running your command: {}, {}", Command,
                    diaglog::WordList(Args));
  }
  return child.outcome();
}

}  // namespace murvex
