#!/usr/bin/env bash
# Runs the fuzz target for SECONDS seconds (default 60) on a scratch copy of
# the seed corpus, so the committed corpus never grows. Builds nothing: run
#   cmake --preset fuzz && cmake --build --preset fuzz
# first. Exits non-zero when the fuzzer finds a crash, leaving the input that
# shows it in build/fuzz/crashes/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-60}"
binary="$here/../build/fuzz/bin/tesvon_fuzz_log"
crashes="$here/../build/fuzz/crashes"

if [ ! -x "$binary" ]; then
  echo "fuzz/run.sh: $binary is missing; build it with: cmake --preset fuzz && cmake --build --preset fuzz" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tesvon-fuzz-corpus-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -R "$here/corpus/." "$work/"
mkdir -p "$crashes"

status=0
"$binary" -max_total_time="$seconds" -max_len=16384 -timeout=20 \
  -rss_limit_mb=4096 -print_final_stats=1 -dict="$here/log.dict" \
  -artifact_prefix="$crashes/" "$work" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz/run.sh: the fuzzer failed (exit $status); inputs kept in $crashes" >&2
fi
exit "$status"
