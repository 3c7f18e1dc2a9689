#!/usr/bin/env python3
"""SGP4 speed: the engine's wrapper against the reference implementation, in one run.

Runs the SGP4 benchmarks of bench_engine (one day at one-minute steps per element set) and times the
registry package sgp4's Satrec.sgp4_array (its compiled reference code) over the same times, then
prints propagations per second for both.

Usage: sgp4_reference.py BUILD/bin/bench_engine      (with the venv python that has sgp4 and numpy)
"""
import json
import subprocess
import sys
import time

import numpy as np
from sgp4 import api

SETS = {
    'NearEarth': ('1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927',
                  '2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537'),
    'DeepSpace': ('1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600',
                  '2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119'),
}
STEPS = 1440


def reference_rate(line1, line2):
    satrec = api.Satrec.twoline2rv(line1, line2, api.WGS72)
    minutes = np.arange(STEPS, dtype=float)
    jd = np.full(STEPS, satrec.jdsatepoch)
    fr = satrec.jdsatepochF + minutes / 1440.0
    best = float('inf')
    for _ in range(30):
        start = time.perf_counter()
        for _ in range(20):
            errors, _, _ = satrec.sgp4_array(jd, fr)
        best = min(best, (time.perf_counter() - start) / 20)
    assert not errors.any()
    return STEPS / best


def main(bench_binary):
    run = subprocess.run([bench_binary, '--benchmark_filter=Sgp4', '--benchmark_format=json'],
                         check=True, capture_output=True, text=True)
    ours = {b['name'].removeprefix('BM_Sgp4'): b['items_per_second'] for b in json.loads(run.stdout)['benchmarks']}
    print(f'reference accelerated: {api.accelerated}')
    print(f'{"set":<10} {"ours (M/s)":>12} {"reference (M/s)":>16} {"ratio":>7}')
    for name, (line1, line2) in SETS.items():
        reference = reference_rate(line1, line2)
        print(f'{name:<10} {ours[name] / 1e6:>12.3f} {reference / 1e6:>16.3f} {ours[name] / reference:>7.2f}')


if __name__ == '__main__':
    main(sys.argv[1])
