# Helpers for driving the menu on an X display with xdotool (sourced by the visit scripts).

# The id of the client window titled "$1", from the window manager's client list.
window_titled() {
  local title="$1" id
  for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -e 's/.*# //' -e 's/,//g'); do
    if xprop -id "$id" _NET_WM_NAME WM_NAME 2>/dev/null | grep -q "= \"$title\"$"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Waits up to $2 seconds (default 10) for a window titled "$1" and prints its id.
wait_for_window() {
  local title="$1" limit="${2:-10}" id
  for _ in $(seq 1 $((limit * 20))); do
    if id=$(window_titled "$title"); then
      if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then
        echo "$id"
        return 0
      fi
    fi
    sleep 0.05
  done
  return 1
}

# The dock windows (panels) in the client list.
dock_windows() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -e 's/.*# //' -e 's/,//g'); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_DOCK"; then
      echo "$id"
    fi
  done
}

# "viewable" when every panel is on screen, "hidden" when none is.
taskbar_state() {
  local id viewable=0 hidden=0
  for id in $(dock_windows); do
    if xwininfo -id "$id" | grep -q "IsViewable"; then
      viewable=$((viewable + 1))
    else
      hidden=$((hidden + 1))
    fi
  done
  if [ "$hidden" -eq 0 ] && [ "$viewable" -gt 0 ]; then
    echo viewable
  elif [ "$viewable" -eq 0 ]; then
    echo hidden
  else
    echo mixed
  fi
}

# "swapped" or "normal": the meaning of the first and third pointer buttons.
pointer_buttons() {
  if xmodmap -pp | awk '$1 == 1 { exit !($2 == 3) }'; then echo swapped; else echo normal; fi
}

# Saves a screenshot of the whole screen as "$1" and prints its path.
screenshot() {
  import -window root "$1"
  echo "screenshot: $1"
}

# Fails when a message box is up: a small window titled like the menu.
expect_no_message_box() {
  local id size
  for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -e 's/.*# //' -e 's/,//g'); do
    if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q "= \"Vonkel Gr 0-1\"$" &&
      xwininfo -id "$id" | grep -q IsViewable; then
      size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
      if [ "$size" != 800x600 ]; then fail "a message box ($size) is up: $1"; fi
    fi
  done
}

fail() {
  echo "visit failed: $*" >&2
  exit 1
}

expect_equal() {
  [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"
}
