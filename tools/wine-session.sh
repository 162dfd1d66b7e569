# Sourced by every script that runs Windows programs under Wine, and by hand before
# `ctest --preset mingw`. wine_session_start makes a scratch home with a fresh Wine prefix in code
# page 932, a virtual X display and one lasting wine server, and at exit stops them and removes
# the scratch folder. Options:
#   --desktop         the desktop's own display, to use the windows by hand; the server then ends
#                     with the last program
#   --window-manager  openbox on the display, which draws the title bars
#   --unmanaged       Wine leaves the windows unmanaged, for tests that show and hide them with no
#                     window manager: else Wine waits on each hidden window for one to answer

# Root, or sudo when there is one.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# LANG=ja_JP.UTF-8 is what gives Wine the Japanese code page, so the locale has to exist.
ensure_japanese_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8' && return
  tools/need locales
  if ! grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
}

# Sets a value in the prefix's registry: wine_setting KEY NAME TYPE DATA.
wine_setting() {
  wine reg add "$1" /v "$2" /t "$3" /d "$4" /f </dev/null >/dev/null 2>&1
}

wine_session_start() {
  local option=${1:-}
  ensure_japanese_locale
  QIRO_WINE_DIR=$(mktemp -d)
  QIRO_WINE_PIDS=()
  trap wine_session_end EXIT
  mkdir -p "$QIRO_WINE_DIR/home" "$QIRO_WINE_DIR/prefix"
  if [ "$option" = --desktop ]; then
    # The display's key stays where it is.
    export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
  fi
  # The scratch home keeps Wine's Documents and an installer's menu entries out of the real one.
  export HOME=$QIRO_WINE_DIR/home WINEPREFIX=$QIRO_WINE_DIR/prefix LANG=ja_JP.UTF-8
  unset LC_ALL LANGUAGE
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

  if [ "$option" != --desktop ]; then
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$QIRO_WINE_DIR/display" 2>/dev/null &
    QIRO_WINE_PIDS+=($!)
    for _ in $(seq 100); do [ -s "$QIRO_WINE_DIR/display" ] && break; sleep 0.1; done
    [ -s "$QIRO_WINE_DIR/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$QIRO_WINE_DIR/display")"
  fi
  if [ "$option" = --window-manager ]; then
    # openbox draws minimise and maximise buttons whatever a window asks; show the frame asked for.
    mkdir -p "$HOME/.config/openbox"
    cat >"$HOME/.config/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><titleLayout>NLC</titleLayout></theme>
</openbox_config>
XML
    openbox >/dev/null 2>&1 &
    QIRO_WINE_PIDS+=($!)
  fi

  # One lasting server: each wine command then starts in a fraction of a second, not three, and
  # Wine's own processes do not hold the output pipe of the command that first needed them. On
  # the desktop the server ends with the last program, so that `wineserver -w` waits for them.
  if [ "$option" != --desktop ]; then wineserver -p; fi
  wine wineboot --init </dev/null >/dev/null 2>&1
  # A crash then ends the program with a failure instead of waiting on a dialog.
  wine_setting 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
  if [ "$option" = --unmanaged ]; then
    wine_setting 'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N
  fi
}

wine_session_end() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  for pid in "${QIRO_WINE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$QIRO_WINE_DIR"
}

# The Unix path of a Windows environment variable's folder, e.g. wine_folder LOCALAPPDATA.
wine_folder() {
  winepath -u "$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null
}
