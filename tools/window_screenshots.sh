#!/bin/sh
# Starts the program under Xvfb without a file, with a generated 384-well instrument results file,
# with a generated 384-well xPONENT export of 10 analytes and with the About box opened from the Help
# menu, and takes a screenshot of each: build/screenshots/xvfb-welcome.png, xvfb-results.png,
# xvfb-results-10-analytes.png and xvfb-about.png.
# Settings and data of these runs stay in a temporary home. Each picture is taken SHOT_DELAY seconds
# (default 12) after the start, time enough for the fits of ten analytes on a busy machine.
#   tools/window_screenshots.sh [build folder]
set -eu
build=$(cd "${1:-build}" && pwd)
out="$build/screenshots"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$out" "$home/run"
chmod 700 "$home/run"
export SHOT_DELAY HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$home/xdg" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
"$build/bin/make_test_files" ozr "$home/run384.ozr" --size 384
"$build/bin/make_test_files" csv "$home/run384x10.csv" --size 384 --analytes 10

# Without a window manager the window cannot maximise itself; the geometry fills the screen instead.
# CLICKS: screen positions "x,y" clicked in turn (xdotool) before the picture is taken.
shoot() {
    PICTURE=$1
    export PICTURE CLICKS="${CLICKS:-}"
    shift
    xvfb-run -a -s '-screen 0 1600x1000x24' sh -c '
        "$@" -qwindowgeometry 1600x1000+0+0 >/dev/null 2>&1 &
        program=$!
        sleep "${SHOT_DELAY:-12}"
        for at in $CLICKS; do
            xdotool mousemove "${at%,*}" "${at#*,}" click 1
            sleep 1
        done
        import -window root "$PICTURE"
        kill $program' shoot "$@"
}
shoot "$out/xvfb-welcome.png" "$build/bin/tovira"
shoot "$out/xvfb-results.png" "$build/bin/tovira" "$home/run384.ozr"
shoot "$out/xvfb-results-10-analytes.png" "$build/bin/tovira" "$home/run384x10.csv"
# Help in the menu bar, then its About entry.
CLICKS="175,7 200,46" shoot "$out/xvfb-about.png" "$build/bin/tovira"
echo "$out/xvfb-welcome.png"
echo "$out/xvfb-results.png"
echo "$out/xvfb-results-10-analytes.png"
echo "$out/xvfb-about.png"
