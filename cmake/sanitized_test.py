#!/usr/bin/env python3
"""Runs a test program of the sanitized build and fails it on every leak but fontconfig's own.

Fontconfig keeps a pattern's elements at an offset from the pattern instead of behind a pointer,
so LeakSanitizer cannot follow them and reports a live pattern's elements as leaked when a font
pattern happens to be alive as the program ends. A suppression file cannot name such a leak
alone: a suppression matches a stack when any one frame matches, so naming libfontconfig would
hide a leak of ours that passes through it too. This run lets pass only leaks that were allocated
with every frame of their stack, bar the allocator's, inside libfontconfig; a leak with any other
frame fails, as does every other report.

The leak check is told not to end the program (exitcode=0), which keeps the program's own exit
status; every other AddressSanitizer report still ends it, by abort (abort_on_error=1). Reports
go to files of a private folder, so those of child processes are checked too, and are printed
after the run.
"""

import os
import re
import subprocess
import sys
import tempfile

# Every frame names its module, also where a file and line stand in its place.
FRAME_FORMAT = "    #%n %p %F %L [%m]"
ERROR = re.compile(r"^==\d+==ERROR: (.*)$", re.MULTILINE)
LEAK = re.compile(r"^(Direct|Indirect) leak of ")
FRAME = re.compile(r"^\s+#(\d+) 0x[0-9a-f]+ .*\[([^\]]*)\]$")


def passes(report):
    """True for warnings alone, and for a leak report each of whose leaks lies inside libfontconfig."""
    if "CHECK failed" in report or "runtime error:" in report:
        return False
    errors = ERROR.findall(report)
    if not errors:
        return True
    if any(e != "LeakSanitizer: detected memory leaks" for e in errors):
        return False
    leaks = []
    for line in report.splitlines():
        if LEAK.match(line):
            leaks.append([])
            continue
        frame = FRAME.match(line)
        if frame and leaks:
            leaks[-1].append((int(frame.group(1)), os.path.basename(frame.group(2))))
        elif line.lstrip().startswith("#") and leaks:
            return False  # a frame without its module
    if not leaks:
        return False
    for frames in leaks:
        # Frame 0 is the allocator; the sanitizer's own runtime is not the program's.
        callers = [m for n, m in frames if n > 0 and not m.startswith("libasan.")]
        if not callers or not all(m.startswith("libfontconfig.") for m in callers):
            return False
    return True


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: sanitized_test.py PROGRAM [ARGUMENT...]\n")
        return 2
    with tempfile.TemporaryDirectory(prefix="sanitizer-reports-") as folder:
        options = [
            os.environ.get("ASAN_OPTIONS", ""),
            "log_path=" + os.path.join(folder, "report"),
            "exitcode=0",
            "abort_on_error=1",
            "stack_trace_format='" + FRAME_FORMAT + "'",
        ]
        env = dict(os.environ, ASAN_OPTIONS=":".join(o for o in options if o))
        status = subprocess.run(sys.argv[1:], env=env).returncode
        reports = []
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                reports.append(f.read())
    sys.stdout.flush()
    for report in reports:
        sys.stderr.write(report)
    if status != 0:
        return status if status > 0 else 128 - status
    if not all(passes(r) for r in reports):
        return 1
    if any(ERROR.search(r) for r in reports):
        sys.stderr.write("sanitized_test.py: the leaks above lie inside libfontconfig alone: not counted\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
