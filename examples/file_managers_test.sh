#!/usr/bin/env bash
# The file managers for real, inside tmux, as a user sets them up: murvex is
# installed with `DESTDIR=... cmake --install` and the staged tree moved to
# its prefix, the example configuration becomes the user's, and lf, ranger,
# vifm and nnn get the setups exactly as they were installed (lfrc, rc.conf
# with the preview script, vifmrc, the nnn plugin), which name the installed
# program by its path; no murvex is left in PATH, so a wrong path fails.
#
# In each, the cursor walks over a 100 MB log, a zip, a three-page PDF (the
# example configuration's pdftotext rule), a Python file and a PNG (its
# chafa rule), and the preview pane read back with `tmux capture-pane` must
# show each file's first lines within five seconds (the PNG's drawing,
# chafa's own work, within twenty), with no error text:
# a file manager that reads the whole preview of the log, or a rule whose
# command dies when the pane stops reading, fails here. Then lf previews the
# log through a previewer that notes murvex's status, which must be 0 when
# lf closes the pipe early (lf caches a preview only then).
#
# Usage: file_managers_test.sh BUILD_DIR
set -uo pipefail

build="$(realpath "$1")"
for tool in tmux lf ranger vifm nnn python3 cmake pdftotext chafa; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (run scripts/setup)" >&2; exit 1; }
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/murvex-fm-XXXXXX")"
# Each file manager gets a tmux server of its own, on a socket of its own,
# inside the scratch directory.
export TMUX_TMPDIR="$scratch"
socket=""
sockets=()
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  local s
  for s in "${sockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The install, as a packager stages it and a package manager then unpacks
# it at the prefix.
prefix="$scratch/prefix"
DESTDIR="$scratch/stage" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { echo "FAIL: cmake --install: $(cat "$scratch/install.log")" >&2; exit 1; }
mv "$scratch/stage$prefix" "$prefix"
examples="$prefix/share/doc/murvex/examples"
program="$prefix/bin/murvex"
for f in lfrc vifmrc ranger-preview nnn-preview; do
  grep -qF "$program" "$examples/$f" || fail "the installed $f does not name $program"
done
# No other murvex may answer for a wrong path.
path=""
IFS=: read -ra dirs <<<"$PATH"
for d in "${dirs[@]}"; do
  [[ -n "$d" && ! -e "$d/murvex" ]] && path="${path:+$path:}$d"
done
export PATH="$path"

# A world of its own, with the example configuration as the user's.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_CONFIG_DIRS="$scratch/xdg" LC_ALL=C.UTF-8 TERM=xterm-256color
unset MURVEX_DEBUG MURVEX_HIGHLIGHT_FORMATTER MURVEX_HIGHLIGHT_STYLE COLORTERM
mkdir -p "$XDG_CONFIG_HOME/murvex" "$scratch/xdg"
cp "$examples/murvex.conf" "$XDG_CONFIG_HOME/murvex/murvex.conf"

files="$scratch/files"
mkdir -p "$files"
printf 'def greet(name):\n    return "hello " + name  # a friendly greeting\n' >"$files/hello.py"
printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\001\0\0\0\001\010\002\0\0\0\220wS\336\0\0\0\014IDATx\234c\370\317\300\0\0\003\001\001\0\311\376\222\357\0\0\0\0IEND\256B`\202' >"$files/image.png"
python3 -B - "$files" "$(dirname "$(realpath "${BASH_SOURCE[0]}")")" <<'EOF'
import sys, zipfile
d = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import make_samples
with zipfile.ZipFile(d + "/bundle.zip", "w") as z:
    z.writestr("docs/readme.txt", "hello\n")
# 100 MB of log lines.
with open(d + "/big.log", "w") as f:
    block = "".join("line %07d of a long log, with some words to make it wide\n" % i
                    for i in range(100000))
    for _ in range(int(100e6) // len(block) + 1):
        f.write(block)
# Three pages of 80 long lines each, more than a pipe buffer of text, so that
# pdftotext is still writing when a pane stops reading.
def page(n):
    lines = ["BT /F1 7 Tf 20 %d Td (page %d line %02d %s) Tj ET" % (
        780 - 9 * i, n, i, "text of a wide pdf " * 5) for i in range(80)]
    return "\n".join(lines).encode()
pages = 3
objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
           b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
               b" ".join(b"%d 0 R" % (4 + 2 * p) for p in range(pages)), pages),
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"]
for p in range(pages):
    objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
                   b" /Resources << /Font << /F1 3 0 R >> >> >>" % (5 + 2 * p))
    s = page(p + 1)
    objects.append(b"<< /Length %d >>\nstream\n" % len(s) + s + b"\nendstream")
open(d + "/doc.pdf", "wb").write(make_samples.pdf_document(objects))
EOF
[[ "$(pdftotext -l 1 "$files/doc.pdf" - 2>&1 | head -n1)" == "page 1 line 00 "* ]] ||
  { echo "FAIL: the sample PDF does not read back: $(pdftotext "$files/doc.pdf" - 2>&1 | head -n3)" >&2; exit 1; }

# What each file's preview begins with. The walk goes down the list in
# name order: big.log, bundle.zip, doc.pdf, hello.py, image.png.
names=(big.log bundle.zip doc.pdf hello.py image.png)
declare -A want=(
  [big.log]="line 0000000 of a long log"
  [bundle.zip]="docs/readme.txt"
  [doc.pdf]="page 1 line 00"
  [hello.py]="greet(name)"
  [image.png]=""  # chafa's drawing: colours, checked below
)
# Text that no preview of these files holds: murvex's own failure reports,
# ranger's, lf's and the tools'.
errors='murvex:|error|fail|signal|broken pipe|Syntax Warning'

# The preview pane's text, with -e its colours as escape sequences.
pane_target=fm
pane() { tmx capture-pane -p "$@" -t "$pane_target" 2>&1; }
# The pane holds TEXT within five seconds.
wait_for() {
  local i
  for i in $(seq 1 50); do
    [[ "$(pane)" == *"$1"* ]] && return 0
    sleep 0.1
  done
  return 1
}
# The pane's line that shows TEXT, with its escape sequences: found in the
# plain capture (where colours cannot split TEXT), then taken from the
# capture with escapes, which has the same rows.
pane_line() {
  local row
  row="$(pane | grep -nF -- "$1" | head -n1 | cut -d: -f1)"
  [[ -n "$row" ]] && pane -e | sed -n "${row}p"
}
# The PNG is drawn by chafa in colours that ESCAPES matches (ranger reads
# only 256 colours).
chafa_colours=$'\e''\[[0-9;]*[34]8;[25];'
# check MANAGER NAME: the pane shows NAME's preview, in time and without
# error text.
check() {
  local manager="$1" name="$2" text="${want[$2]}"
  if [[ -n "$text" ]]; then
    wait_for "$text" || { fail "$manager: no preview of $name within 5 s: the pane shows:
$(pane)"; return; }
  else
    # chafa's drawing is the rule's own work, not murvex's: it may take
    # longer on a loaded machine.
    local i
    for i in $(seq 1 200); do
      [[ "$(pane -e)" =~ $chafa_colours ]] && break
      sleep 0.1
    done
    [[ "$(pane -e)" =~ $chafa_colours ]] || { fail "$manager: no drawing of $name within 20 s: the pane shows:
$(pane -e | cat -v)"; return; }
  fi
  if [[ "$(pane)" =~ $errors ]]; then
    fail "$manager: the preview of $name shows an error: $(pane | grep -E -- "$errors")"
  fi
  local xterm256=$'\e''\[38;5;'
  [[ -n "$want_256" && "$name" == hello.py ]] && [[ ! "$(pane_line "${want[hello.py]}")" =~ $xterm256 ]] &&
    fail "$manager: hello.py is not in 256 colours: $(pane_line "${want[hello.py]}" | cat -v)"
  case $name in
    bundle.zip) wait_for "total 1" || fail "$manager: the listing of $name has no total line" ;;
    hello.py)
      # The keyword comes right after a colour of its own.
      local keyword=$'\e''\[[0-9;]*m''def'
      [[ "$(pane_line "${want[hello.py]}")" =~ $keyword ]] ||
        fail "$manager: hello.py's keyword is not coloured: $(pane_line "${want[hello.py]}" | cat -v)" ;;
  esac
}
# walk MANAGER KEY-TARGET: checks every file from the first, pressing j on
# KEY-TARGET to go to the next.
walk() {
  local manager="$1" keys="$2" name
  for name in "${names[@]}"; do
    check "$manager" "$name"
    tmx send-keys -t "$keys" j
  done
}
# Where the highlighting settings are given to the file manager (nnn), the
# Python file must come in 256 colours.
want_256=""

# start NAME COMMAND...: runs COMMAND in the files' directory in a new
# 160x30 terminal, which the functions above then read.
start() {
  socket="murvex-fm-$$-$1"
  shift
  sockets+=("$socket")
  pane_target=fm
  tmx new-session -d -s fm -x 160 -y 30 -c "$files" "$@" ||
    { fail "tmux could not start $*"; return 1; }
  # The file list is up; the clocks of the previews start now.
  local i
  for i in $(seq 1 100); do
    [[ "$(pane)" == *bundle.zip* ]] && return 0
    sleep 0.1
  done
  fail "$1: no file list: $(pane)"
}

# lf, with the installed lfrc.
start lf lf -single -config "$examples/lfrc"
walk lf fm

# ranger, with the installed rc.conf and preview script, in a home of its
# own. ranger turns file previews off for root, so as root it runs as
# nobody; and it must not find the tmux server of root's, which it would ask
# for window options. It is asked for 24-bit colours, which ranger drops:
# the coloured keyword and the coloured drawing checked above show that its
# preview script gets 256 colours instead.
ranger_home="$scratch/ranger-home"
mkdir -p "$ranger_home/.config/ranger" "$ranger_home/.config/murvex"
cp "$examples/ranger-rc.conf" "$ranger_home/.config/ranger/rc.conf"
cp "$examples/ranger-preview" "$ranger_home/.config/ranger/murvex-preview"
cp "$examples/murvex.conf" "$ranger_home/.config/murvex/murvex.conf"
as_user=()
if [[ "$(id -u)" -eq 0 ]]; then
  chown -R 65534:65534 "$ranger_home"
  chmod 755 "$scratch"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
start ranger env -u TMUX HOME="$ranger_home" XDG_CONFIG_HOME="$ranger_home/.config" \
  XDG_DATA_HOME="$ranger_home/.local/share" XDG_CACHE_HOME="$ranger_home/.cache" \
  MURVEX_HIGHLIGHT_FORMATTER=terminal16m COLORTERM=truecolor "${as_user[@]}" ranger
walk ranger fm

# vifm, with the installed vifmrc (plus no saved state, and the view pane
# open). It passes the name relative to its directory: a name that begins
# with "-" shows why the setup puts "--" before it; it sorts first.
cp "$files/hello.py" "$files/-x y.py"
mkdir -p "$XDG_CONFIG_HOME/vifm"
{ cat "$examples/vifmrc"; printf 'set vifminfo=\nview\n'; } >"$XDG_CONFIG_HOME/vifm/vifmrc"
start vifm vifm "$files"
tmx send-keys -t fm j  # from ../ to "-x y.py"
check vifm hello.py
tmx send-keys -t fm j
walk vifm fm

# nnn with the installed plugin: the preview pane opens beside nnn and
# follows the cursor, which starts on "-x y.py" (nnn names a file to the
# plugin once the cursor moves).
mkdir -p "$XDG_CONFIG_HOME/nnn/plugins"
cp "$examples/nnn-preview" "$XDG_CONFIG_HOME/nnn/plugins/murvex-preview"
start nnn env NNN_FIFO="$scratch/nnn.fifo" NNN_PLUG='p:murvex-preview' \
  MURVEX_HIGHLIGHT_FORMATTER=terminal256 nnn -P p
want_256=1
for _ in $(seq 1 100); do
  [[ "$(tmx list-panes -t fm 2>/dev/null | wc -l)" -eq 2 ]] && break
  sleep 0.1
done
pane_target=fm.1
tmx send-keys -t fm.0 j
walk nnn fm.0
# Long lines are cut at the pane's edge, not wrapped: the first line of the
# log is still the top line.
pane_target=fm.1
tmx send-keys -t fm.0 g  # back to the top: "-x y.py", then the log
tmx send-keys -t fm.0 j
if wait_for "${want[big.log]}"; then
  [[ "$(pane | head -n1)" == *"${want[big.log]}"* ]] ||
    fail "nnn: the log's first line is not the pane's top line: $(pane | head -n3)"
fi

want_256=""

# lf and the early close: a previewer that runs murvex and notes its status.
cat >"$scratch/noting-previewer" <<EOF
#!/bin/sh
"$program" "\$@"
status=\$?
echo "\$status \$1" >>"$scratch/statuses"
exit \$status
EOF
chmod +x "$scratch/noting-previewer"
printf 'set previewer %s\n' "$scratch/noting-previewer" >"$scratch/lfrc-noting"
start lf-noting lf -single -config "$scratch/lfrc-noting"
tmx send-keys -t fm j  # from "-x y.py"
check lf big.log
for _ in $(seq 1 100); do
  grep -q " $files/big.log\$" "$scratch/statuses" 2>/dev/null && break
  sleep 0.1
done
status="$(grep " $files/big.log\$" "$scratch/statuses" 2>/dev/null | head -n1 | cut -d' ' -f1)"
[[ "$status" == 0 ]] || fail "lf: murvex previewing big.log ended with status '${status:-none}', not 0"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "lf, ranger, vifm and nnn showed murvex's previews from the installed tree, the 100 MB log and the PDF included"
