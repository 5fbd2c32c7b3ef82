#!/usr/bin/python3
"""Times scipy's curve_fit (Levenberg-Marquardt) and the engine's fit on the same 8x3 standard
sets, 4PL as type 4 and 5PL as type 5 with the same weights, and prints the ratio.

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


def curve(x, bottom, top, ec50, slope, asymmetry=1.0):
    # The engine's rising form: B + (T - B) / ((E / (x + 1e-10))^s + 1)^a.
    return bottom + (top - bottom) / np.power(np.power(ec50 / (x + 1e-10), slope) + 1.0, asymmetry)


def make_sets(rng, asymmetry):
    sets = []
    for _ in range(SETS_PER_MODEL):
        x = np.repeat(LEVELS, REPLICATES)
        truth = curve(x, 50.0, 30000.0, 80.0, 1.1, asymmetry)
        y = truth * (1.0 + 0.03 * rng.standard_normal(x.size))
        sets.append((x, y))
    return sets


def sigma_of(y):
    # The weight 1 / base^2: base is the response from 0.3 on, else its group's mean.
    groups = y.reshape(-1, REPLICATES)
    means = np.repeat(groups.mean(axis=1), REPLICATES)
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
            for x, y in sets:
                p0 = start_of(x, y) + ([1.0] if five else [])
                curve_fit(model5 if five else model4, x, y, p0=p0, sigma=sigma_of(y), method="lm", maxfev=20000)
            best = min(best, (time.perf_counter() - begin) / len(sets))
    return best


def time_engine(binary, sets, type_):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for x, y in sets:
            f.write("%d|%s|%s|%s\n" % (type_, " ".join("%.17g" % v for v in x), " ".join("%.17g" % v for v in y),
                                       " ".join([str(REPLICATES)] * len(LEVELS))))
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
    for label, asymmetry, type_, five in (("4PL", 1.0, 4, False), ("5PL", 0.6, 5, True)):
        sets = make_sets(rng, asymmetry)
        scipy_time = time_scipy(sets, five, rounds=5)
        engine_time = time_engine(binary, sets, type_)
        print("%s 8x3: curve_fit %.1f us, engine (type %d) %.1f us per fit, ratio %.1f"
              % (label, scipy_time * 1e6, type_, engine_time * 1e6, scipy_time / engine_time))


if __name__ == "__main__":
    main()
