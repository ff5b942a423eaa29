#!/usr/bin/env bash
# A manual check of what screen readers see: starts the built program in a scratch folder on a
# virtual display with the AT-SPI accessibility bus, and reads it with scripts/atspi_check.py.
# Installs the Debian packages it needs (xvfb, at-spi2-core, dbus, python3-pyatspi); run after a build.
set -euo pipefail
cd "$(dirname "$0")/.."
for p in xvfb at-spi2-core dbus python3-pyatspi; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends xvfb at-spi2-core dbus python3-pyatspi
  break
done
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi

folder=$(mktemp -d)
cp build/parlovex build/PVX.ini "$folder"/
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$folder"' EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
# Qt talks to the bus only when asked to, or when a screen reader has switched it on.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$folder"/parlovex >/dev/null 2>&1 &
pids+=($!)
sleep 3
/usr/bin/python3 scripts/atspi_check.py
