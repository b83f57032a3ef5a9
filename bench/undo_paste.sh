#!/usr/bin/env bash
# Times the undo of a paste against its peer in alternating runs, on a tree of 20 folders of 250
# files of 1 KB (5,000 files): bench/undo_paste copies the tree as a paste does, stamps every
# copy for the undo (the paste's extra work) and takes the paste back as Edit > Undo does (a
# look at every copy, then the removal); the peer is cp -r, then rm -rf of the copy, neither
# synced. Prints the medians and their ratios: undo against rm -rf (goal <= 2.0 x, since the
# undo looks at every item before it removes anything), and the stamping against the copy it
# follows (goal <= 0.2 x).
# Usage: bench/undo_paste.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-7}
bench=$(realpath "$build/bench/undo_paste")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

root=$work/root
mkdir -p "$root/a_src" "$root/b_dst"
head -c 1024 /dev/urandom > "$work/one"
for ((d = 0; d < 20; d++)); do
  mkdir -p "$root/a_src/d$d"
  for ((f = 0; f < 250; f++)); do cp "$work/one" "$root/a_src/d$d/f$f"; done
done
sync

copies=() stamps=() undos=() cps=() rms=()
for ((run = 1; run <= runs; run++)); do
  read -r copy stamp undo < <("$bench" "$root")
  [ -z "$(ls -A "$root/b_dst")" ] || { echo "the undo left $(ls "$root/b_dst")" >&2; exit 1; }
  copies+=("$copy") stamps+=("$stamp") undos+=("$undo")
  start=$(now)
  cp -r "$root/a_src" "$root/b_dst/"
  cps+=("$(awk -v n=$(($(now) - start)) 'BEGIN {printf "%.1f", n / 1e6}')")
  start=$(now)
  rm -rf "$root/b_dst/a_src"
  rms+=("$(awk -v n=$(($(now) - start)) 'BEGIN {printf "%.1f", n / 1e6}')")
  echo "run $run: copy $copy ms, stamps $stamp ms, undo $undo ms; cp -r ${cps[-1]} ms, rm -rf ${rms[-1]} ms"
done
m_undo=$(median "${undos[@]}") m_rm=$(median "${rms[@]}")
m_stamp=$(median "${stamps[@]}") m_copy=$(median "${copies[@]}") m_cp=$(median "${cps[@]}")
echo "undo median $m_undo ms, rm -rf median $m_rm ms, ratio $(ratio "$m_undo" "$m_rm")"
echo "stamps median $m_stamp ms, copy median $m_copy ms (cp -r $m_cp ms), ratio $(ratio "$m_stamp" "$m_copy")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
