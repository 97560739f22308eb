#!/usr/bin/env bash
# The desktop's high-contrast switch, flipped while the program runs, as GNOME
# publishes it: in a session bus of the test's own, with a HOME of its own,
# the real dconf service holds the setting, and the real xdg-desktop-portal
# with its gtk backend (XDG_CURRENT_DESKTOP=GNOME) publishes it through the
# settings portal. The program runs on Xvfb (no window manager) with its
# accessibility bridge on, so that what its fields hold can be read.
#
# An operator types a full pass, goes back to 编辑框1 and selects a
# character in it; then `gsettings set org.gnome.desktop.a11y.interface
# high-contrast` goes true, false and true again. Checks:
# - with the switch on, none of the product's colours (dark cyan, yellow,
#   green, red) is anywhere in the window, and the captions, the credit line,
#   the fields and the result still show their texts;
# - with it off again, the window is pixel for pixel what it was before the
#   first switch (in one of the caret's two blink phases);
# - every field's text, caret and selection and the keyboard focus are the
#   same after each switch as before the first;
# - Esc still ends the program with exit code 0;
# - started again while the switch is on, the window is in the platform's
#   colours from the start.
#
#   high_contrast.sh PATH/TO/quvenda [PREFIX]
#
# With PREFIX the window is also kept as PREFIX-off.png (before the first
# switch) and PREFIX-on.png (after it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inside ]; then
  for tool in dbus-run-session Xvfb xdotool xprop import gsettings gdbus \
    /usr/libexec/dconf-service /usr/libexec/xdg-desktop-portal \
    /usr/libexec/xdg-desktop-portal-gtk /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "high_contrast: $tool is missing" >&2; exit 77; }
  done
  # The key comes with gsettings-desktop-schemas. (Read whole before
  # matching: grep -q would end the pipe early, and pipefail would count
  # gsettings' broken pipe as a missing key.)
  keys=$(gsettings list-keys org.gnome.desktop.a11y.interface 2>/dev/null) || keys=
  grep -qx high-contrast <<<"$keys" ||
    { echo "high_contrast: no GSettings key org.gnome.desktop.a11y.interface high-contrast" >&2; exit 77; }
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "high_contrast: python3-pyatspi is missing" >&2; exit 77; }
  exec dbus-run-session -- "$0" --inside "$@"
fi
shift
program=$1
prefix=${2:-}
# shellcheck source=a11y_session.sh
. "$here/a11y_session.sh"
work=$(mktemp -d)
helpers=()
fail() {
  echo "high_contrast: $*" >&2
  exit 1
}

# bus_pid NAME: the process that owns NAME on the test's session bus.
bus_pid() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null |
    sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}
cleanup() {
  stop_a11y_session  # the program, the accessibility bus, the display
  # The helpers the portal had the bus start for it (document portal,
  # permission store), by the ids the test's own bus gives, then those the
  # test started itself.
  local name helper
  for name in org.freedesktop.portal.Documents org.freedesktop.impl.portal.PermissionStore; do
    helper=$(bus_pid "$name")
    [ -z "$helper" ] || end_process "$helper"
  done
  for helper in "${helpers[@]}"; do end_process "$helper"; done
  rm -rf "$work"
}
trap cleanup EXIT

# A desktop session of the test's own: its HOME, its dconf database, its
# runtime folder.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_STATE_HOME=$HOME/.local/state XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=dconf XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME GTK_THEME
start_display "$work" high_contrast || exit 1
# What the bus starts on demand sees the same session.
gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.UpdateActivationEnvironment \
  "{'HOME': '$HOME', 'XDG_CONFIG_HOME': '$XDG_CONFIG_HOME', 'XDG_DATA_HOME': '$XDG_DATA_HOME',
    'XDG_CACHE_HOME': '$XDG_CACHE_HOME', 'XDG_STATE_HOME': '$XDG_STATE_HOME',
    'XDG_RUNTIME_DIR': '$XDG_RUNTIME_DIR', 'DISPLAY': '$DISPLAY', 'GSETTINGS_BACKEND': 'dconf',
    'XDG_CURRENT_DESKTOP': 'GNOME', 'XDG_SESSION_TYPE': 'x11'}" >/dev/null

# wait_for_name NAME: NAME is owned on the session bus within 20 s.
wait_for_name() {
  local _ owned
  for _ in $(seq 200); do
    owned=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) || owned=
    [ "$owned" != "(true,)" ] || return 0
    sleep 0.1
  done
  fail "nobody took the name $1 on the session bus"
}

# The accessibility bus first (the program's bridge and the gtk backend
# both look for it), as start_a11y_session starts it.
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 200); do
  [[ $(a11y_bus_address) == *unix:* ]] && break
  sleep 0.05
done
[[ $(a11y_bus_address) == *unix:* ]] || fail "the accessibility bus did not start"

/usr/libexec/dconf-service >"$work/dconf.log" 2>&1 &
helpers+=($!)
wait_for_name ca.desrt.dconf
gsettings set org.gnome.desktop.a11y.interface high-contrast false
/usr/libexec/xdg-desktop-portal-gtk >"$work/portal-gtk.log" 2>&1 &
helpers+=($!)
wait_for_name org.freedesktop.impl.portal.desktop.gtk
/usr/libexec/xdg-desktop-portal >"$work/portal.log" 2>&1 &
helpers+=($!)
wait_for_name org.freedesktop.portal.Desktop

portal_read() {  # portal_read NAMESPACE KEY: the portal's answer, or its error
  gdbus call --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
    -m org.freedesktop.portal.Settings.Read "$1" "$2" 2>&1 || true
}
echo "high_contrast: the portal's settings version: $(gdbus call --session \
  -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
  -m org.freedesktop.DBus.Properties.Get org.freedesktop.portal.Settings version 2>&1 || true)"
echo "high_contrast: org.freedesktop.appearance contrast: $(portal_read org.freedesktop.appearance contrast)"
answer=$(portal_read org.gnome.desktop.a11y.interface high-contrast)
[ "$answer" = "(<<false>>,)" ] ||
  fail "the portal does not publish the switch as off: $answer"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$work/program.log" &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
  fail "no window titled Quvenda1.01 appeared"
read -r wx wy ww wh < <(window_geometry "$window")
[ "$ww $wh" = "380 250" ] || fail "the window is ${ww}x$wh, not 380x250"

check=$here/high_contrast_pixels.py
# The interpreter itself, found once: the pictures are looked at many times.
python=$(python3 -c 'import sys; print(sys.executable)')
grab() {  # grab NAME: the window as it is now, as $work/NAME.png
  import -window root -crop "380x250+$wx+$wy" +repage "$work/$1.png"
}
looks() { "$python" "$check" "$@"; }  # looks CHECK NAME...: high_contrast_pixels.py
ground() { looks ground "$work/$1.png"; }

# --- The operator's work before any switch: a full pass (the result shows
# in red), then back to 编辑框1 (Shift+Tab keeps its text) and a character
# selected in the middle of it, the caret at the selection's start.
xdotool windowfocus --sync "$window"
sleep 0.3
full_pass_keys 12345 678 0.25
xdotool key --delay 40 shift+Tab shift+Tab shift+Tab End Left Left shift+Left
sleep 0.5
state() { /usr/bin/python3 "$here/high_contrast_client.py" "$pid"; }
before=$(state) || fail "the controls could not be read over AT-SPI"
echo "$before"
# The reading itself works: what was typed, where the caret was put.
grep -qx "0 text '充值金额' focused text='12345' caret=2 selection=2-3" <<<"$before" ||
  fail "编辑框1 is not as typed (12345, caret 2, 2-3 selected) before the switch"
grep -q "^8 text '核算结果' text='[0-9.]\+' " <<<"$before" || fail "no result was calculated"

# The window before the switch, in both phases of the caret's blink: the
# second picture is the first one that differs, within 20 tries.
grab off-a
cp "$work/off-a.png" "$work/off-b.png"
for _ in $(seq 20); do
  sleep 0.1
  grab off-x
  if ! looks same "$work/off-x.png" "$work/off-a.png" >/dev/null; then
    mv "$work/off-x.png" "$work/off-b.png"
    break
  fi
done
# (The test's own sight: each product colour is there to be missed later.)
looks product "$work/off-a.png" || fail "the window is not in the product's colours before the switch"
[ -z "$prefix" ] || cp "$work/off-a.png" "$prefix-off.png"

# switch VALUE: the desktop's switch flipped, and the window's ground seen to
# change with it within 30 s (the checks after it say what did not change).
switch() {
  gsettings set org.gnome.desktop.a11y.interface high-contrast "$1"
  local end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    grab now
    if [ "$1" = true ] && [ "$(ground now)" != "0,128,128" ]; then break; fi
    if [ "$1" = false ] && [ "$(ground now)" = "0,128,128" ]; then break; fi
    sleep 0.2
  done
  sleep 0.3  # the rest of the window's paint
}

# kept WHEN: every field's text, caret and selection, and the focus, as before.
kept() {
  local after
  after=$(state) || fail "the controls could not be read over AT-SPI $1"
  [ "$after" = "$before" ] ||
    fail "the controls changed $1:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
}

switch true
grab on
looks platform "$work/on.png" || fail "the window is not in the platform's colours with high contrast on"
kept "when high contrast came on"
[ -z "$prefix" ] || cp "$work/on.png" "$prefix-on.png"

switch false
# Exactly today's pixels: the first picture that matches either phase of
# the caret, within 20 tries.
for _ in $(seq 20); do
  grab off-again
  looks same "$work/off-again.png" "$work/off-a.png" "$work/off-b.png" >"$work/same.log" && break
  sleep 0.1
done
looks same "$work/off-again.png" "$work/off-a.png" "$work/off-b.png" ||
  fail "with high contrast off again the window is not as it was before the switch"
kept "when high contrast went off"

switch true
grab on-again
looks platform "$work/on-again.png" ||
  fail "the window is not in the platform's colours with high contrast on again"
kept "when high contrast came on again"

# Still answering keys: Esc ends it with 0.
xdotool windowfocus --sync "$window"
xdotool key Escape
status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"

# Started while the switch is on, the program reads it from the portal: its
# window is in the platform's colours without any switch.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>>"$work/program.log" &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
  fail "no window titled Quvenda1.01 appeared the second time"
grab started-on
# (Pictures until one is in the platform's colours, within 20 s: the first
# ones may come before the window's first paint.)
end=$((SECONDS + 20))
until looks platform-empty "$work/started-on.png" >"$work/started-on.log" 2>&1; do
  [ "$SECONDS" -lt "$end" ] ||
    fail "started with high contrast on, the window is not in the platform's colours:"$'\n'"$(cat "$work/started-on.log")"
  sleep 0.2
  grab started-on
done
xdotool windowfocus --sync "$window"
xdotool key Escape
status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "Esc did not end the second program"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0 (second start)"
echo "high_contrast: ok"
