#!/usr/bin/env bash
# bench/run against a directory of stand-in benchmarks: one table with its
# header, the rows of the good ones in name order, each benchmark given the
# binary and the build directory, and a row that says so for one that
# fails, one that prints something that is not a row and one that prints
# nothing; files that are not executable are not run.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/murvex-bench-run-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
benches="$scratch/bench"
mkdir -p "$benches" "$scratch/build"
cat >"$benches/alpha" <<'ALPHA'
#!/bin/sh
echo "progress" >&2
echo "| a: $1 | 1 ms | p 2 ms | 0.5x | f 1 ms | - |"
echo "| a2 in $2 | 1 ms | p 3 ms | 0.33x | - | - |"
ALPHA
printf '#!/bin/sh\necho "| b | 1 ms | - | - | - | - |"\necho "not a row"\necho "| too | few |"\nexit 3\n' >"$benches/beta"
printf '#!/bin/sh\nexit 0\n' >"$benches/gamma"
printf '#!/bin/sh\necho "| never | run | - | - | - | - |"\n' >"$benches/notes.txt"
chmod +x "$benches/alpha" "$benches/beta" "$benches/gamma"
fake="$scratch/murvex"
printf '#!/bin/sh\necho 9.9.9\n' >"$fake"
chmod +x "$fake"

out="$(MURVEX_BENCH_DIR="$benches" bash "$here/run" --no-setup "$fake" "$scratch/build" 2>"$scratch/err")"
status=$?
want="| case | murvex | peer | ratio | floor | peak memory |
| --- | --- | --- | --- | --- | --- |
| a: $fake | 1 ms | p 2 ms | 0.5x | f 1 ms | - |
| a2 in $scratch/build | 1 ms | p 3 ms | 0.33x | - | - |
| b | 1 ms | - | - | - | - |
| bench/beta printed a line that is not a row (see standard error) | - | - | - | - | - |
| bench/beta printed a line that is not a row (see standard error) | - | - | - | - | - |
| bench/beta failed with status 3 | - | - | - | - | - |
| bench/gamma printed no rows | - | - | - | - | - |
"
table="$(printf '%s\n' "$out" | sed -n '1,/^$/p')"
fail=0
[[ $status -eq 0 ]] || { echo "FAIL: bench/run exited with $status" >&2; fail=1; }
[[ "$table"$'\n' == "$want" ]] || { printf 'FAIL: the table is\n%s\nnot\n%s' "$table" "$want" >&2; fail=1; }
[[ "$(printf '%s\n' "$out" | tail -n1)" == "Measured "*" with murvex 9.9.9 on "* ]] ||
  { echo "FAIL: no machine line: $(printf '%s\n' "$out" | tail -n1)" >&2; fail=1; }
grep -q "progress" "$scratch/err" || { echo "FAIL: a benchmark's progress did not reach standard error" >&2; fail=1; }
grep -q "not a row" "$scratch/err" || { echo "FAIL: the stray line was not reported" >&2; fail=1; }
[[ $fail -eq 0 ]] && echo "bench/run composes one table"
exit $fail
