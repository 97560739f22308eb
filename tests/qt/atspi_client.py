#!/usr/bin/python3
"""What a screen reader gets from the running program over AT-SPI.

Run by atspi.sh, with the program started and the accessibility bus up:

    atspi_client.py PROGRAM_PID

Every query runs under a watchdog: a query that does not come back within
QUERY_LIMIT seconds is a hang, and the watchdog kills the client, which fails
the test, instead of waiting for ever. Any other failed check is listed and fails the
test too.
"""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

QUERY_LIMIT = 30  # seconds; an answer is immediate, this only allows for a loaded machine
program_pid = int(sys.argv[1])
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


# The watchdog is a process of its own: a query that hangs blocks this one
# inside libatspi, where no thread of it may run Python code any more.
WATCHDOG = r"""
import os, select, signal, sys, time
parent, armed, what, pending = int(sys.argv[1]), None, "", b""
while True:
    wait = None if armed is None else max(0.0, armed - time.monotonic())
    if select.select([0], [], [], wait)[0]:
        chunk = os.read(0, 4096)
        if not chunk:
            sys.exit(0)
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            word, _, rest = line.decode().partition(" ")
            if word == "arm":
                seconds, _, what = rest.partition(" ")
                armed = time.monotonic() + float(seconds)
            else:
                armed = None
    elif armed is not None:
        print("FAIL: no answer to %s: the program hangs" % what, flush=True)
        os.kill(parent, signal.SIGKILL)
        sys.exit(1)
"""
watchdog = subprocess.Popen([sys.executable, "-c", WATCHDOG, str(os.getpid())],
                            stdin=subprocess.PIPE)


class Deadline:
    """Ends the test as failed (killed) when the block takes longer than the limit."""

    def __init__(self, what, seconds=QUERY_LIMIT):
        self.what, self.seconds = what, seconds

    def __enter__(self):
        watchdog.stdin.write(("arm %d within %d s, %s\n" % (self.seconds, self.seconds,
                                                            self.what)).encode())
        watchdog.stdin.flush()

    def __exit__(self, *exc):
        watchdog.stdin.write(b"disarm\n")
        watchdog.stdin.flush()
        return False


# The default limits of libatspi (0.8 s a call) are for a desktop; here the
# watchdog decides what a hang is.
Atspi.set_timeout(QUERY_LIMIT * 2000, QUERY_LIMIT * 2000)


def find_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.monotonic() + 60
    while time.monotonic() < end:
        with Deadline("the desktop's application list"):
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is None:
                    continue
                try:
                    if app.get_process_id() != program_pid:
                        continue
                except GLib.Error:
                    continue
                for j in range(app.childCount):
                    window = app.getChildAtIndex(j)
                    if window is not None and window.name == "Quvenda1.01":
                        return window
        time.sleep(0.2)
    print("FAIL: the program's window never appeared on the accessibility bus", flush=True)
    sys.exit(1)


# Roles, states and relations are compared as the numbers the protocol carries;
# the names libatspi gives them for people change between its versions
# (at-spi2-core 2.56 calls a push button "button"). The names printed here are
# the enumerations' own.
R, S, L = Atspi.Role, Atspi.StateType, Atspi.RelationType


def nicks(values):
    return ",".join(sorted(v.value_nick for v in values))


def states(obj):
    return {S(int(s)) for s in obj.getState().getStates()}


def relations(obj):
    found = set()
    for relation in obj.getRelationSet():
        kind = L(int(relation.getRelationType()))
        for i in range(relation.getNTargets()):
            found.add((kind, relation.getTarget(i).name))
    return found


def relation_nicks(rels):
    return ",".join(sorted("%s %s" % (kind.value_nick, name) for kind, name in rels))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "40", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def wait_for(what, condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        with Deadline(what):
            if condition():
                return True
        time.sleep(0.05)
    fail("%s: not so after %d s" % (what, seconds))
    return False


frame = find_frame()
print("frame found", flush=True)

# --- Roles, names, states and relations of the window and its eleven controls.
# (role, name, states it must have, states it must not have, relations)
# Qt's bridges (6.4, 5.15) report no single-line or selectable-text state of
# their own; what they report of a one-line field is checked here.
TEXT_STATES = {S.EDITABLE, S.FOCUSABLE, S.ENABLED, S.SENSITIVE, S.SHOWING, S.VISIBLE}
LABEL_STATES = {S.ENABLED, S.SHOWING, S.VISIBLE}
NOT_FOCUSABLE = {S.FOCUSABLE, S.FOCUSED, S.EDITABLE}
FIELD_NEVER = {S.MULTI_LINE, S.READ_ONLY}  # one line, and open to typing
BUTTON_STATES = {S.FOCUSABLE, S.ENABLED}
CONTROLS = [
    (R.TEXT, "充值金额", TEXT_STATES, FIELD_NEVER, {(L.LABELLED_BY, "充值金额")}),
    (R.TEXT, "赠送金额", TEXT_STATES, FIELD_NEVER, {(L.LABELLED_BY, "赠送金额")}),
    (R.TEXT, "费率", TEXT_STATES, FIELD_NEVER, {(L.LABELLED_BY, "费率")}),
    (R.PUSH_BUTTON, "计算", BUTTON_STATES, {S.EDITABLE}, set()),
    (R.LABEL, "充值金额", LABEL_STATES, NOT_FOCUSABLE, {(L.LABEL_FOR, "充值金额")}),
    (R.LABEL, "赠送金额", LABEL_STATES, NOT_FOCUSABLE, {(L.LABEL_FOR, "赠送金额")}),
    (R.LABEL, "费率", LABEL_STATES, NOT_FOCUSABLE, {(L.LABEL_FOR, "费率")}),
    (R.LABEL, "核算结果", LABEL_STATES, NOT_FOCUSABLE, {(L.LABEL_FOR, "核算结果")}),
    (R.TEXT, "核算结果", TEXT_STATES, FIELD_NEVER, {(L.LABELLED_BY, "核算结果")}),
    (R.PUSH_BUTTON, "清除数据", BUTTON_STATES, {S.EDITABLE}, set()),
    (R.LABEL, "Quvenda 1.01 · 充值赠送有效费率核算", LABEL_STATES, NOT_FOCUSABLE, set()),
]

with Deadline("the window's role and children"):
    frame_role = R(int(frame.getRole()))
    children = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
if frame_role != R.FRAME:
    fail("the window's role is %s, not frame" % frame_role.value_nick)
if len(children) != len(CONTROLS):
    fail("the window has %d accessible children, not %d" % (len(children), len(CONTROLS)))

print("%-12s %-34s %-44s %s" % ("role", "name", "states", "relations"))
with Deadline("the window's states"):
    print("%-12s %-34s %-44s %s" % (frame_role.value_nick, frame.name, nicks(states(frame)),
                                     relation_nicks(relations(frame))))
for child, (role, name, must, must_not, rels) in zip(children, CONTROLS):
    with Deadline("the role, name, states and relations of %s" % name):
        got_role, got_name, got_states, got_rels = (R(int(child.getRole())), child.name,
                                                    states(child), relations(child))
    print("%-12s %-34s %-44s %s" % (got_role.value_nick, got_name, nicks(got_states),
                                     relation_nicks(got_rels)))
    what = "%s %r" % (role.value_nick, name)
    if (got_role, got_name) != (role, name):
        fail("a control is %s %r, expected %s" % (got_role.value_nick, got_name, what))
    if not must <= got_states:
        fail("%s lacks the states %s" % (what, nicks(must - got_states)))
    if must_not & got_states:
        fail("%s has the states %s" % (what, nicks(must_not & got_states)))
    if got_rels != rels:
        fail("%s has the relations %s, expected %s" % (what, relation_nicks(got_rels),
                                                       relation_nicks(rels)))

field1, field2, field3, button_calc, label2, _, _, _, field4, button_clear, label1 = children

# Both buttons keep their Press action.
for button in (button_calc, button_clear):
    with Deadline("the actions of %s" % button.name):
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%s has the actions %s, no Press" % (button.name, names))

# The labels' text can be read.
for label in (label2, label1):
    with Deadline("the text of the label %s" % label.name):
        try:
            got = label.queryText().getText(0, -1)
        except NotImplementedError:
            got = None
    if got != label.name:
        fail("the label %r reads %r" % (label.name, got))

# --- Text put in through EditableText passes the field's filter, as typing does.
EDITS = [
    # (field, its name, text set, what the field then holds)
    (field1, "编辑框1", "12a3", "123"),
    (field2, "编辑框2", "-4 5+", "-45"),
    (field3, "编辑框3", "0.6e1x", "0.61"),
    (field4, "编辑框4", "12a3 结果", "12a3 结果"),  # the result field takes anything
]
events = []


def on_event(event):
    events.append((event.type, event.source.get_name() if event.source else None, event.any_data))


listener = Atspi.EventListener.new(on_event)
listener.register("object:text-changed:insert")
listener.register("object:property-change:accessible-description")
# A client that takes announcements: the program sends the result as one.
listener.register("object:announcement")


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


for field, form_name, typed, held in EDITS:
    with Deadline("setting the text of %s" % form_name):
        field.queryEditableText().setTextContents(typed)
        got = field.queryText().getText(0, -1)
    if got != held:
        fail("%s set to %r through EditableText holds %r, not %r" % (form_name, typed, got, held))
with Deadline("inserting into 编辑框1"):
    field1.queryEditableText().insertText(1, "x9 ", 3)
    got = field1.queryText().getText(0, -1)
if got != "1923":
    fail("inserting 'x9 ' at 1 into 编辑框1 (123) gives %r, not '1923'" % got)
with Deadline("inserting only refused characters into 编辑框1"):
    field1.queryEditableText().insertText(0, "abc", 3)
    got = field1.queryText().getText(0, -1)
if got != "1923":
    fail("inserting refused characters changed 编辑框1 to %r" % got)
pump(1.0)
inserted = [e for e in events if e[0].startswith("object:text-changed:insert") and e[1] == "充值金额"]
if not any(e[2] == "9" for e in inserted):
    fail("no text-changed:insert event of '9' for 编辑框1; seen: %s" % inserted)

# --- Every text query at every offset and boundary answers, and rightly.
B = pyatspi
BOUNDARIES = {
    "char": B.TEXT_BOUNDARY_CHAR,
    "word-start": B.TEXT_BOUNDARY_WORD_START,
    "word-end": B.TEXT_BOUNDARY_WORD_END,
    "sentence-start": B.TEXT_BOUNDARY_SENTENCE_START,
    "sentence-end": B.TEXT_BOUNDARY_SENTENCE_END,
    "line-start": B.TEXT_BOUNDARY_LINE_START,
    "line-end": B.TEXT_BOUNDARY_LINE_END,
}


def pieces(text, boundary):
    """The expected partition of a one-line text, written out independently."""
    n = len(text)
    if n == 0:
        return []
    if boundary == "char":
        return [(i, i + 1) for i in range(n)]
    if boundary.startswith("word"):
        starts = [m.start() for m in re.finditer(r"\S+", text)]
        if not starts or starts[0] != 0:
            starts.insert(0, 0)
        return list(zip(starts, starts[1:] + [n]))
    return [(0, n)]


def expected_at(text, boundary, offset):
    n = len(text)
    parts = pieces(text, boundary)
    if offset == n:
        return (n, n) if boundary == "char" or not parts else parts[-1]
    return next(p for p in parts if p[0] <= offset < p[1])


def expected_before(text, boundary, offset):
    at = expected_at(text, boundary, offset)
    earlier = [p for p in pieces(text, boundary) if p[1] == at[0] and p[0] < at[0]]
    return earlier[0] if earlier else (0, 0)


def expected_after(text, boundary, offset):
    n = len(text)
    at = expected_at(text, boundary, offset)
    later = [p for p in pieces(text, boundary) if p[0] == at[1] and p[1] > at[1]]
    return later[0] if later else (n, n)


def check_queries(obj, what, text):
    queried = 0
    with Deadline("the text of %s" % what):
        itext = obj.queryText()
        whole = itext.getText(0, -1)
        count = itext.characterCount
    if whole != text or count != len(text):
        fail("%s reads %r (%d characters), expected %r" % (what, whole, count, text))
        return 0
    for offset in range(len(text) + 1):
        for name, boundary in BOUNDARIES.items():
            for kind, call, expect in (
                    ("at", itext.getTextAtOffset, expected_at),
                    ("before", itext.getTextBeforeOffset, expected_before),
                    ("after", itext.getTextAfterOffset, expected_after)):
                query = "%s: text %s offset %d, %s" % (what, kind, offset, name)
                with Deadline(query):
                    got = call(offset, boundary)
                queried += 1
                want = expect(text, name, offset)
                content, got_span = got[0], (got[1], got[2])
                # Where there is no piece, only the empty text counts: toolkits
                # differ in the offsets they give it.
                if want[0] == want[1]:
                    if content != "":
                        fail("%s gives %r %s, expected nothing" % (query, content, got_span))
                elif got_span != want or content != text[want[0]:want[1]]:
                    fail("%s gives %r %s, expected %r %s" % (query, content, got_span,
                                                            text[want[0]:want[1]], want))
        # The attribute runs cover the text: the run at a character holds it.
        if offset < len(text):
            query = "%s: attribute run at %d" % (what, offset)
            with Deadline(query):
                _, start, end = itext.getAttributeRun(offset, True)
            queried += 1
            if not start <= offset < end:
                fail("%s is [%d, %d), which does not hold the character" % (query, start, end))
    # Offsets outside the text answer too.
    for offset in (-1, len(text) + 1, len(text) + 50):
        for boundary in BOUNDARIES.values():
            with Deadline("%s: text at offset %d" % (what, offset)):
                itext.getTextAtOffset(offset, boundary)
            queried += 1
    return queried


TEXTS = [
    (field1, "编辑框1", "100"),
    (field2, "编辑框2", "-12"),
    (field3, "编辑框3", "0.6"),
    (field4, "编辑框4", "核算 0.5  x"),
    (field2, "编辑框2", ""),
    (field4, "编辑框4", " 7"),
]
queries = 0
started = time.monotonic()
for field, form_name, text in TEXTS:
    with Deadline("setting the text of %s" % form_name):
        field.queryEditableText().setTextContents(text)
    queries += check_queries(field, "%s holding %r" % (form_name, text), text)
if got is not None:  # the credit line has text to query
    queries += check_queries(label1, "the credit line", label1.name)
print("text queries: %d answered in %.1f s" % (queries, time.monotonic() - started), flush=True)

# --- Caret and selection as the field has them, after keys the operator
# presses. The window gets the keyboard first: Tab cycles to 编辑框1.
subprocess.run(["xdotool", "search", "--sync", "--name", "^Quvenda1\\.01$", "windowfocus", "--sync"],
               check=True, stdout=subprocess.DEVNULL)
with Deadline("setting the text of 编辑框1"):
    field1.queryEditableText().setTextContents("")
wait_for("编辑框1 has the focus", lambda: S.FOCUSED in states(field1))
type_text("2468")
wait_for("编辑框1 holds the typed 2468", lambda: field1.queryText().getText(0, -1) == "2468")
wait_for("the caret stands after the typed text", lambda: field1.queryText().caretOffset == 4)
key("shift+Left", "shift+Left")
wait_for("Shift+Left twice selects [2, 4)",
         lambda: field1.queryText().getNSelections() == 1
         and tuple(field1.queryText().getSelection(0)) == (2, 4))
key("Home")
wait_for("Home drops the selection and puts the caret at 0",
         lambda: field1.queryText().getNSelections() == 0 and field1.queryText().caretOffset == 0)
with Deadline("moving the caret through the interface"):
    field1.queryText().setCaretOffset(3)
type_text("1")
wait_for("typing goes in at the caret the interface placed",
         lambda: field1.queryText().getText(0, -1) == "24618")

# --- A full job: the result is announced where the focus is, and nothing else changes.
events.clear()
key("Return")  # 编辑框1 → 编辑框2, emptied
type_text("20")
key("Return")
type_text("0.6")
key("Return", "Return")  # to 计算按钮, then calculate
wait_for("编辑框4 shows the result", lambda: field4.queryText().getText(0, -1) not in ("", "12a3 结果", "核算 0.5  x"))
result = field4.queryText().getText(0, -1)
wait_for("计算按钮 has the focus after calculating", lambda: S.FOCUSED in states(button_calc))


def spoken(event):
    # An announcement, or (for a reader without them) a description change.
    return event[0].startswith("object:announcement") or \
        event[0].startswith("object:property-change:accessible-description")


def announced():
    pump(0.2)
    return any(e[0].startswith("object:announcement") and e[1] == "核算结果"
               and str(e[2]) == "核算结果 " + result for e in events)


wait_for("the result %r is announced, caption first, by the result field" % result, announced)
pump(1.0)
seen = [e for e in events if spoken(e)]
print("announcement events: %s" % seen, flush=True)
if len(seen) != 1:
    fail("one calculation announced %d times, not once: %s" % (len(seen), seen))
with Deadline("the description of 计算按钮"):
    after = button_calc.description
if after != "":
    fail("计算按钮 has the description %r after the announcement" % after)

# Clearing is not announced.
events.clear()
key("Tab", "Tab")  # 计算按钮 → 编辑框4 → 清除按钮
wait_for("清除按钮 has the focus", lambda: S.FOCUSED in states(button_clear))
key("space")
wait_for("清除数据 empties 编辑框4", lambda: field4.queryText().getText(0, -1) == "")
pump(1.0)
said = [e for e in events if spoken(e) and e[2]]
if said:
    fail("clearing announced %s" % said)

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("atspi_client: ok")
