#!/usr/bin/env bash
# Times Edit > Undo of a paste, as whole processes in alternating runs: Fennick started by a
# keypad script that copies a folder, pastes it and takes the paste back, against the peer
# removing the same copy (rm -rf). The undo looks at every copied item before it removes
# anything (its identity, size and time), so it does more than the peer; the goal is <= 2.0 x
# rm -rf. Fennick's figure is the difference of two whole runs, with and without the undo,
# so the start and the paste are in neither. The paste, which stamps every copy it makes for
# the undo, is timed the same way (without the paste key) against cp -r (goal <= 1.2 x).
# Prints the medians and the ratio of the medians.
#   tree   20 folders of 250 files of 1 KB (5,000 files)
# Usage: bench/undo_paste.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-5}
fennick=$(realpath "$build/src/fennick")
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
trap 'rm -rf "$work"' EXIT
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s%N; }
ms() { awk -v n="$1" 'BEGIN {printf "%.0f", n / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# At start the first item, a_src, is current; b_dst is the second.
printf 'wait idle\nkey * 2 Down\nwait idle\n' > "$work/start.keys"
printf 'wait idle\nkey * 2 Down\nwait idle\nkey 3\nwait idle 3600\n' > "$work/paste.keys"
printf 'wait idle\nkey * 2 Down\nwait idle\nkey 3\nwait idle 3600\nkey F2\nchoose Undo paste\nwait idle 3600\n' \
  > "$work/undo.keys"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Corvane\\Fennick]\n"HideStatus"=dword:00000001\n' > "$work/settings.reg"
"$fennick" --registry "$work/r.db" --import-registry "$work/settings.reg"

root=$work/root
mkdir -p "$root/a_src" "$root/b_dst"
head -c 1024 /dev/urandom > "$work/one"
for ((d = 0; d < 20; d++)); do
  mkdir -p "$root/a_src/d$d"
  for ((f = 0; f < 250; f++)); do cp "$work/one" "$root/a_src/d$d/f$f"; done
done

timed() {  # SCRIPT: prints the nanoseconds of a whole run over an empty b_dst
  rm -rf "$root/b_dst" && mkdir "$root/b_dst" && sync
  local start; start=$(now)
  "$fennick" --root "$root" --registry "$work/r.db" --play "$work/$1" >/dev/null
  echo $(($(now) - start))
}

ours=() peer=() pastes=() copies=()
for ((run = 1; run <= runs; run++)); do
  start_only=$(timed start.keys)
  base=$(timed paste.keys)
  pastes+=($((base - start_only)))
  rm -rf "$root/b_dst" && mkdir "$root/b_dst" && sync
  start=$(now)
  cp -r "$root/a_src" "$root/b_dst/"
  copies+=($(($(now) - start)))
  whole=$(timed undo.keys)
  [ -z "$(ls -A "$root/b_dst")" ] || { echo "the undo left $(ls "$root/b_dst")" >&2; exit 1; }
  ours+=($((whole - base)))
  # As in Fennick's runs, the copy is removed right after it was made, not synced first.
  rm -rf "$root/b_dst" && mkdir "$root/b_dst" && sync
  cp -r "$root/a_src" "$root/b_dst/"
  start=$(now)
  rm -rf "$root/b_dst/a_src"
  peer+=($(($(now) - start)))
  echo "run $run: paste $(ms "${pastes[-1]}") ms, cp -r $(ms "${copies[-1]}") ms;" \
    "undo $(ms "${ours[-1]}") ms, rm -rf $(ms "${peer[-1]}") ms"
done
m_pastes=$(median "${pastes[@]}")
m_copies=$(median "${copies[@]}")
echo "tree (5,000 files): paste median $(ms "$m_pastes") ms, cp -r median $(ms "$m_copies") ms, ratio $(ratio "$m_pastes" "$m_copies")"
m_ours=$(median "${ours[@]}")
m_peer=$(median "${peer[@]}")
echo "tree (5,000 files): undo median $(ms "$m_ours") ms, rm -rf median $(ms "$m_peer") ms, ratio $(ratio "$m_ours" "$m_peer")"
