#!/usr/bin/env bash
# The file managers for real, inside tmux, with murvex as their previewer set
# up by the example lfrc, ranger-rc.conf with ranger-preview, vifmrc and
# nnn-preview: the cursor moves over a source file, an archive and a PNG,
# and the preview pane read back with `tmux capture-pane -e` shows each
# file's preview. Then lf previews a text file whose preview is longer than
# a pipe holds, so that lf closes the pipe early, and murvex must still exit
# with status 0 (lf caches a preview only then).
#
# What the source file and the archive show depends on the built-in writers
# the program has: highlighted text and the listing once it has them,
# libmagic's description before; the test asks the program which.
#
# Usage: file_managers_test.sh MURVEX_BINARY
set -uo pipefail

murvex="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in tmux lf ranger vifm nnn python3; do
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

# A world of its own: no configuration, so every preview is built in.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_CONFIG_DIRS="$scratch/xdg" LC_ALL=C.UTF-8 TERM=xterm-256color
unset MURVEX_DEBUG MURVEX_HIGHLIGHT_FORMATTER MURVEX_HIGHLIGHT_STYLE
mkdir -p "$HOME/.config" "$scratch/xdg"

files="$scratch/files"
mkdir -p "$files"
printf 'def greet(name):\n    return "hello " + name  # a friendly greeting\n' >"$files/hello.py"
printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\001\0\0\0\001\010\002\0\0\0\220wS\336\0\0\0\014IDATx\234c\370\317\300\0\0\003\001\001\0\311\376\222\357\0\0\0\0IEND\256B`\202' >"$files/image.png"
python3 - "$files/bundle.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("docs/readme.txt", "hello\n")
EOF
# Two megabytes of text, for the early close of the pipe.
python3 -c 'import sys; sys.stdout.write("".join("line %d of a long log\n" % i for i in range(100000)))' \
  >"$files/long.log"

# What this build prints for each, straight from the program.
png_want="PNG image data, 1 x 1, 8-bit/color RGB, non-interlaced"
direct_py="$("$murvex" "$files/hello.py" 2>&1)"
direct_zip="$("$murvex" "$files/bundle.zip" 2>&1)"
if [[ "$direct_py" == *"def"*"greet"* ]]; then
  py_want="greet(name)" highlighted=1
else
  py_want="Python script, ASCII text executable" highlighted=0
fi
if [[ "$direct_zip" == *"docs/readme.txt"* ]]; then
  zip_want="docs/readme.txt" listed=1
else
  zip_want="Zip archive data" listed=0
fi

# The pane's text (with -e its colours as escape sequences), polled until it
# holds what is wanted or ten seconds have passed.
pane() { tmx capture-pane -p "$@" -t fm 2>&1; }
wait_for() {
  local want="$1"
  for _ in $(seq 1 100); do
    [[ "$(pane)" == *"$want"* ]] && return 0
    sleep 0.1
  done
  return 1
}
expect_preview() {
  local manager="$1" what="$2" want="$3"
  wait_for "$want" || fail "$manager: the pane never showed '$want' for $what; it shows:
$(pane)"
}
# The line of the pane that holds text, with its escape sequences.
# The pane's line that shows TEXT, with its escape sequences: found in the
# plain capture (where colours cannot split TEXT), then taken from the
# capture with escapes, which has the same rows.
pane_line() {
  local row
  row="$(pane | grep -nF -- "$1" | head -n1 | cut -d: -f1)"
  [[ -n "$row" ]] && pane -e | sed -n "${row}p"
}

# start NAME COMMAND...: runs COMMAND in the files' directory in a new
# 160x30 terminal, which the functions above then read.
start() {
  socket="murvex-fm-$$-$1"
  shift
  sockets+=("$socket")
  tmx new-session -d -s fm -x 160 -y 30 -c "$files" "$@" ||
    { fail "tmux could not start $*"; return 1; }
}

# The program under test is the murvex found first in PATH, and the example
# configurations get its path in place of /usr/bin/murvex. It is a copy, so
# that ranger's user (below) can run it wherever the build tree lies.
mkdir -p "$scratch/bin"
cp "$murvex" "$scratch/bin/murvex"
export PATH="$scratch/bin:$PATH"
configure() { sed "s|/usr/bin/murvex|$scratch/bin/murvex|" "$here/$1"; }

# Each manager starts on the first file in name order and moves down:
# bundle.zip, hello.py, image.png. (long.log joins them only for the
# early-close check at the end.)
check_three() {
  local manager="$1"
  expect_preview "$manager" bundle.zip "$zip_want"
  if [[ $listed -eq 1 ]]; then
    expect_preview "$manager" "bundle.zip (total)" "total 1"
  fi
  tmx send-keys -t fm j
  expect_preview "$manager" hello.py "$py_want"
  if [[ $highlighted -eq 1 ]]; then
    # The keyword comes right after a colour of its own.
    local keyword=$'\e''\[[0-9;]*m''def'
    [[ "$(pane_line "$py_want")" =~ $keyword ]] ||
      fail "$manager: hello.py's keyword is not coloured: $(pane_line "$py_want" | cat -v)"
  fi
  tmx send-keys -t fm j
  expect_preview "$manager" image.png "$png_want"
}

mv "$files/long.log" "$scratch/long.log"  # out of the way of the first walk

# lf, as its example lfrc sets it up.
configure lfrc >"$scratch/lfrc"
start lf lf -single -config "$scratch/lfrc"
check_three lf

# ranger, as its example rc.conf and preview script set it up, in a home of
# its own. ranger turns file previews off for root, so as root it runs as
# nobody; and it must not find the tmux server of root's, which it would ask
# for window options.
ranger_home="$scratch/ranger-home"
mkdir -p "$ranger_home/.config/ranger"
cp "$here/ranger-rc.conf" "$ranger_home/.config/ranger/rc.conf"
cp "$here/ranger-preview" "$ranger_home/.config/ranger/murvex-preview"
as_user=()
if [[ "$(id -u)" -eq 0 ]]; then
  chown -R 65534:65534 "$ranger_home"
  chmod 755 "$scratch"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
start ranger env -u TMUX HOME="$ranger_home" XDG_CONFIG_HOME="$ranger_home/.config" \
  XDG_DATA_HOME="$ranger_home/.local/share" XDG_CACHE_HOME="$ranger_home/.cache" \
  "${as_user[@]}" ranger
check_three ranger

# lf and the early close: a previewer that runs murvex and notes its status.
mv "$scratch/long.log" "$files/long.log"
cat >"$scratch/noting-previewer" <<EOF
#!/bin/sh
"$murvex" "\$@"
status=\$?
echo "\$status \$1" >>"$scratch/statuses"
exit \$status
EOF
chmod +x "$scratch/noting-previewer"
printf 'set previewer %s\n' "$scratch/noting-previewer" >"$scratch/lfrc-noting"
start lf-noting lf -single -config "$scratch/lfrc-noting"
expect_preview lf bundle.zip "$zip_want"
tmx send-keys -t fm G  # the last file: long.log
# Its first line, without colours.
long_want="$("$murvex" "$files/long.log" 2>/dev/null | head -n1 | sed 's/\x1b\[[0-9;]*m//g')"
expect_preview lf long.log "$long_want"
for _ in $(seq 1 100); do
  grep -q " $files/long.log\$" "$scratch/statuses" 2>/dev/null && break
  sleep 0.1
done
status="$(grep " $files/long.log\$" "$scratch/statuses" 2>/dev/null | head -n1 | cut -d' ' -f1)"
[[ "$status" == 0 ]] || fail "lf: murvex previewing long.log ended with status '${status:-none}', not 0"
size="$("$murvex" "$files/long.log" 2>/dev/null | wc -c)"
if [[ $size -le 65536 ]]; then
  echo "note: the preview of long.log is $size bytes, which a pipe holds whole; the early close was not exercised"
fi

# vifm, as its example vifmrc sets it up (plus no saved state, and the view
# pane open). It passes the name relative to its directory: a name that
# begins with "-" shows why the setup puts "--" before it.
cp "$files/image.png" "$files/-x y.png"
mkdir -p "$XDG_CONFIG_HOME/vifm"
{ cat "$here/vifmrc"; printf 'set vifminfo=\nview\n'; } >"$XDG_CONFIG_HOME/vifm/vifmrc"
start vifm vifm "$files"
wait_for "bundle.zip" || fail "vifm: no file list: $(pane)"
tmx send-keys -t fm j  # from ../ to "-x y.png"
expect_preview vifm "-x y.png" "$png_want"
tmx send-keys -t fm j
expect_preview vifm bundle.zip "$zip_want"
tmx send-keys -t fm j
expect_preview vifm hello.py "$py_want"

# nnn with the example plugin: the preview pane opens beside nnn and follows
# the cursor, which starts on "-x y.png".
mkdir -p "$XDG_CONFIG_HOME/nnn/plugins"
cp "$here/nnn-preview" "$XDG_CONFIG_HOME/nnn/plugins/murvex-preview"
start nnn env NNN_FIFO="$scratch/nnn.fifo" NNN_PLUG='p:murvex-preview' nnn -P p
preview_pane() { tmx capture-pane -p -t fm.1 2>&1; }
for _ in $(seq 1 100); do
  [[ "$(tmx list-panes -t fm 2>/dev/null | wc -l)" -eq 2 ]] && break
  sleep 0.1
done
tmx send-keys -t fm.0 j
for want in "$zip_want" "$py_want"; do
  for _ in $(seq 1 100); do
    [[ "$(preview_pane)" == *"$want"* ]] && break
    sleep 0.1
  done
  [[ "$(preview_pane)" == *"$want"* ]] || fail "nnn: the preview pane never showed '$want'; it shows:
$(preview_pane)
and nnn shows:
$(pane)"
  tmx send-keys -t fm.0 j
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "lf, ranger, vifm and nnn showed murvex's previews (highlighted: $highlighted, listed: $listed)"
