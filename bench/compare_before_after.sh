#!/usr/bin/env bash
# A change's figures before and after it, in one run: the revision BEFORE is
# built with this tree's bench/ programs (so that both sides are measured by
# the same code) in build/before-src/build/bench (laid out as this tree, so
# that ccache finds what both share), this tree in build/bench, and then,
# each with the load average:
#
#   draws   copulas_bench draws of both: the CPU time per draw of every copula
#           type beside its floor and Gumbel beside the chain of its calls
#           (before, after, before, after, ...)
#   peers   Gumbel and Clayton draws at rank correlation 0.7 against the peer
#           (OpenTURNS, as bench/compare_peers.sh, warmed and at its own
#           thread count), before and after
#           alternating with the peer, $PAIRS times; ratios as min / median,
#           of the wall time and of the process's CPU time (which a busy
#           machine disturbs less)
#   tesvane the 10^6 x 69 Run of tesvane_large_bench (the core's peak over the
#           store) and of the whole program (tesvane_window_bench large: the
#           window's load, Select all, Run), before and after
#
#   bench/compare_before_after.sh BEFORE [samples] [draws|peers|tesvane ...]
#
# Environment: PAIRS (default 3), TESMIRA_JOBS (build jobs, default 3),
# TESMIRA_LARGE_FOLDER (where tesvane_large_bench keeps its files, default
# the temporary folder).
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -ge 1 ] || {
  echo "usage: bench/compare_before_after.sh BEFORE [samples] [draws|peers|tesvane ...]" >&2
  exit 2
}
before_rev=$(git rev-parse --verify "$1^{commit}")
samples=${2:-1000000}
shift 2 || shift $#
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(draws peers tesvane)
pairs=${PAIRS:-3}
jobs=${TESMIRA_JOBS:-3}
large=${TESMIRA_LARGE_FOLDER:-${TMPDIR:-/tmp}}

TESMIRA_EXTRA_PACKAGES="python3-openturns python3-numpy" bash scripts/install-deps
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
targets=(copulas_bench tesvane_large_bench)

# The revision before, with this tree's bench/.
src=build/before-src
mkdir -p "$src"
find "$src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
git archive "$before_rev" | tar -x -C "$src"
rm -rf "$src/bench"
cp -r bench "$src/bench"
for from in "$src" .; do
  cmake -S "$from" -B "$from/build/bench" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DTESMIRA_BENCH=ON -DTESMIRA_TESTS=OFF > /dev/null
  cmake --build "$from/build/bench" --target "${targets[@]}" -j "$jobs" > /dev/null
  # The window bench reaches into the window's own members, which change
  # with the window: a revision it does not build against has no window row.
  if ! cmake --build "$from/build/bench" --target tesvane_window_bench -j "$jobs" > /dev/null 2>&1; then
    rm -f "$from/build/bench/bench/sensitivity/tesvane_window_bench"
    echo "tesvane_window_bench does not build against $from; no whole-program peak there"
  fi
done
before=$src/build/bench/bench
after=build/bench/bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3
loadavg() { cut -d ' ' -f 1-3 /proc/loadavg; }
closing=()

echo "before $(git log -1 --format='%h %s' "$before_rev")"
echo "after  $(git log -1 --format='%h %s') (and the changes not committed)"
echo "samples $samples; $(uptime)"

# The draws of both, twice; the closing note takes from each side's last
# round the Clayton and Gumbel rows at 0.7 (ns a draw, floor, ratio), the
# Gumbel call chain and the load average.
draws() {
  local i side dir
  for i in 1 2; do
    for side in before after; do
      dir=$([ $side = before ] && echo "$before" || echo "$after")
      echo "== copula draws, $side (round $i)"
      "$dir/copulas/copulas_bench" draws "$samples" | tee "$work/draws-$side.txt"
    done
  done
  for side in before after; do
    closing+=("draws $side: $(awk '$2 == "Clayton" && $3 == "0.70" {printf "Clayton %s ns, floor %s, ratio %s; ", $4, $5, $6}
      $2 == "Gumbel" && $3 == "0.70" {printf "Gumbel %s ns, floor %s, ratio %s; ", $4, $5, $6}
      /^  independent draws/ {printf "Gumbel%s; ", substr($0, 2)}
      /^copula draws/ {load = $0; sub(/.*load average /, "", load)}
      END {printf "load average %s", load}' "$work/draws-$side.txt")")
  done
}


# Wall and CPU seconds of our draws, and of the peer's.
seconds() {
  "$1/copulas/copulas_bench" "$2" "$samples" |
    awk '/^TESMIRA_SECONDS/ {w = $2} /^TESMIRA_CPU_SECONDS/ {c = $2} END {print w, c}'
}
# The peer's wall and CPU seconds at its own thread count.
peer_seconds() { "$python" bench/copula_peer.py "$samples" "$1" "$2" | awk '/^PEER_DEFAULT/ {print $2, $3}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.3f", x / y}'; }
summary() {
  printf '%s\n' "$@" | sort -g | awk '{r[NR] = $1}
    END {m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
         printf "min %.2f / median %.2f", r[1], m}'
}

peers() {
  local kind theta i b bc p1 p1c a ac p2 p2c rb=() ra=() cb=() ca=() load0
  for kind in gumbel clayton; do
    theta=$("$after/copulas/copulas_bench" "$kind" 1 | awk '/^theta/ {print $2}')
    load0=$(loadavg)
    echo "== $kind draws at rank correlation 0.7 (theta $theta) against the peer, load average $load0"
    rb=()
    ra=()
    cb=()
    ca=()
    for ((i = 1; i <= pairs; i++)); do
      read -r b bc <<< "$(seconds "$before" "$kind")"
      read -r p1 p1c <<< "$(peer_seconds "$theta" "$kind")"
      read -r a ac <<< "$(seconds "$after" "$kind")"
      read -r p2 p2c <<< "$(peer_seconds "$theta" "$kind")"
      rb+=("$(ratio "$b" "$p1")")
      ra+=("$(ratio "$a" "$p2")")
      cb+=("$(ratio "$bc" "$p1c")")
      ca+=("$(ratio "$ac" "$p2c")")
      echo "pair $i: before $b s (CPU $bc), peer $p1 s (CPU $p1c), ratio ${rb[-1]} (CPU ${cb[-1]});" \
        "after $a s (CPU $ac), peer $p2 s (CPU $p2c), ratio ${ra[-1]} (CPU ${ca[-1]})"
    done
    closing+=("$kind ours ÷ peer: before $(summary "${rb[@]}"), after $(summary "${ra[@]}"); in CPU time before $(summary "${cb[@]}"), after $(summary "${ca[@]}") (load average before $load0, after $(loadavg))")
    echo "${closing[-1]}"
  done
}

tesvane() {
  local side file=$large/tesvane_large_1e6x69.sae
  for side in before after; do
    local dir=$([ $side = before ] && echo "$before" || echo "$after")
    echo "== Tesvane 10^6 x 69, $side, load average $(loadavg)"
    "$dir/sensitivity/tesvane_large_bench" "$large" 1e6x69 | grep -v '^[0-9]* hardware'
    if [ -x "$dir/sensitivity/tesvane_window_bench" ]; then
      line=$("$dir/sensitivity/tesvane_window_bench" large "$file")
      echo "$line"
      closing+=("Tesvane $side: $line (load average $(loadavg))")
    fi
  done
}

for part in "${parts[@]}"; do
  case $part in
    draws) draws ;;
    peers) peers ;;
    tesvane) tesvane ;;
    *) echo "unknown part $part" >&2 ;;
  esac
done

echo
echo "== closing note ($(uptime))"
printf '%s\n' "${closing[@]}"
