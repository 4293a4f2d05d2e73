# Sourced by the Windows checks that show a window under Wine.
#   start_display FIRST LAST   unless DISPLAY is set, starts an Xvfb on the first free
#                              display number of FIRST..LAST and exports DISPLAY; its
#                              process id is in xvfb_pid (empty: none started)
start_display() {
  local n
  xvfb_pid=
  [ -n "${DISPLAY:-}" ] && return 0
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    return 0
  done
}
