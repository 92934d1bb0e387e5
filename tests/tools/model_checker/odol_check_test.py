#!/usr/bin/env python3
"""Runs the model checker over the sample models and a model of many
prisms, written by model_builder at every version whose form differs, and
over damaged copies, which it must refuse.

Usage: odol_check_test.py <model_builder> <source folder> <scratch folder>
"""

import os
import struct
import subprocess
import sys

VERSIONS = [28, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 42, 43, 44, 45, 48, 50, 51, 52, 53]


def main(builder, source, scratch):
    sys.path.insert(0, os.path.join(source, "tools", "model_checker"))
    import odol_check

    os.makedirs(scratch, exist_ok=True)
    # A bone set beside the models is no model; the skinned character has
    # a folder of its own.
    descriptions = [os.path.join(source, "data", "sample", "models", name)
                    for name in sorted(os.listdir(os.path.join(source, "data", "sample", "models")))
                    if name.endswith(".json") and not name.endswith("_skeleton.json")]
    descriptions.append(os.path.join(source, "data", "sample", "models", "characters", "human.json"))
    descriptions.append(os.path.join(source, "tests", "tools", "model_checker", "many_prisms.json"))
    failures = []
    files = []
    for description in descriptions:
        name = os.path.splitext(os.path.basename(description))[0]
        for version in VERSIONS:
            path = os.path.join(scratch, "%s_%d.p3d" % (name, version))
            subprocess.run([builder, "--version", str(version), description, name + ".p3d", path], check=True)
            files.append(path)
            with open(path, "rb") as f:
                problems = odol_check.check(f.read())
            if problems:
                failures.append("%s: %s" % (path, problems))

    # Damaged copies of the large model at the current version.
    with open(os.path.join(scratch, "many_prisms_53.p3d"), "rb") as f:
        good = f.read()
    damaged = {
        "cut in its last level": good[:-30],
        "33 levels": good[:8] + struct.pack("<i", 33) + good[12:],
        "a level past the end": None,
    }
    levels = struct.unpack_from("<i", good, 8)[0]
    # The level ends follow the starts, both after the header; find the
    # first start by the last level's end, which is the file size.
    size = len(good)
    end_at = good.rfind(struct.pack("<I", size))
    bad = bytearray(good)
    struct.pack_into("<I", bad, end_at, size + 100)
    damaged["a level past the end"] = bytes(bad)
    for what, data in damaged.items():
        try:
            problems = odol_check.check(data)
        except odol_check.Bad as refused:
            problems = [str(refused)]
        if not problems:
            failures.append("the checker passed a model %s" % what)
    if levels < 3:
        failures.append("the large model has %d levels" % levels)

    for failure in failures:
        print(failure)
    print("%d files checked, %d failures" % (len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
