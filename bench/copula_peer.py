# The peer's draws of a bivariate copula for bench/compare_peers.sh and
# bench/compare_before_after.sh: times OpenTURNS drawing N pairs of the
# Gumbel or Clayton copula with parameter THETA, once at the library's own
# thread count and once at 1 thread, in the order ORDER (default first by
# default, "one" for 1 thread first). Before each timed draw the same process
# draws a first small sample at the same setting, not timed, so that neither
# the library's start nor its first use of the copula falls inside the
# figure. One line per setting:
#
#   PEER_DEFAULT    wall-s cpu-s threads-ran threads-in-process setting
#   PEER_ONE_THREAD wall-s cpu-s threads-ran threads-in-process 1
#
# cpu-s is the process's CPU time over the draw; threads-ran counts the
# process's threads whose CPU time grew during it (the kernel counts in
# ticks, so a thread that ran for less than one tick is not seen);
# setting is the library's thread count as it stood.
#
#   python3 bench/copula_peer.py N THETA gumbel|clayton [default|one]
import os
import sys
import time

import openturns as ot

WARM_DRAWS = 1000


def thread_ticks():
    """CPU ticks (user + system) of each of the process's threads, by id."""
    ticks = {}
    for tid in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue  # the thread ended while being listed
        ticks[tid] = int(fields[11]) + int(fields[12])
    return ticks


def timed_draw(copula, n, threads):
    ot.TBB.SetThreadsNumber(threads)
    copula.getSample(WARM_DRAWS)
    ot.RandomGenerator.SetSeed(1)
    before = thread_ticks()
    t0 = time.perf_counter()
    c0 = time.process_time()
    copula.getSample(n)
    wall = time.perf_counter() - t0
    cpu = time.process_time() - c0
    after = thread_ticks()
    ran = sum(1 for tid, t in after.items() if t > before.get(tid, 0))
    return f"{wall:.3f} {cpu:.3f} {ran} {len(after)} {ot.TBB.GetThreadsNumber()}"


n = int(sys.argv[1])
theta = float(sys.argv[2])
copula = ot.GumbelCopula(theta) if sys.argv[3] == "gumbel" else ot.ClaytonCopula(theta)
settings = [("PEER_DEFAULT", ot.TBB.GetThreadsNumber()), ("PEER_ONE_THREAD", 1)]
if len(sys.argv) > 4 and sys.argv[4] == "one":
    settings.reverse()
lines = dict((name, timed_draw(copula, n, threads)) for name, threads in settings)
print(f"PEER_DEFAULT {lines['PEER_DEFAULT']}")
print(f"PEER_ONE_THREAD {lines['PEER_ONE_THREAD']}")
