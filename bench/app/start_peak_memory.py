#!/usr/bin/env python3
"""Peak resident memory of a server start on large configuration files.

Generates a settings file and a server configuration of the sizes asked for
(classes of scalar, text and array entries, as an operator's or a tool's
long files hold them), starts vorn_server on the sample data with each in
turn, waits until the server has started, stops it and reports its peak
resident memory (VmHWM) against an idle start on the sample's own files.

    bench/app/start_peak_memory.py [--server PATH] [--sample DIR]
                                   [--settings-mb 51] [--config-mb 40]

The server and the sample default to build/release (scripts/run builds
both). The figure of interest is (peak - idle peak) / file size, for a first start
and for a second one on the files the first may have written back.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MIB = 1024 * 1024


def filler_classes(size, prefix):
    """Text of about `size` bytes: classes with inheritance, numbers, texts,
    expressions, flat and nested arrays and nested classes, the shape of the
    configuration parser's own benchmark."""
    parts = [f"class {prefix}Base {{ scope = 0; }};\n"]
    total = len(parts[0])
    index = 0
    while total < size:
        n = str(index)
        base = f"{prefix}Base" if index == 0 else f"{prefix}{index // 2}"
        wheels = "".join(f"\t\tclass Wheel{w} {{ bone = \"wheel_{w}\"; radius = 0.{w + 3}; }};\n"
                         for w in range(4))
        block = (
            f"class {prefix}{n} : {base}\n{{\n"
            f"\tscope = 2;\n\tdisplayName = \"Vehicle number {n}\";\n"
            f"\tmodel = \"\\data\\models\\vehicle{n}.p3d\";\n"
            f"\tmaxSpeed = {80 + index % 90}.5;\n"
            f"\tmass = 1.25e3;\n\tid = {3000000000 + index};\n"
            "\tcondition = \"damage < 0.5\";\n"
            "\thiddenSelections[] = {\"camo1\", \"camo2\", \"camo3\"};\n"
            f"\tarmorPoints[] = {{0.1, 0.25, 0.5, 1, 2, {n}}};\n"
            "\tsounds[] = {{\"engine\", -10, 1}, {\"horn\", -5, 1.2}};\n"
            f"\tclass Wheels\n\t{{\n{wheels}\t}};\n"
            "};\n")
        parts.append(block)
        total += len(block)
        index += 1
    return "".join(parts)


def write_settings(path, size):
    head = ('language="English";\nadapter=-1;\n3D_Performance=50000;\n'
            'Resolution_Bpp=32;\n')
    with open(path, "w") as out:
        out.write(head)
        out.write(filler_classes(size - len(head), "Setting"))


def write_config(path, sample_config, size):
    with open(sample_config) as source:
        head = source.read()
    with open(path, "w") as out:
        out.write(head)
        out.write("\n")
        out.write(filler_classes(size - len(head) - 1, "Block"))


def vm_hwm(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def start_peak(server, workdir, profile, config, settings, timeout):
    """Starts the server, waits for its port banner, stops it; peak RSS."""
    arguments = [server, f"-profiles={profile}", f"-config={config}"]
    if settings is not None:
        arguments.append(f"-cfg={settings}")
    log_path = os.path.join(profile, "console.txt")
    with open(log_path, "w") as log:
        process = subprocess.Popen(arguments, cwd=workdir, stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + timeout
    peak = 0
    started = False
    while time.monotonic() < deadline and process.poll() is None:
        peak = max(peak, vm_hwm(process.pid))
        with open(log_path) as log:
            if " : port " in log.read():
                started = True
                break
        time.sleep(0.05)
    # Idle for a moment, as an admin's start would be.
    time.sleep(0.5)
    peak = max(peak, vm_hwm(process.pid))
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if not started:
        with open(log_path) as log:
            sys.stderr.write(log.read()[-2000:])
        raise SystemExit(f"the server did not start within {timeout} s")
    return peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--server", default=os.path.join(ROOT, "build/release/server/vorn_server"))
    parser.add_argument("--sample", default=os.path.join(ROOT, "build/release/sample"))
    parser.add_argument("--settings-mb", type=float, default=51)
    parser.add_argument("--config-mb", type=float, default=40)
    parser.add_argument("--timeout", type=float, default=300)
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="vorn_start_memory_") as scratch:
        # The server opens files only inside its own folders: the big files
        # go beside a copy of the sample.
        workdir = os.path.join(scratch, "sample")
        shutil.copytree(options.sample, workdir, ignore=shutil.ignore_patterns("profile"))
        sample_config = os.path.join(workdir, "server.cfg")

        def fresh_profile(name):
            folder = os.path.join(scratch, name)
            os.makedirs(folder)
            return folder

        idle = start_peak(options.server, workdir, fresh_profile("idle"), sample_config, None,
                          options.timeout)
        print(f"idle start: peak {idle / MIB:.1f} MiB")

        cases = []
        if options.settings_mb > 0:
            settings = os.path.join(workdir, "big_settings.cfg")
            write_settings(settings, int(options.settings_mb * 1000 * 1000))
            cases.append(("settings file", settings, sample_config, settings))
        if options.config_mb > 0:
            config = os.path.join(workdir, "big_server.cfg")
            write_config(config, sample_config, int(options.config_mb * 1000 * 1000))
            cases.append(("server configuration", config, config, None))
        for name, path, config, settings in cases:
            # The first start may write the settings file back in the
            # server's own layout; the second reads that.
            for start in ("first start", "second start"):
                size = os.path.getsize(path)
                peak = start_peak(options.server, workdir,
                                  fresh_profile(f"{name}_{start}".replace(" ", "_")), config,
                                  settings, options.timeout)
                above = peak - idle
                print(f"{name} of {size / MIB:.1f} MiB, {start}: peak {peak / MIB:.1f} MiB, "
                      f"{above / MIB:.1f} MiB above idle = {above / size:.2f}x the file",
                      flush=True)


if __name__ == "__main__":
    main()
