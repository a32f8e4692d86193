#!/usr/bin/env bash
# Builds the .deb, checks it with lintian (Debian's own package checker: no
# error, no warning), unpacks it into a temporary root and checks that the
# installed program runs, its desktop files validate and its manual page
# carries the options of --help; then installs under a prefix with a space
# and starts the program through the .desktop file's Exec=.
# Usage: package_test.sh BUILD_DIR
# (Each check's status is taken before its message is built: a command
# substitution in the message would overwrite $?.)
set -uo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
pass=0
check() {  # name, status
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else echo "FAIL: $1"; fail=$((fail + 1)); fi
}

(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" > cpack.log 2>&1)
status=$?
check "cpack builds a .deb ($(tail -3 "$tmp/cpack.log" | tr '\n' ' '))" $status
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ]; check "a .deb was written" $?
dpkg-deb --info "$deb" > "$tmp/info.txt" 2>&1
grep -q "Depends:.*libqt6widgets6" "$tmp/info.txt"; check "the package depends on the Qt libraries it links" $?
dpkg -x "$deb" "$tmp/root"; check "dpkg -x" $?
root=$tmp/root/usr

lintian --allow-root --fail-on error,warning --display-level ">=warning" "$deb" > "$tmp/lintian.txt" 2>&1
status=$?
check "lintian: no error, no warning ($(grep -E '^[EW]:' "$tmp/lintian.txt" | head -5 | tr '\n' ' '))" $status

for f in share/doc/kd/copyright share/doc/kd/changelog.gz share/man/man6/kd.6.gz \
         games/kd lib/kd/kd lib/kd/kd-record share/kd/sto.mp3 share/kd/ri.mp3 share/kd/kal.mp3 share/kd/kal2.mp3 share/kd/sai.mp3 \
         "share/kd/お読みくださいk.txt" "lib/kd/お読みくださいk.txt" \
         share/applications/example.kdpachinko.kd.desktop share/metainfo/example.kdpachinko.kd.metainfo.xml \
         share/icons/hicolor/16x16/apps/example.kdpachinko.kd.png share/icons/hicolor/256x256/apps/example.kdpachinko.kd.png; do
    [ -e "$root/$f" ]; check "installed $f" $?
done
[ "$(ls -d "$root"/share/icons/hicolor/*x*/apps | wc -l)" -eq 15 ]; check "15 icon sizes" $?
[ ! -e "$root/share/kd/kd.ico" ]; check "the ICO, which nothing reads, is not installed" $?
! readelf -d "$root/lib/kd/kd" | grep -qE "R(UN)?PATH"; check "no RUNPATH or RPATH in the binary" $?
! readelf -d "$root/lib/kd/kd-record" | grep -qE "R(UN)?PATH"; check "no RUNPATH or RPATH in kd-record" $?
! readelf -d "$root/lib/kd/kd" | grep -q 'libav'; check "kd itself needs no FFmpeg library (kd-record does)" $?
grep -q "Depends:.*libavformat" "$tmp/info.txt"; check "the package depends on the FFmpeg libraries kd-record links" $?
grep -qx "Exec=/usr/games/kd" "$root/share/applications/example.kdpachinko.kd.desktop"; check "Exec= names the installed program" $?
MANWIDTH=200 man -l "$root/share/man/man6/kd.6.gz" > "$tmp/man.txt" 2>"$tmp/man.err"
check "the manual page renders" $?
[ ! -s "$tmp/man.err" ]
status=$?
check "the manual page renders without warnings ($(head -2 "$tmp/man.err"))" $status
missing=$("$root/games/kd" --help | sed -n 's/^  \(-[^ ]*\( [^ ]*\)*\)  .*/\1/p' | sed 's/  .*//' | while read -r term; do
    grep -qF -- "$term" "$tmp/man.txt" || echo "$term"; done)
[ -z "$missing" ]; check "the manual page names every option of --help (missing: $missing)" $?
grep -qx "Path=/usr/share/kd" "$root/share/applications/example.kdpachinko.kd.desktop"; check "Path= is the sounds' folder" $?
desktop-file-validate "$root/share/applications/example.kdpachinko.kd.desktop"; check "desktop-file-validate" $?
appstreamcli validate --no-net --pedantic "$root/share/metainfo/example.kdpachinko.kd.metainfo.xml" > "$tmp/as.txt" 2>&1
status=$?
check "appstreamcli validate ($(grep -E '^[EW]:' "$tmp/as.txt" | head -3))" $status

out=$("$root/games/kd" --simulate 10 --seed 1 --json)
check "installed kd --simulate 10 runs" $?
echo "$out" | grep -q '"total_spins":10,'; check "it played 10 games" $?
# A clip through the installed link: games/kd runs lib/kd/kd-record.
(cd "$tmp" && "$root/games/kd" --record "$tmp/c.mp4" --seed 12 --games 13-13 --fps 30 --mute 2> "$tmp/rec.err")
status=$?
check "installed kd --record makes a clip ($(cat "$tmp/rec.err"))" $status
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1:nk=1 "$tmp/c.mp4")" = h264 ]
check "the installed clip is H.264" $?

# A prefix with a space: Exec= quotes the program's full path.
prefix="$tmp/pre fix"
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1; check "install under '$prefix'" $?
desktop="$prefix/share/applications/example.kdpachinko.kd.desktop"
desktop-file-validate "$desktop"; check "desktop-file-validate under a prefix with a space" $?
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "\"$prefix/games/kd\"" ]; check "Exec= quotes the path ($exec_line)" $?
out=$(eval "$exec_line --simulate 3 --json")
check "the Exec= line starts the program" $?
echo "$out" | grep -q '"total_spins":3,'; check "it played 3 games" $?

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
