#!/usr/bin/python3
"""Runs Debian's Orca, speech on, with its debug file written line by line,
beside any other Orca of the same user.

    orca_run.py DEBUG_FILE

Orca writes its debug file in blocks of 8 KiB: what it said last would only
reach the file when Orca ends cleanly, and a test could not wait for an
utterance. Opening that one file line-buffered changes nothing else.

Orca's launcher refuses to start while another process named orca runs for
the same user, and with --replace it SIGKILLs every such process: on a blind
developer's desktop that is their own screen reader. This Orca runs on the
test's own display and buses, so it need not be alone: its question "which
other Orcas are there?" (pgrep in the launcher of Orca 43 and of Orca 48)
is answered "none", and nothing else is ended. The test ends this Orca by
its process id.
"""

import builtins
import runpy
import subprocess
import sys

log = sys.argv[1]
real_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode and not args and "buffering" not in kwargs:
        return real_open(file, mode, buffering=1, **kwargs)
    return real_open(file, mode, *args, **kwargs)


class Popen(subprocess.Popen):
    def __init__(self, args, *rest, **kwargs):
        if isinstance(args, str) and args.startswith("pgrep ") and args.endswith(" orca"):
            args = "true"
        super().__init__(args, *rest, **kwargs)


builtins.open = open_line_buffered
subprocess.Popen = Popen
sys.argv = ["orca", "-e", "speech", "--debug-file=" + log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
