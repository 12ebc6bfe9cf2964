#!/usr/bin/env bash
# Side-by-side timings against OpenTURNS on the same work, ours and the peer
# alternating in pairs (ours, peer, ours, peer, ...) so that a change of load
# on the machine hits both; prints every pair's times and ratio, then per
# target ours ÷ peer as min / median, with the load average before and after.
#
#   matrix  the 20-variable normal correlation matrix rho_ij = 0.6^|i-j|,
#           sampling only: our normal belief net (vines_bench matrix) against
#           NormalCopula(R).getSample
#   gumbel  Gumbel conditional draws at rank correlation 0.7, two uniforms and
#           one conditional inverse each (copulas_bench gumbel), against
#           GumbelCopula(theta).getSample with the same theta (bench/
#           copula_peer.py); each side draws a first small sample in the same
#           process, not timed, and the peer is timed at its own thread count
#           and at 1 thread (in turn first); every pair gives the wall and CPU
#           time of each side and the threads each used, and the closing note
#           the medians of the seconds and of the ratios, wall and CPU
#   clayton the same for the Clayton copula (copulas_bench clayton) against
#           ClaytonCopula(theta).getSample
#   tree    the whole run of a tree of 10 normal variables with 5 formulas and
#           both sample files (bench_simulation) against OpenTURNS drawing the
#           same marginals under the same normal copula, evaluating the same 5
#           formulas and writing all of it as CSV; with our run's peak memory
#   growth  our tree run at 4N samples against N (4.2 or less is near linear)
#   all     the five, in that order
#
#   bench/compare_peers.sh [samples] [matrix|gumbel|clayton|tree|growth|all ...]
#
# Environment: PAIRS (pairs per target, default 3), TESMIRA_JOBS (build jobs,
# default all cores), TESMIRA_BENCH_BUILD (the build folder, default
# build/bench). A folder not yet configured is configured as the bench preset
# does (one already configured is kept as it is, which must be a Release
# build with TESMIRA_BENCH=ON), and only the programs needed are built.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
samples=${1:-1000000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(all)
[ "${targets[*]}" = all ] && targets=(matrix gumbel clayton tree growth)
pairs=${PAIRS:-3}
build_targets=()
for t in "${targets[@]}"; do
  case $t in
    matrix) build_targets+=(vines_bench) ;;
    gumbel | clayton) build_targets+=(copulas_bench) ;;
    tree | growth) build_targets+=(bench_simulation) ;;
    *)
      echo "usage: bench/compare_peers.sh [samples] [matrix|gumbel|clayton|tree|growth|all ...]" >&2
      exit 2
      ;;
  esac
done

TESMIRA_EXTRA_PACKAGES="python3-openturns python3-numpy time" bash scripts/install-deps
build=${TESMIRA_BENCH_BUILD:-build/bench}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DTESMIRA_BENCH=ON \
    -DTESMIRA_TESTS=OFF > /dev/null
fi
cmake --build "$build" --target "${build_targets[@]}" -j "${TESMIRA_JOBS:-$(nproc)}" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3

# ---- the runs; each prints its seconds, then a note ----

seconds_of() { awk '/^TESMIRA_SECONDS/ {print $2}' "$1"; }

ours_matrix() {
  "$build/bench/vines/vines_bench" matrix "$samples" > "$work/matrix.txt"
  seconds_of "$work/matrix.txt"
}

cat > "$work/matrix.py" <<'PY'
import sys, time
import openturns as ot
n = int(sys.argv[1]); d = 20
R = ot.CorrelationMatrix(d)
for i in range(d):
    for j in range(i + 1, d):
        R[i, j] = 0.6 ** (j - i)
copula = ot.NormalCopula(R)
ot.RandomGenerator.SetSeed(1)
t0 = time.perf_counter()
copula.getSample(n)
print(f"{time.perf_counter() - t0:.3f}")
PY
peer_matrix() { "$python" "$work/matrix.py" "$samples"; }

# Our whole tree run of $1 samples, with its sampling time and peak memory.
# Each size replaces its own files, as a repeated run does: a run that first
# deletes a larger run's files pays, on a virtual machine, for memory that the
# host has to hand back, which is no part of the run.
ours_tree() {
  /usr/bin/time -f %M -o "$work/peak.txt" \
    "$build/bench/simulation/bench_simulation" "$1" "$work/ours-$1" > "$work/tree.txt"
  printf '%s (sampling only %s s, peak memory %d MB)\n' "$(seconds_of "$work/tree.txt")" \
    "$(awk '/^sampling only/ {print $3}' "$work/tree.txt")" $(($(tail -n 1 "$work/peak.txt") / 1024))
}

cat > "$work/tree.py" <<'PY'
import math, sys, time
import numpy as np
import openturns as ot
n = int(sys.argv[1]); out = sys.argv[2]
# The same tree: x1 heads it, xk hangs below x(k//2), rank correlation 0.3 + 0.05 k,
# normal copula: product-moment 2 sin(pi r / 6) on each link, products along paths.
parent = {k: k // 2 for k in range(2, 11)}
rho = {k: 2 * math.sin(math.pi * (0.3 + 0.05 * k) / 6) for k in range(2, 11)}
def path(k):
    p = [k]
    while k != 1:
        k = parent[k]; p.append(k)
    return p
R = ot.CorrelationMatrix(10)
for i in range(1, 11):
    for j in range(i + 1, 11):
        a, b = path(i), path(j)
        common = next(x for x in a if x in b)
        r = 1.0
        for x in a[:a.index(common)] + b[:b.index(common)]:
            r *= rho[x]
        R[i - 1, j - 1] = r
marginals = [ot.Normal(k, 1 + 0.1 * k) for k in range(1, 11)]
dist = ot.ComposedDistribution(marginals, ot.NormalCopula(R))
ot.RandomGenerator.SetSeed(1)
t0 = time.perf_counter()
sample = dist.getSample(n)
# The same 5 formulas as ours, written beside the inputs.
a = np.asarray(sample)
f1 = a[:, 0] + a[:, 1] + a[:, 2]
f2 = a[:, 3] * a[:, 4] - a[:, 5]
f3 = (a[:, 6] + a[:, 7]) / 2
f4 = a[:, 8] * a[:, 8] + a[:, 9]
f5 = f1 - f3
sample = ot.Sample(np.column_stack([a, f1, f2, f3, f4, f5]))
t1 = time.perf_counter()
sample.exportToCSVFile(out)
t2 = time.perf_counter()
print(f"{t2 - t0:.3f} (sampling and formulas {t1 - t0:.3f} s, CSV {t2 - t1:.3f} s)")
PY
peer_tree() { "$python" "$work/tree.py" "$samples" "$work/peer.csv"; }

# ---- the pairs ----

loadavg() { cut -d ' ' -f 1-3 /proc/loadavg; }
closing=()

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
# The median of the numbers given, with printf format $1.
median() {
  local format=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v f="$format" '{r[NR] = $1}
    END {printf f, NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2}'
}
min_median() { printf 'min %.2f / median %s' "$(printf '%s\n' "$@" | sort -g | head -n 1)" "$(median %.2f "$@")"; }
# The distinct values given, as "a/b/...".
distinct() { printf '%s\n' "$@" | sort -nu | paste -sd /; }

# compare TITLE FIRST SECOND [NAME1 NAME2]: runs the commands FIRST and SECOND
# (each prints its seconds, then a note) alternately, $pairs times, prints
# every pair and FIRST ÷ SECOND as min / median.
compare() {
  local title=$1 first=$2 second=$3 name1=${4:-ours} name2=${5:-peer}
  local i out1 out2 s1 s2 note1 note2 ratios=() before
  before=$(loadavg)
  echo "== $title, $pairs pairs, load average before $before"
  for ((i = 1; i <= pairs; i++)); do
    out1=$($first)
    read -r s1 note1 <<< "$out1"
    out2=$($second)
    read -r s2 note2 <<< "$out2"
    ratios+=("$(ratio "$s1" "$s2")")
    echo "pair $i: $name1 $s1 s${note1:+ $note1}, $name2 $s2 s${note2:+ $note2}, ratio ${ratios[-1]}"
  done
  local summary
  summary="$title: $name1 ÷ $name2: $(min_median "${ratios[@]}") (load average before $before, after $(loadavg))"
  closing+=("$summary")
  echo "$summary"
}

# compare_copula TITLE KIND: our draws of copula KIND (gumbel or clayton)
# and the peer's of the same theta, alternately, $pairs times; the peer at
# its own thread count and at 1 thread, the one or the other first in turn.
# Prints each side's wall and CPU seconds and threads for every pair, then
# the medians of the seconds and ours ÷ peer, wall and CPU, as min / median.
compare_copula() {
  local title=$1 kind=$2 before i order tag w c ran all set
  local ow=() oc=() othreads=() dw=() dc=() dran=() dall=() dset=() ew=() ec=() eran=()
  local rdw=() rdc=() rew=() rec=() dpar=()
  before=$(loadavg)
  echo "== $title, $pairs pairs, load average before $before"
  for ((i = 1; i <= pairs; i++)); do
    "$build/bench/copulas/copulas_bench" "$kind" "$samples" > "$work/ours.txt"
    ow+=("$(awk '/^TESMIRA_SECONDS/ {print $2}' "$work/ours.txt")")
    oc+=("$(awk '/^TESMIRA_CPU_SECONDS/ {print $2}' "$work/ours.txt")")
    othreads+=("$(awk '/^TESMIRA_THREADS/ {print $2}' "$work/ours.txt")")
    order=$((i % 2 ? 0 : 1))
    "$python" bench/copula_peer.py "$samples" "$theta" "$kind" \
      "$([ $order = 0 ] && echo default || echo one)" > "$work/peer.txt"
    while read -r tag w c ran all set; do
      case $tag in
        PEER_DEFAULT) dw+=("$w") dc+=("$c") dran+=("$ran") dall+=("$all") dset+=("$set") ;;
        PEER_ONE_THREAD) ew+=("$w") ec+=("$c") eran+=("$ran") ;;
      esac
    done < "$work/peer.txt"
    rdw+=("$(ratio "${ow[-1]}" "${dw[-1]}")")
    rdc+=("$(ratio "${oc[-1]}" "${dc[-1]}")")
    rew+=("$(ratio "${ow[-1]}" "${ew[-1]}")")
    rec+=("$(ratio "${oc[-1]}" "${ec[-1]}")")
    dpar+=("$(ratio "${dc[-1]}" "${dw[-1]}")")
    echo "pair $i: ours ${ow[-1]} s (CPU ${oc[-1]} s, threads ${othreads[-1]});" \
      "peer at its own thread count (threads: ${dset[-1]} set, ${dran[-1]} of ${dall[-1]} ran) ${dw[-1]} s (CPU ${dc[-1]} s);" \
      "peer at 1 thread (threads: ${eran[-1]} ran) ${ew[-1]} s (CPU ${ec[-1]} s)$([ $order = 1 ] && echo ', timed first');" \
      "ours ÷ peer: own count ${rdw[-1]} (CPU ${rdc[-1]}), 1 thread ${rew[-1]} (CPU ${rec[-1]})"
  done
  local summary
  summary="$title: medians of the seconds, wall / CPU: ours $(median %.3f "${ow[@]}") / $(median %.3f "${oc[@]}")"
  summary+=" (threads $(distinct "${othreads[@]}")), peer at its own thread count"
  summary+=" $(median %.3f "${dw[@]}") / $(median %.3f "${dc[@]}") (threads: $(distinct "${dset[@]}") set,"
  summary+=" $(distinct "${dran[@]}") of $(distinct "${dall[@]}") ran, CPU ÷ wall $(median %.2f "${dpar[@]}")), peer at 1 thread"
  summary+=" $(median %.3f "${ew[@]}") / $(median %.3f "${ec[@]}") (threads: $(distinct "${eran[@]}") ran);"
  summary+=" ours ÷ peer at its own thread count: wall $(min_median "${rdw[@]}"), CPU $(min_median "${rdc[@]}");"
  summary+=" at 1 thread: wall $(min_median "${rew[@]}"), CPU $(min_median "${rec[@]}")"
  summary+=" (load average before $before, after $(loadavg))"
  closing+=("$summary")
  echo "$summary"
}

echo "samples $samples; $(uptime)"
for t in "${targets[@]}"; do
  case $t in
    matrix)
      compare "20-variable normal correlation matrix" ours_matrix peer_matrix ;;
    gumbel | clayton)
      "$build/bench/copulas/copulas_bench" "$t" 1 > "$work/theta.txt"
      theta=$(awk '/^theta/ {print $2}' "$work/theta.txt")
      name=$([ "$t" = gumbel ] && echo Gumbel || echo Clayton)
      compare_copula "$name conditional draws (rank correlation 0.7, theta $(printf %.6f "$theta"))" "$t" ;;
    tree)
      compare "10-variable tree, 5 formulas, both sample files" "ours_tree $samples" peer_tree ;;
    growth)
      compare "growth of the tree run from N = $samples to 4N (target 4.2 or less)" \
        "ours_tree $((4 * samples))" "ours_tree $samples" 4N N ;;
  esac
done

echo
echo "== closing note ($(uptime))"
printf '%s\n' "${closing[@]}"
