#!/usr/bin/env bash
# Tries every rule of the example configuration on a small sample of its kind:
#  1. routing: a copy of the configuration whose commands only name their
#     rule's line shows that murvex parses every line and sends each sample to
#     the rule meant for it, and that every rule is reached by a sample;
#  2. for real: the configuration as shipped, with the tools that the setup
#     script installs, previews each sample with status 0 and prints what the
#     sample holds.
#
# Usage: murvex_conf_test.sh MURVEX_BINARY
set -uo pipefail

murvex="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
conf="$here/murvex.conf"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/murvex-conf-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_DIRS="$scratch/xdg"
export LC_ALL=C.UTF-8
unset MURVEX_DEBUG MURVEX_HIGHLIGHT_FORMATTER MURVEX_HIGHLIGHT_STYLE
mkdir -p "$HOME" "$scratch/xdg"
samples="$scratch/samples"
cd "$scratch" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

python3 "$here/make_samples.py" "$samples" || { echo "cannot make the samples" >&2; exit 1; }
(cd "$samples" && tar -cf - murvex-sample.txt | zstd -q -o sample.tar.zst &&
  printf '%s\n' "murvex sample zstd" | zstd -q -o sample.zst) ||
  { echo "cannot make the zstd samples (package zstd)" >&2; exit 1; }

# sample | text that finds its rule's line | tool the rule runs | what the real preview holds
cases=(
  "sample.pdf|pdftotext|pdftotext|murvex sample pdf"
  "sample.png|chafa|chafa|"$'\e'"["
  "sample.wav|mediainfo|mediainfo|Wave"
  "sample.json|jq -C|jq|murvex sample"
  "sample.md|lowdown|lowdown|murvex sample markdown"
  "sample-dir|tree -C|tree|murvex-sample.txt"
  "sample.odt|odt2txt|odt2txt|murvex sample odt"
  "sample.docx|docx2txt|docx2txt|murvex sample docx"
  "/bin/true|readelf|readelf|ELF Header:"
  "sample.sqlite|sqlite3 -readonly|sqlite3|CREATE TABLE murvex_sample"
  "sample.rar|x-rar|bsdtar|murvex-sample.txt"
  "sample.tar.zst|application/zstd|bsdtar|murvex-sample.txt"
  "sample.zst|application/zstd|zstd|Zstandard Frames: 1"
)

# The lines that are rules: not blank, not a comment.
mapfile -t rule_lines < <(grep -n -v -E '^[[:space:]]*(#|$)' "$conf" | cut -d: -f1)
[[ ${#rule_lines[@]} -gt 0 ]] || fail "no rules found in $conf"

# 1. Routing. Each rule keeps its pattern (and "fpath") and prints its line.
awk '
  /^[[:space:]]*(#|$)/ { print; next }
  $1 == "fpath" { print $1, $2, "printf", "line" NR ":%s\\n", "%murvex-filename%"; next }
  { print $1, "printf", "line" NR ":%s\\n", "%murvex-filename%" }
' "$conf" >"$scratch/routing.conf"

declare -A reached
for c in "${cases[@]}"; do
  IFS='|' read -r sample key _ _ <<<"$c"
  path="$sample"
  [[ "$path" == /* ]] || path="$samples/$sample"
  want_line="$(grep -n -F -- "$key" "$conf" | grep -v -E '^[0-9]+:[[:space:]]*#' | head -n1 | cut -d: -f1)"
  [[ -n "$want_line" ]] || { fail "$sample: no rule holds '$key'"; continue; }
  got="$("$murvex" -c "$scratch/routing.conf" "$path" 2>&1)"
  status=$?
  if [[ $status -ne 0 || "$got" != "line$want_line:$path" ]]; then
    fail "$sample: expected rule of line $want_line, got status $status and: $got"
  fi
  reached[$want_line]=1
done
for line in "${rule_lines[@]}"; do
  [[ -n "${reached[$line]:-}" ]] || fail "the rule on line $line is tried by no sample: $(sed -n "${line}p" "$conf")"
done

# 2. For real, with the pane size that a file manager passes.
for c in "${cases[@]}"; do
  IFS='|' read -r sample _ tool want <<<"$c"
  path="$sample"
  [[ "$path" == /* ]] || path="$samples/$sample"
  if ! command -v "$tool" >/dev/null; then
    fail "$sample: $tool is not installed (run scripts/setup)"
    continue
  fi
  out="$("$murvex" -c "$conf" "$path" 40 12 2>"$scratch/err")"
  status=$?
  if [[ $status -ne 0 ]]; then
    fail "$sample: status $status, standard error: $(cat "$scratch/err")"
  elif [[ "$out" != *"$want"* ]]; then
    fail "$sample: the preview lacks '$want': $(printf '%s' "$out" | head -c 400 | cat -v)"
  fi
done

# File names from strangers: every sample again under a name full of shell
# syntax, given as an absolute path and, as vifm gives it, as a name relative
# to the working directory that begins with "-". Each must reach its tool as
# a file, and nothing in the name may run.
nasty="it's \$(touch pwned) \`touch pwned\`;touch pwned;\"x\""
mkdir -p "$scratch/nasty"
for c in "${cases[@]}"; do
  IFS='|' read -r sample _ tool want <<<"$c"
  [[ "$sample" == /* ]] && continue
  ext="${sample#sample}"
  for name in "$scratch/nasty/$nasty$ext" "-o pwned --LogFile=pwned $nasty$ext"; do
    cp -r "$samples/$sample" "$scratch/nasty/$(basename -- "$name")"
    out="$(cd "$scratch/nasty" && "$murvex" -c "$conf" -- "$name" 40 12 2>"$scratch/err")"
    status=$?
    if [[ $status -ne 0 || "$out" != *"$want"* ]]; then
      fail "$sample named '$name': status $status, standard error: $(cat "$scratch/err")"
    fi
    if compgen -G "$scratch/nasty/pwned*" >/dev/null; then
      fail "$sample named '$name': the name was taken for a command or an option"
      rm -rf "$scratch/nasty/pwned"*
    fi
  done
done

# The image rule falls back to a size of its own when no pane size is passed.
out="$("$murvex" -c "$conf" "$samples/sample.png" 2>&1)" || fail "sample.png without a pane size: $out"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "every rule of $conf routes its sample and previews it"
