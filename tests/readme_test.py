#!/usr/bin/env python3
"""Runs the examples of README.md and compares what they print with what
the README shows: the Octave session (when Octave is built) and the mexrun
session.  Usage: readme_test.py README BUILD_DIR [OCTAVE_CLI]"""
import os
import re
import subprocess
import sys
import tempfile


def blocks(text):
    """(language, body) of every fenced block, in order."""
    return [(m.group(1), m.group(2)) for m in
            re.finditer(r"^```(\w*)\n(.*?)^```\n", text, re.S | re.M)]


def check_octave(found, build, octave):
    # the session of the raw modules, the one that runs from the build tree
    i = next(i for i, (lang, body) in enumerate(found)
             if lang == "octave" and "addpath('build/mex')" in body)
    code = found[i][1].replace("addpath('build/mex')",
                               "addpath('%s')" % os.path.join(build, "mex"))
    expected = found[i + 1][1]
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "readme_example.m")
        with open(script, "w") as f:
            f.write(code)
        out = subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--no-history", script],
                             capture_output=True, text=True, cwd=tmp)
    if out.returncode != 0 or out.stdout != expected:
        return ["Octave example printed:\n%s%s\nREADME shows:\n%s" % (out.stdout, out.stderr, expected)]
    return []


def check_mexrun(found, build):
    body = next(b for lang, b in found if lang == "sh" and "mexrun" in b)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        # Each "$ command" is followed by the lines it prints; "..." ends
        # the lines that are compared.
        for chunk in re.split(r"^\$ ", body, flags=re.M)[1:]:
            command, _, shown = chunk.partition("\n")
            shown = shown.split("...\n")[0]
            command = command.replace("build/", build.rstrip("/") + "/")
            out = subprocess.run(["bash", "-c", command], capture_output=True, text=True, cwd=tmp)
            printed = out.stdout + out.stderr
            if not printed.startswith(shown):
                failures.append("$ %s\nprinted:\n%sREADME shows:\n%s" % (command, printed, shown))
    return failures


def main():
    readme, build = sys.argv[1], os.path.abspath(sys.argv[2])
    found = blocks(open(readme).read())
    failures = check_mexrun(found, build)
    if len(sys.argv) > 3:
        failures += check_octave(found, build, sys.argv[3])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
