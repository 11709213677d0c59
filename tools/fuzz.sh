#!/bin/bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs each of them for SECONDS, all at
# once, each on its own corpus under build-fuzz/corpus/<target>/ seeded from fuzz/seeds/, the
# real test files (tests/data/x), the saved findings in
# fuzz/regressions/<target>/ and EXTRA_SEED_DIR if given.
#
#   tools/fuzz.sh SECONDS [EXTRA_SEED_DIR]
#
# Prints one line per target:  TARGET: runs=N cov=C ft=F crashes=K
# and exits 1 if any target stopped on a crash, hang (timeout), leak or OOM; the inputs are in
# build-fuzz/artifacts/<target>/ and the logs in build-fuzz/logs/<target>.log.
# FUZZ_WORKERS=N (default 1) runs N processes per target (libFuzzer fork mode); a crash then does
# not end the run, and every finding is counted.
set -u
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [EXTRA_SEED_DIR]" >&2
  exit 2
fi
SECONDS_EACH=$1
EXTRA=${2:-}
REPO=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$REPO/build-fuzz
SHARED=$REPO/tests/data/x
WORKERS=${FUZZ_WORKERS:-1}
TARGETS="xfile_text xfile_binary xfile_compressed mszip dds stb"

mkdir -p "$BUILD"
cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DTESSAROK_FUZZ=ON >"$BUILD/configure.log" 2>&1 ||
  { cat "$BUILD/configure.log"; exit 2; }
cmake --build "$BUILD" --target fuzz_all -j8 >"$BUILD/build.log" 2>&1 ||
  { tail -50 "$BUILD/build.log"; exit 2; }

# Which targets a file seeds, from its first bytes: .x files by their format field, DDS by its
# magic; anything else is an image for stb to try.
targets_for() {
  local head
  head=$(head -c 16 "$1" | tr -c '[:print:]' '.')
  case "$head" in
    "xof "????"txt "*) echo xfile_text ;;
    "xof "????"bin "*) echo xfile_binary ;;
    "xof "????tzip* | "xof "????bzip*) echo xfile_compressed mszip ;;
    "xof "*) ;;
    "DDS "*) echo dds ;;
    *) echo stb ;;
  esac
}

mkdir -p "$BUILD/corpus" "$BUILD/artifacts" "$BUILD/logs"
for t in $TARGETS; do
  mkdir -p "$BUILD/corpus/$t"
  rm -rf "$BUILD/artifacts/$t"
  mkdir -p "$BUILD/artifacts/$t"
  [ -d "$REPO/fuzz/seeds/$t" ] && cp -n "$REPO/fuzz/seeds/$t"/gen-* "$BUILD/corpus/$t/" 2>/dev/null
  # Past findings too: what once broke a target is a good place to look again.
  for f in "$REPO/fuzz/regressions/$t"/*; do
    [ -f "$f" ] && cp -n "$f" "$BUILD/corpus/$t/regression-$(basename "$f")"
  done
done
for dir in "$SHARED" $EXTRA; do
  [ -d "$dir" ] || { echo "fuzz.sh: no seed folder $dir" >&2; continue; }
  while IFS= read -r -d '' f; do
    for t in $(targets_for "$f"); do
      cp -n "$f" "$BUILD/corpus/$t/seed-$(basename "$f")"
    done
  done < <(find "$dir" -type f ! -name '*.md' -print0)
done

max_len() {
  case "$1" in
    dds | stb) echo 262144 ;;
    *) echo 65536 ;;
  esac
}
dict() {
  case "$1" in
    xfile_text) echo "-dict=$REPO/fuzz/dict/xfile_text.dict" ;;
    xfile_binary) echo "-dict=$REPO/fuzz/dict/xfile_binary.dict" ;;
  esac
}

pids=()
for t in $TARGETS; do
  extra=()
  if [ "$WORKERS" -gt 1 ]; then
    extra=(-fork="$WORKERS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  # shellcheck disable=SC2046
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
    -max_len="$(max_len "$t")" $(dict "$t") -artifact_prefix="$BUILD/artifacts/$t/" \
    -print_final_stats=1 "${extra[@]}" "$BUILD/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

status=0
for t in $TARGETS; do
  log=$BUILD/logs/$t.log
  # The last status line: "#N  DONE cov: C ft: F ..." or, in fork mode, "#N: cov: C ft: F ...".
  last=$(grep -E '^#[0-9]+:?[[:space:]].*cov: [0-9]+' "$log" | tail -1)
  runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  final=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -1)
  [ -n "$final" ] && [ "$WORKERS" -le 1 ] && runs=$final
  crashes=$(find "$BUILD/artifacts/$t" -type f \( -name 'crash-*' -o -name 'timeout-*' \
    -o -name 'leak-*' -o -name 'oom-*' \) | wc -l)
  # A target that died without writing an artifact (a sanitizer abort in start-up) counts too.
  if [ -z "$last" ]; then crashes=$((crashes > 0 ? crashes : 1)); fi
  echo "$t: runs=${runs:-0} cov=${cov:-0} ft=${ft:-0} crashes=$crashes"
  [ "$crashes" -gt 0 ] && status=1
done
exit $status
