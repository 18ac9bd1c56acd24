#!/usr/bin/env bash
# Drives the installer's GTK dialogs on an X display (run under xvfb-run) with xdotool, as a player
# would: installs the demo from SETUP with the Start menu, desktop and uninstall-entry options,
# exits, then uninstalls with the installed installer's "-U" and the temporary copy it starts.
#
#   installer_xvfb.sh SETUP STORE LOCK install
#   installer_xvfb.sh SETUP STORE LOCK uninstall INSTALLED
#
# SETUP is the demo's installer folder, STORE the registry store file, LOCK the installer's lock
# file, INSTALLED the install folder whose installer uninstalls. The places clicked are the demo
# settings' places (the defaults of the settings file). Every wait gives up after 30 seconds with a
# message and status 1.
set -u
SETUP=$1
STORE=$2
LOCK=$3
PHASE=$4
export NO_AT_BRIDGE=1

fail() { echo "installer_xvfb: $*" >&2; exit 1; }

# wait_for CONDITION...: runs the condition every 0.1 s until it holds.
wait_for() {
  for _ in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $*"
}

windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }
count_is() { [ "$(windows_of "$1" | wc -l)" -eq "$2" ]; }
named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
stored() { grep -q "$1" "$STORE" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
no_lock() { [ ! -e "$LOCK" ]; }

# newest_window PID KNOWN: the window of PID that is not in KNOWN.
newest_window() { comm -13 <(echo "$2") <(windows_of "$1") | head -1; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
press_return() { xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key --clearmodifiers Return; }

if [ "$PHASE" = install ]; then
  "$SETUP/installer" &
  PID=$!
  wait_for count_is $PID 1
  MENU=$(windows_of $PID)
  sleep 0.5
  click "$MENU" 100 320  # Install, drawn at 50,300 100x40
  wait_for count_is $PID 2
  OPTIONS=$(newest_window $PID "$MENU")
  sleep 0.5
  click "$OPTIONS" 30 152  # Start menu check box at 20,145
  click "$OPTIONS" 30 182  # desktop check box at 20,175
  click "$OPTIONS" 30 197  # uninstall entry check box at 20,190
  click "$OPTIONS" 60 260  # Install at 10,240 100x40
  # The progress dialog comes and goes; the record is written before it ends.
  wait_for stored InstPath=
  wait_for count_is $PID 1
  sleep 0.5
  click "$MENU" 300 320  # Exit
  wait_for count_is $PID 2
  press_return "$(newest_window $PID "$MENU")"  # Yes is the default answer
  wait_for gone $PID
  wait $PID || fail "the installer ended with status $?"
  exit 0
fi

INSTALLED=$5
"$INSTALLED/installer" -U &
PID=$!
wait_for count_is $PID 1
press_return "$(windows_of $PID)"  # "uninstall?" Yes
wait_for gone $PID
# The temporary copy uninstalls and says so; its caption is the settings' TitleName.
wait_for named '^Pelorus デモ$'
press_return "$(xdotool search --onlyvisible --name '^Pelorus デモ$' | head -1)"
wait_for no_lock
exit 0
