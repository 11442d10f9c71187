# Sourced by the scripts that drive the program window under Xvfb (scripts/window-peak.sh,
# scripts/window-answer.sh), inside the display, with the program's process id in `pid`.
# Waits until the program has used no CPU for two seconds (after at least `$1` seconds).
settle() {
  sleep "$1"
  local last now quiet=0
  last=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
  while [ $quiet -lt 4 ]; do
    sleep 0.5
    kill -0 $pid 2>/dev/null || { echo "program ended early" >&2; exit 1; }
    now=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    if [ $((now - last)) -le 2 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
}
