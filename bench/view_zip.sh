#!/usr/bin/env bash
# Opens "View contents..." on an archive of 100,000 entries (100 folders of 1,000 small files)
# in the whole program, driven by a keypad script (menu, wait until the directory is read and
# the page is up, dump the screen, back, quit), against Info-ZIP's unzip -l listing the same
# archive, both as whole processes in alternating runs. Prints both medians, the ratio pair by
# pair (median, min and max), the program's start-and-quit alone for scale, the peak resident
# memory of both runs of the program (and so what an entry costs), and the load average.
# Usage: bench/view_zip.sh BUILD_DIR [RUNS] [ENTRIES]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [RUNS] [ENTRIES]}
runs=${2:-7}; entries=${3:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR"; mkdir -p "$XDG_CONFIG_HOME" "$work/root"
python3 - "$work/root/big.zip" "$entries" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(count):
        z.writestr(f'folder{i // 1000:03d}/file{i:06d}.txt', f'entry {i}\n')
PY
printf 'wait idle\nkey F1\nchoose Zip/Unzip\nchoose View contents...\nwait idle\ndump\nkey Escape\nwait idle\nkey F1\nchoose Quit\n' > "$work/view.keys"
printf 'wait idle\nkey F1\nchoose Quit\n' > "$work/quit.keys"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours() { "$build/src/fennick" --root "$work/root" --registry "$work/r.db" --play "$work/view.keys"; }
peer() { unzip -l "$work/root/big.zip"; }
bare() { "$build/src/fennick" --root "$work/root" --registry "$work/r.db" --play "$work/quit.keys" >/dev/null; }

# Warm the caches; the page must really be up, showing the count of entries.
ours | grep -q "$entries entries" || { echo "the page did not show $entries entries" >&2; exit 1; }
peer >/dev/null; bare
# Microseconds read by bash itself: a clock read through a process of its own (date) would add
# that process's start to every figure.
declare -a o=() p=() b=() r=()
for ((i = 0; i < runs; i++)); do
  start=${EPOCHREALTIME/./}; ours >/dev/null; x=$(( ${EPOCHREALTIME/./} - start ))
  start=${EPOCHREALTIME/./}; peer >/dev/null; y=$(( ${EPOCHREALTIME/./} - start ))
  start=${EPOCHREALTIME/./}; bare; z=$(( ${EPOCHREALTIME/./} - start ))
  o+=("$x"); p+=("$y"); b+=("$z"); r+=("$(awk -v a="$x" -v b="$y" 'BEGIN { printf "%.3f", a / b }')")
done
sorted=($(printf '%s\n' "${r[@]}" | sort -g))
awk -v o="$(median "${o[@]}")" -v p="$(median "${p[@]}")" -v b="$(median "${b[@]}")" -v r="$(median "${r[@]}")" \
  -v lo="${sorted[0]}" -v hi="${sorted[-1]}" -v n="$runs" -v e="$entries" 'BEGIN {
  printf "view contents of %d entries over %d alternating runs: fennick %.1f ms, unzip -l %.1f ms (medians); ratio %.2f (min %.2f, max %.2f); fennick start and quit alone %.1f ms\n",
    e, n, o/1e3, p/1e3, r, lo, hi, b/1e3 }'
/usr/bin/time -f '%M' -o "$work/rss-view" "$build/src/fennick" --root "$work/root" --registry "$work/r.db" --play "$work/view.keys" >/dev/null
/usr/bin/time -f '%M' -o "$work/rss-bare" "$build/src/fennick" --root "$work/root" --registry "$work/r.db" --play "$work/quit.keys" >/dev/null
awk -v v="$(tail -1 "$work/rss-view")" -v b="$(tail -1 "$work/rss-bare")" -v e="$entries" 'BEGIN {
  printf "peak resident: with the page %.1f MB, start and quit alone %.1f MB, %.0f bytes per entry beyond it\n", v/1024, b/1024, (v-b)*1024/e }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
