"""Checks the files of fitsFixtureWriter with fitsverify and astropy.

Usage: check_fits.py WRITER FOLDER. Runs the writer into FOLDER (emptied
first), then for every file of its manifest: fitsverify must find 0 errors and
0 warnings, and astropy must read the expected shape, type, BZERO, header cards
and exactly the expected pixels.
"""
import json
import os
import shutil
import subprocess
import sys

import numpy as np
from astropy.io import fits


def main():
    writer, folder = sys.argv[1], sys.argv[2]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([writer, folder], check=True)
    with open(os.path.join(folder, "manifest.json")) as f:
        manifest = json.load(f)
    failed = 0
    for entry in manifest:
        path = os.path.join(folder, entry["file"])
        problems = check(path, entry, folder)
        print(f"{entry['file']}: " + ("ok" if not problems else "FAILED: " + "; ".join(problems)))
        failed += bool(problems)
    print(f"{len(manifest)} files checked, {failed} failed")
    return 1 if failed or not manifest else 0


def check(path, entry, folder):
    name = entry["file"]
    problems = []
    out = subprocess.run(["fitsverify", path], capture_output=True, text=True).stdout
    if "0 warning(s) and 0 error(s)" not in out:
        problems.append(f"{name}: fitsverify: " + " ".join(
            line.strip() for line in out.splitlines() if "***" in line or "Error" in line or "Warning" in line))
    with fits.open(path) as hdul:
        hdu = hdul[0]
        header = hdu.header
        bzero = header.get("BZERO")
        if entry["bzero"] and bzero != 32768:
            problems.append(f"{name}: BZERO {bzero}, expected 32768")
        if not entry["bzero"] and bzero not in (None, 0):
            problems.append(f"{name}: BZERO {bzero}, expected none")
        data = hdu.data
        shape = tuple(entry["shape"])
        if data is None or data.shape != shape:
            problems.append(f"{name}: shape {None if data is None else data.shape}, expected {shape}")
            return problems
        if data.dtype != np.dtype(entry["dtype"]):
            problems.append(f"{name}: dtype {data.dtype}, expected {entry['dtype']}")
        expected = np.fromfile(os.path.join(folder, entry["expected"]),
                               dtype=np.dtype(entry["dtype"]).newbyteorder("<")).reshape(shape)
        if not np.array_equal(data.astype(np.int64), expected.astype(np.int64)):
            bad = np.argwhere(data.astype(np.int64) != expected.astype(np.int64))
            problems.append(f"{name}: {len(bad)} pixels differ, first at {tuple(bad[0])}")
        for key, value in entry["cards"].items():
            got = header.get(key)
            if isinstance(value, float) and isinstance(got, (int, float)):
                same = abs(got - value) < 1e-9
            else:
                same = got == value
            if not same:
                problems.append(f"{name}: {key} = {got!r}, expected {value!r}")
        if entry["nodate"] and "DATE-OBS" in header:
            problems.append(f"{name}: DATE-OBS written without a date")
    return problems


if __name__ == "__main__":
    sys.exit(main())
