#!/usr/bin/env python3
"""Writes long_names_24.sae: 24 variables whose 40-letter names differ only
in their last letters (some accented capitals), values from 1e-4 to 2e9."""
import math

shared = "Größe_der_jährlichen_Lagerverlust_ÄRA_"  # 38 letters, then 2 more
assert len(shared) == 38
names = [shared + c + str(k) for k in range(1, 5) for c in "ÖOÉE"]
for stem in ("Ölpreis_Nordsee_Terminmarkt_Brent_in_", "Étendue_moyenne_de_la_zone_inondable_"):
    names += [(stem + "_" * 40)[:38] + c + str(k) for k in (1, 2) for c in "ÄA"]
assert len(names) == 24 and len(set(names)) == 24
assert all(len(n) == 40 for n in names)

rows = 40
with open("long_names_24.sae", "w", encoding="utf-8", newline="\n") as out:
    out.write(", ".join(names) + "\n")
    for i in range(rows):
        common = math.cos(0.37 * i)
        values = []
        for k in range(24):
            # From 1e-4 (1.2 times the smallest scale) to 2e9 (4.8 times the largest).
            scale = (1e-4 / 1.2) * ((2e9 / 4.8) / (1e-4 / 1.2)) ** (k / 23)
            own = math.sin(i * (0.3 + 0.07 * k) + k)
            values.append("%.6g" % (scale * (3 + common + 0.8 * own)))
        out.write(", ".join(values) + "\n")
