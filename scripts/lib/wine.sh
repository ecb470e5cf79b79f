# Wine and Xvfb as this project's scripts need them: the environment, a prefix, a cheap
# copy of one, and a private X server. Sourced by scripts/wine-run, scripts/run and
# bench/saver/run-bench; it defines functions and sets nothing until they are called.

# The environment of every Wine program here: a prefix of VELLOMAR_WINE_ARCH (win32, the
# default, or win64, which runs 32- and 64-bit programs), no debug output, no Mono/Gecko
# installers (wineboot takes ~16 s with them, ~5 s without), no menu entries.
vellomar_wine_env() {
  export WINEARCH="${VELLOMAR_WINE_ARCH:-win32}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Makes the prefix $1 if it is not made yet (a marker file says so), safely against other
# runs making it at the same time. Its windows are unmanaged, for a bare Xvfb: with no
# window manager Wine waits 2 s for every window it hides unless its windows are
# unmanaged; unmanaged, keyboard focus follows Wine's active window. It has Wine's own
# fonts, which dialogs are drawn with on Windows too: wineboot registers "MS Sans Serif",
# Tahoma, Marlett (the caption buttons' symbols) and the rest but copies none of them
# into C:\windows\Fonts, where Wine looks for them, and without them Wine draws with
# whatever the host has (DejaVu Sans: wider, so labels are cut) and the close box as "r".
vellomar_make_prefix() {
  local prefix=$1
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.vellomar-ready-3" ]; then
      rm -rf "$prefix"
      # wineboot without a display: faster, and no "updating" window.
      env -u DISPLAY WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
      # Without XRandR, Wine takes the monitors from Xinerama, which reports what
      # `xrandr --setmonitor` defines on a headless Xvfb.
      local value setting
      for value in Managed=N Decorated=N UseXRandR=N; do
        setting=${value%%=*}
        env -u DISPLAY WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' \
          /v "$setting" /t REG_SZ /d "${value#*=}" /f >/dev/null 2>&1
      done
      # A running server keeps the display of the program that started it.
      WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
      WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
      cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
      touch "$prefix/.vellomar-ready-3"
    fi
  ) 9>"$prefix.lock"
}

# Copies the prefix $1 to $2 for one run. The folders of system DLLs and fonts, nine
# tenths of a prefix, are hard links: nothing in a run writes them. Everything else is
# copied, above all the registry files, which the server rewrites in place. (Across file
# systems, where no hard link can be made, the folders are copied too.)
vellomar_copy_prefix() {
  local template=$1 copy=$2 shared=() excludes=() folder
  for folder in drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs \
    drive_c/windows/Fonts; do
    if [ -d "$template/$folder" ]; then shared+=("$folder"); fi
  done
  for folder in "${shared[@]}"; do excludes+=(--exclude="./$folder"); done
  mkdir -p "$copy"
  tar -C "$template" "${excludes[@]}" -cf - . | tar -C "$copy" -xf - || return 1
  for folder in "${shared[@]}"; do
    cp -al "$template/$folder" "$copy/$folder" 2>/dev/null ||
      { rm -rf "${copy:?}/$folder"; cp -a "$template/$folder" "$copy/$folder"; } || return 1
  done
}

# Starts a private Xvfb of screen $1 (WxHxD) and sets DISPLAY and VELLOMAR_XVFB_PID; $2, if
# given, lists monitors "WxH+X+Y ..." in X coordinates, the first the primary, which must
# exist before the first Wine program starts on the prefix. Returns non-zero when the
# server or a monitor cannot be made.
vellomar_start_xvfb() {
  local screen=$1 monitors=${2:-} fifo number=""
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/vellomar-displayfd.XXXXXX")
  mkfifo "$fifo" || return 1
  # -noreset: without it the server resets when its last client leaves, and the monitors
  # and the root window's background are lost.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  VELLOMAR_XVFB_PID=$!
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
  # Sizes in mm are only for the server; 4 pixels a millimetre is as good as any.
  local output=screen index=1 m w h x y
  for m in $monitors; do
    IFS='x+' read -r w h x y <<<"$m"
    if ! xrandr --setmonitor "VM$index" "$w/$((w / 4))x$h/$((h / 4))+$x+$y" "$output" >/dev/null 2>&1; then
      echo "cannot make monitor $m" >&2
      return 1
    fi
    output=none
    index=$((index + 1))
  done
}

# The screen WxHx24 that holds the monitors "WxH+X+Y ..." of $1.
vellomar_screen_for_monitors() {
  local width=0 height=0 m w h x y
  for m in $1; do
    IFS='x+' read -r w h x y <<<"$m"
    [ $((x + w)) -gt $width ] && width=$((x + w))
    [ $((y + h)) -gt $height ] && height=$((y + h))
  done
  echo "${width}x${height}x24"
}

vellomar_stop_xvfb() {
  if [ -n "${VELLOMAR_XVFB_PID:-}" ]; then
    kill "$VELLOMAR_XVFB_PID" >/dev/null 2>&1
    wait "$VELLOMAR_XVFB_PID" 2>/dev/null
    VELLOMAR_XVFB_PID=""
  fi
  return 0
}
