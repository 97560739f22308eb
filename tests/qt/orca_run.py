#!/usr/bin/python3
"""Runs Debian's Orca, speech on, with its debug file written line by line.

    orca_run.py DEBUG_FILE

Orca writes its debug file in blocks of 8 KiB: what it said last would only
reach the file when Orca ends cleanly, and a test could not wait for an
utterance. Opening that one file line-buffered changes nothing else.
"""

import builtins
import runpy
import sys

log = sys.argv[1]
real_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode and not args and "buffering" not in kwargs:
        return real_open(file, mode, buffering=1, **kwargs)
    return real_open(file, mode, *args, **kwargs)


builtins.open = open_line_buffered
sys.argv = ["orca", "--replace", "-e", "speech", "--debug-file=" + log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
