#!/bin/sh
# Regenerates every picture of the window into assets/pictures/ and the
# application icon into assets/icons/. Run it on purpose after changing the
# generator; the results are committed. Output is deterministic.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# ImageMagick 6 by full path: another `convert` may come first on PATH.
convert=/usr/bin/convert

need=""
for pkg in g++ cmake make qt6-base-dev libgl-dev imagemagick fonts-dejavu-core; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ -n "$need" ]; then
    echo "generate.sh: installing$need"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends $need
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$here" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j2 >/dev/null

mkdir -p "$root/assets/pictures" "$root/assets/icons"
QT_QPA_PLATFORM=offscreen "$work/build/kd-pictures" "$root/assets" "$work/stage"

# GIF: one transparent colour and at most 255 others.
for name in hre0 hre1 ame0 niji1 niji2 gun0 gun1 gun2 gun3 gun4 gun5; do
    "$convert" "$work/stage/$name.png" -dither FloydSteinberg -colors 255 "$root/assets/pictures/$name.gif"
done

# ICO: fifteen sizes from 16 to 256 pixels.
"$convert" "$work/stage"/icon-*.png "$root/assets/icons/kd.ico"

echo "generate.sh: pictures in assets/pictures, icons in assets/icons"
