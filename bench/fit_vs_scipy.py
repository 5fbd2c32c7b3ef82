#!/usr/bin/python3
"""Times scipy's curve_fit (Levenberg-Marquardt) and the engine's fit on the same standard sets,
4PL as type 4 and 5PL as type 5 with the same weights, and prints the ratio: generated 8x3 sets
and R's DNase run 1.

    bench/fit_vs_scipy.py [build/bin/bench_corvant_fit]

Needs Debian's python3-scipy. The sets go to a temporary file that the benchmark binary reads
(TOVIRA_FIT_SETS); both sides fit each set once per round.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np
from scipy.optimize import curve_fit

LEVELS = [3000.0, 1000.0, 333.3, 111.1, 37.04, 12.35, 4.115, 0.0]  # highest first, blank last
REPLICATES = 3
SETS_PER_MODEL = 20
# Each side fits about this many sets per case and round.
FITS_PER_ROUND = 20

# R's data set DNase, run 1 (conc, density): eight concentrations in duplicate, highest first.
DNASE_CONC = [12.5, 6.25, 3.125, 1.5625, 0.78125, 0.390625, 0.1953125, 0.048828125]
DNASE_DENSITY = [1.730, 1.710, 1.334, 1.364, 1.019, 1.001, 0.614, 0.609, 0.377, 0.374, 0.206, 0.215,
                 0.121, 0.124, 0.017, 0.018]


def curve(x, bottom, top, ec50, slope, asymmetry=1.0):
    # The engine's rising form: B + (T - B) / ((E / (x + 1e-10))^s + 1)^a.
    return bottom + (top - bottom) / np.power(np.power(ec50 / (x + 1e-10), slope) + 1.0, asymmetry)


def make_sets(rng, asymmetry):
    sets = []
    for _ in range(SETS_PER_MODEL):
        x = np.repeat(LEVELS, REPLICATES)
        truth = curve(x, 50.0, 30000.0, 80.0, 1.1, asymmetry)
        y = truth * (1.0 + 0.03 * rng.standard_normal(x.size))
        sets.append((x, y, [REPLICATES] * len(LEVELS)))
    return sets


def dnase_set():
    return (np.repeat(DNASE_CONC, 2), np.array(DNASE_DENSITY), [2] * len(DNASE_CONC))


def sigma_of(y, reps):
    # The weight 1 / base^2: base is the response from 0.3 on, else its group's mean.
    means = np.concatenate([np.full(m, g.mean()) for m, g in zip(reps, np.split(y, np.cumsum(reps)[:-1]))])
    return np.where(y >= 0.3, y, means)


def start_of(x, y):
    return [y.min(), y.max(), float(np.median(x[x > 0])), 1.0]


def time_scipy(sets, five, rounds):
    def model5(x, b, t, e, s, a):
        return curve(x, b, t, e, s, a)

    def model4(x, b, t, e, s):
        return curve(x, b, t, e, s)

    best = float("inf")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for _ in range(rounds):
            begin = time.perf_counter()
            for _ in range(FITS_PER_ROUND // len(sets)):
                for x, y, reps in sets:
                    p0 = start_of(x, y) + ([1.0] if five else [])
                    curve_fit(model5 if five else model4, x, y, p0=p0, sigma=sigma_of(y, reps), method="lm",
                              maxfev=20000)
            best = min(best, (time.perf_counter() - begin) / (len(sets) * (FITS_PER_ROUND // len(sets))))
    return best


def time_engine(binary, sets, type_):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for x, y, reps in sets:
            f.write("%d|%s|%s|%s\n" % (type_, " ".join("%.17g" % v for v in x), " ".join("%.17g" % v for v in y),
                                       " ".join(str(m) for m in reps)))
        name = f.name
    try:
        env = dict(os.environ, TOVIRA_FIT_SETS=name)
        out = subprocess.run([binary, "--benchmark_filter=fitSetsFromFile", "--benchmark_format=json",
                              "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                             env=env, check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(name)
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"]
    # real_time is in microseconds per round of all sets.
    return runs[0]["real_time"] * 1e-6 / len(sets)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "bin", "bench_corvant_fit")
    rng = np.random.default_rng(17)
    cases = [("4PL 8x3", make_sets(rng, 1.0), 4, False), ("5PL 8x3", make_sets(rng, 0.6), 5, True),
             ("4PL DNase run 1", [dnase_set()], 4, False), ("5PL DNase run 1", [dnase_set()], 5, True)]
    for label, sets, type_, five in cases:
        scipy_time = time_scipy(sets, five, rounds=5)
        engine_time = time_engine(binary, sets, type_)
        print("%s: curve_fit %.1f us, engine (type %d) %.1f us per fit, ratio %.1f"
              % (label, scipy_time * 1e6, type_, engine_time * 1e6, scipy_time / engine_time))


if __name__ == "__main__":
    main()
