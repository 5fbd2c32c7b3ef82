#!/bin/sh
# Starts the program under Xvfb, once without a file, once with a generated 384-well results file
# and once with the About box opened from the Help menu, and takes a screenshot of each:
# build/screenshots/xvfb-welcome.png, xvfb-results.png and xvfb-about.png.
# Settings and data of these runs stay in a temporary home.
#   tools/window_screenshots.sh [build folder]
set -eu
build=$(cd "${1:-build}" && pwd)
out="$build/screenshots"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$out" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$home/xdg" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
"$build/bin/make_test_files" ozr "$home/run384.ozr" --size 384

# Without a window manager the window cannot maximise itself; the geometry fills the screen instead.
# CLICKS: screen positions "x,y" clicked in turn (xdotool) before the picture is taken.
shoot() {
    PICTURE=$1
    export PICTURE CLICKS="${CLICKS:-}"
    shift
    xvfb-run -a -s '-screen 0 1600x1000x24' sh -c '
        "$@" -qwindowgeometry 1600x1000+0+0 >/dev/null 2>&1 &
        program=$!
        sleep 5
        for at in $CLICKS; do
            xdotool mousemove "${at%,*}" "${at#*,}" click 1
            sleep 1
        done
        import -window root "$PICTURE"
        kill $program' shoot "$@"
}
shoot "$out/xvfb-welcome.png" "$build/bin/tovira"
shoot "$out/xvfb-results.png" "$build/bin/tovira" "$home/run384.ozr"
# Help in the menu bar, then its About entry.
CLICKS="175,7 200,46" shoot "$out/xvfb-about.png" "$build/bin/tovira"
echo "$out/xvfb-welcome.png"
echo "$out/xvfb-results.png"
echo "$out/xvfb-about.png"
