#!/usr/bin/python3
"""What the running program's controls hold, read over AT-SPI, one line each.

Run by high_contrast.sh with the program and the accessibility bus up:

    high_contrast_client.py PROGRAM_PID

For every control of the window: its role and name, whether it has the
keyboard focus, and for a field its text, caret offset and selection. The
script compares the lines before and after each switch of the desktop's
contrast: a switch that lost a text, moved the caret, dropped the selection
or took the focus away shows as a difference.
"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

program_pid = int(sys.argv[1])
R, S = Atspi.Role, Atspi.StateType
# libatspi's own limits (0.8 s a call) are for a desktop; a loaded machine
# answers slower. The script's ctest timeout catches a hang.
Atspi.set_timeout(30000, 30000)


def find_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.monotonic() + 60
    while time.monotonic() < end:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != program_pid:
                    continue
            except GLib.Error:
                continue
            for j in range(app.childCount):
                window = app.getChildAtIndex(j)
                if window is not None and window.name == "Quvenda1.01":
                    return window
        time.sleep(0.2)
    sys.exit("high_contrast_client: the program's window never appeared on the accessibility bus")


frame = find_frame()
for i in range(frame.childCount):
    child = frame.getChildAtIndex(i)
    role = R(int(child.getRole()))
    states = {S(int(s)) for s in child.getState().getStates()}
    line = "%d %s %r" % (i, role.value_nick, child.name)
    if S.FOCUSED in states:
        line += " focused"
    if role == R.TEXT:
        text = child.queryText()
        selections = [text.getSelection(k) for k in range(text.getNSelections())]
        line += " text=%r caret=%d selection=%s" % (
            text.getText(0, -1), text.caretOffset,
            ",".join("%d-%d" % (s[0], s[1]) for s in selections) or "none")
    print(line)
