// The built-in description preview: libmagic's one-line description of the
// file and a line feed, for every file that no rule and no other built-in
// writer takes. It must read exactly as `file -b -L` reads, in the same
// locale, so it is cross-checked against that on the machine's own files.

#include <magic.h>
#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/regexp.h"
#include "internal_writers/map.h"
#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {
namespace fs = std::filesystem;

// A 1x1 RGB PNG.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae\x42`\x82",
    69);
const char kPngDescription[] = "PNG image data, 1 x 1, 8-bit/color RGB, non-interlaced\n";

TEST_F(MurvexTest, DescribesFilesAndFollowsLinks) {
  WriteFile("empty", "");
  MakeDir("dir");
  WriteFile("image.png", kPng);
  ASSERT_EQ(symlink("image.png", (work_ + "/link").c_str()), 0);
  ASSERT_EQ(symlink("link", (work_ + "/link-to-link").c_str()), 0);
  ASSERT_EQ(symlink("dir", (work_ + "/dir-link").c_str()), 0);
  ASSERT_EQ(symlink("gone", (work_ + "/dangling").c_str()), 0);
  struct Case {
    std::string path;
    std::string out;
  };
  const Case cases[] = {
      {"empty", "empty\n"},
      {"dir", "directory\n"},
      {"image.png", kPngDescription},
      {"link", kPngDescription},
      {"link-to-link", kPngDescription},
      {"dir-link", "directory\n"},
      {work_ + "/image.png", kPngDescription},
      {"nope", "cannot open `nope' (No such file or directory)\n"},
      {"dir/../nope", "cannot open `dir/../nope' (No such file or directory)\n"},
      {"dangling", "cannot open `dangling' (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExpectOutcome(Murvex({c.path}), {0, c.out, ""});
  }
}

// What `file -b -L path` prints, run like murvex: same locale, same HOME.
RunResult File(const std::vector<std::string>& env, const std::string& path,
               const std::string& cwd) {
  RunRequest req;
  req.path = "/usr/bin/file";
  req.argv = {"file", "-b", "-L", "--", path};
  req.env = env;
  req.cwd = cwd;
  req.stdin_data = "";
  return RunBinary(req);
}

std::string Mismatch(const std::string& path, const std::string& locale, const RunResult& m,
                     const RunResult& f) {
  return path + " [LC_ALL=" + locale + "]\n  murvex (" + m.Describe() + "): " + m.out + m.err +
         "  file   (" + f.Describe() + "): " + f.out + f.err;
}

// Non-printable bytes in a description are escaped by libmagic unless the
// locale calls them printable, so names like these tell whether murvex
// describes in the user's locale as file(1) does.
TEST_F(MurvexTest, DescriptionEscapesFollowTheLocale) {
  const std::string names[] = {"\xc3\xa9t\xc3\xa9", "tab\there", "new\nline", "bad\xff"};
  for (const char* locale : {"C", "C.UTF-8"}) {
    env_["LC_ALL"] = locale;
    RunRequest base = Request({});
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(locale) + " " + name);
      RunResult m = Murvex({name});
      RunResult f = File(base.env, name, work_);
      EXPECT_EQ(f.Describe(), "exit 0");
      EXPECT_EQ(m.Describe(), "exit 0");
      EXPECT_EQ(m.out, f.out) << Mismatch(name, locale, m, f);
      EXPECT_EQ(m.err, "");
    }
  }
}

// Files that the built-in writer table routes to another writer (the
// highlighter, the archive lister) are left out: their preview is not the
// description. The patterns are the table's own, matched as the dispatch
// matches them, so a type is checked here exactly while no writer takes it.
bool TakenByAnotherWriter(const std::string& mime) {
  for (const auto& [pattern, construct] : internalWritersRegexMap()) {
    Result<std::unique_ptr<RE2>> re = CompilePattern(pattern);
    if (!re.ok() || SearchPattern(*re.value(), mime)) return true;
  }
  return false;
}

// Up to `want` regular files and links under root, spread evenly over its
// sorted tree.
std::vector<std::string> Sample(const std::string& root, size_t want) {
  std::vector<std::string> all;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    fs::file_status st = it->symlink_status(ec);
    if (!ec && (fs::is_regular_file(st) || fs::is_symlink(st))) all.push_back(it->path().string());
  }
  std::sort(all.begin(), all.end());
  std::vector<std::string> picked;
  const size_t step = std::max<size_t>(1, all.size() / want);
  for (size_t i = 0; i < all.size() && picked.size() < want; i += step) picked.push_back(all[i]);
  return picked;
}

struct Stamp {
  bool ok;
  struct stat st;
  bool operator==(const Stamp& o) const {
    return ok == o.ok && (!ok || (st.st_ino == o.st.st_ino && st.st_size == o.st.st_size &&
                                  st.st_mtim.tv_sec == o.st.st_mtim.tv_sec &&
                                  st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec));
  }
};

Stamp StampOf(const std::string& path) {
  Stamp s{};
  s.ok = stat(path.c_str(), &s.st) == 0;
  return s;
}

TEST_F(MurvexTest, DescriptionMatchesFileOnSystemFiles) {
  std::vector<std::string> candidates;
  for (const char* root : {"/usr/bin", "/usr/lib", "/usr/share"}) {
    std::vector<std::string> s = Sample(root, 200);
    candidates.insert(candidates.end(), s.begin(), s.end());
  }
  std::vector<std::string> files;
  {
    magic_t m = magic_open(MAGIC_MIME_TYPE | MAGIC_SYMLINK);
    ASSERT_EQ(magic_load(m, MURVEX_MAGIC_MGC), 0) << magic_error(m);
    for (const std::string& path : candidates) {
      const char* mime = magic_file(m, path.c_str());
      if (mime && !TakenByAnotherWriter(mime)) files.push_back(path);
    }
    magic_close(m);
  }
  ASSERT_GE(files.size(), 100u) << "too few files to compare on this machine";

  // One provisioned data directory for all the runs.
  WriteFile("e", "");
  ExpectOutcome(Murvex({"e"}), {0, "empty\n", ""});

  std::mutex mu;
  std::vector<std::string> mismatches;
  std::set<std::string> descriptions;
  std::atomic<size_t> next{0}, compared{0};
  auto worker = [&](const std::string& locale, const std::vector<std::string>& env) {
    for (size_t i; (i = next.fetch_add(1)) < files.size();) {
      const std::string& path = files[i];
      const Stamp before = StampOf(path);
      RunRequest req;
      req.path = MURVEX_BINARY;
      req.argv = {"murvex", path};
      req.env = env;
      req.cwd = work_;
      req.stdin_data = "";
      RunResult m = RunBinary(req);
      RunResult f = File(env, path, work_);
      if (!(StampOf(path) == before)) continue;  // changed while we looked
      ++compared;
      {
        std::lock_guard<std::mutex> lock(mu);
        descriptions.insert(f.out);
      }
      if (m.Describe() != "exit 0" || !m.err.empty() || m.out != f.out ||
          f.Describe() != "exit 0") {
        std::lock_guard<std::mutex> lock(mu);
        mismatches.push_back(Mismatch(path, locale, m, f));
      }
    }
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    env_["LC_ALL"] = locale;
    const std::vector<std::string> env = Request({}).env;
    next = 0;
    std::vector<std::thread> threads;
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker, locale, env);
    for (std::thread& th : threads) th.join();
  }
  RecordProperty("files", static_cast<int>(files.size()));
  RecordProperty("comparisons", static_cast<int>(compared.load()));
  RecordProperty("distinct_descriptions", static_cast<int>(descriptions.size()));
  std::sort(mismatches.begin(), mismatches.end());
  std::string report;
  for (const std::string& m : mismatches) report += m;
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << compared
                                  << " comparisons differ:\n"
                                  << report;
  EXPECT_GE(compared.load(), files.size());
}

}  // namespace
}  // namespace murvex::testing
