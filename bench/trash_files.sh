#!/usr/bin/env bash
# Times moving 10,000 small files to the trash as a user waits for it, as whole processes in
# alternating runs: Fennick started by a keypad script that opens the folder, selects all in
# it, picks File > Delete > "Selection to trash" and waits until the job is done, against
# trash-cli's trash-put given every name at once through xargs (as its users trash many files).
# Both use the same home trash of a temporary home on the same file system as the files; the
# files are made again, and the trash emptied, before every run and outside its time.
# Prints each run, the medians and their ratio.   goal: fennick <= 0.5 x trash-put
# Usage: bench/trash_files.sh BUILD_DIR [RUNS] [FILES]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [RUNS] [FILES]}
runs=${2:-5}
files=${3:-10000}
fennick=$(realpath "$build/src/fennick")
command -v trash-put >/dev/null || { echo "trash-put is missing (scripts/bootstrap installs trash-cli)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work HOME=$work/home XDG_DATA_HOME=$work/home/data
mkdir -p "$XDG_DATA_HOME"
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s%N; }
ms() { awk -v n="$1" 'BEGIN {printf "%.0f", n / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The folder "f" is the only item of the root: Enter opens it, Down makes its first file current.
printf 'wait idle\nkey Enter Down\nwait idle\nkey F2\nchoose Select all in folder...\nwait idle 3600\nkey F1\nchoose Delete\nchoose Selection to trash\nwait idle 3600\n' > "$work/trash.keys"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Corvane\\Fennick]\n"HideStatus"=dword:00000001\n' > "$work/settings.reg"
"$fennick" --registry "$work/r.db" --import-registry "$work/settings.reg"

fresh() {
  rm -rf "$XDG_DATA_HOME/Trash" "$work/root"
  mkdir -p "$work/root/f"
  (cd "$work/root/f" && seq -f 'file%05g.txt' 1 "$files" | xargs touch)
  sync
}
check() {  # WHO
  local left trashed
  left=$(find "$work/root/f" -mindepth 1 | wc -l); trashed=$(ls "$XDG_DATA_HOME/Trash/info" | wc -l)
  [ "$left" -eq 0 ] && [ "$trashed" -eq "$files" ] || { echo "$1 left $left files and trashed $trashed" >&2; exit 1; }
}

declare -a ours peer
for ((i = 0; i < runs; i++)); do
  fresh
  start=$(now); "$fennick" --root "$work/root" --registry "$work/r.db" --play "$work/trash.keys" >/dev/null
  ours+=($(( $(now) - start ))); check fennick
  fresh
  start=$(now); (cd "$work/root/f" && find . -mindepth 1 -maxdepth 1 -print0 | xargs -0 trash-put)
  peer+=($(( $(now) - start ))); check trash-put
  echo "run $((i + 1)): fennick $(ms "${ours[i]}") ms, trash-put $(ms "${peer[i]}") ms"
done
a=$(median "${ours[@]}"); b=$(median "${peer[@]}")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "trash $files files: fennick $(ms "$a") ms, trash-put $(ms "$b") ms, ratio $(ratio "$a" "$b"); goal: <= 0.5 x trash-put"
