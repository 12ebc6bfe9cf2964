# The peer's draws of a bivariate copula for bench/compare_peers.sh and
# bench/compare_before_after.sh: prints the seconds OpenTURNS takes to draw
# N pairs of the Gumbel or Clayton copula with parameter THETA, then its CPU
# seconds as "(CPU s)".
#
#   python3 bench/copula_peer.py N THETA gumbel|clayton
import sys
import time

import openturns as ot

n = int(sys.argv[1])
theta = float(sys.argv[2])
copula = ot.GumbelCopula(theta) if sys.argv[3] == "gumbel" else ot.ClaytonCopula(theta)
ot.RandomGenerator.SetSeed(1)
t0 = time.perf_counter()
c0 = time.process_time()
copula.getSample(n)
print(f"{time.perf_counter() - t0:.3f} (CPU {time.process_time() - c0:.3f} s)")
