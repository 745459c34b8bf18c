#!/usr/bin/env bash
# Checks what a user builds and installs: the plain configure (the Linux
# program when its libraries are found, one line when not); the Linux
# install tree (desktop entry, AppStream metadata, icons) through the
# freedesktop validators; the Debian package's dependencies, then the
# package installed (dpkg -i and apt-get -f install as root, removed again
# afterwards; otherwise unpacked into a throwaway root) and its program
# started from the menu entry's command under Xvfb and a window manager,
# and closed through it; and the Windows zip: a 32-bit GUI deskloop.exe
# importing Windows' own DLLs only, and its read-me. Exits non-zero on any
# failure.
set -uo pipefail
cd "$(dirname "$0")/../.."

# DESKLOOP_BUILD_ROOT moves the build folders (default build/); the builds
# the earlier stages made there are reused.
root=${DESKLOOP_BUILD_ROOT:-build}
packages=$root/packages
app_id=io.github.deskloop.deskloop
failed=0
note_failure() { echo "FAILED: $*"; failed=$((failed + 1)); }

work=$(mktemp -d /tmp/deskloop-packaging.XXXXXX)
installed_here=0
cleanup() {
  if ((installed_here)); then
    echo "--- removing the installed package"
    dpkg --purge deskloop >/dev/null || echo "FAILED: dpkg --purge deskloop"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "--- building linux"
{ cmake --preset linux -B "$root/linux" >/dev/null &&
  cmake --build "$root/linux" --target deskloop deskloop-icons; } || { echo "FAILED: linux build"; exit 1; }
echo "--- building win32-i686"
{ cmake --preset win32-i686 -B "$root/win32-i686" >/dev/null &&
  cmake --build "$root/win32-i686" --target deskloop; } || { echo "FAILED: win32-i686 build"; exit 1; }

echo "--- the plain configure"
# A user's first `cmake -S . -B build`: the Linux program when its
# libraries are found; otherwise one line saying what is missing, and the rest.
plain_targets() { ninja -C "$1" -t targets all | sed -n 's/: .*//p'; }
cmake -S . -B "$work/plain" -G Ninja >/dev/null || note_failure "the plain configure"
# Read whole first: grep -q stopping early would break ninja's pipe, which
# pipefail counts as a failure.
targets=$(plain_targets "$work/plain")
grep -qx 'platform/linux/deskloop' <<<"$targets" ||
  note_failure "the plain configure does not build the Linux program"
cmake -S . -B "$work/plain-without" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >"$work/without.log" 2>&1 ||
  note_failure "the plain configure without Qt"
missing=$(grep -v '^-- ' "$work/without.log")
echo "without Qt: $missing"
[[ $missing == "deskloop: not building the Linux program, missing Qt 6 Widgets (qt6-base-dev)" ]] ||
  note_failure "the configure without Qt said: $missing"
targets=$(plain_targets "$work/plain-without")
grep -qx 'deskloop-scenario' <<<"$targets" || note_failure "without Qt, the rest is not built"
! grep -qx 'platform/linux/deskloop' <<<"$targets" || note_failure "without Qt, the Linux program is still built"
# A build from source needs no GoogleTest: without it the tests are left out.
cmake -S . -B "$work/plain-no-gtest" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$work/no-gtest.log" 2>&1 || { cat "$work/no-gtest.log"; note_failure "the plain configure without GoogleTest"; }
no_gtest_targets=$(plain_targets "$work/plain-no-gtest")
grep -qx 'platform/linux/deskloop' <<<"$no_gtest_targets" ||
  note_failure "without GoogleTest, the Linux program is not built"
! grep -qxE 'tests/deskloop_tests|tests/linux/deskloop_linux_tests' <<<"$no_gtest_targets" ||
  note_failure "without GoogleTest, the tests are still configured"

echo "--- install tree"
tree=$work/tree
DESTDIR=$tree cmake --install "$root/linux" --prefix /usr >/dev/null || note_failure "cmake --install"
for f in usr/bin/deskloop usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml; do
  [[ -s $tree/$f ]] || note_failure "$f is not installed"
done
[[ -x $tree/usr/bin/deskloop ]] || note_failure "usr/bin/deskloop is not executable"
icons=0
for png in "$tree"/usr/share/icons/hicolor/*/apps/$app_id.png; do
  [[ -e $png ]] || continue
  size=$(basename "$(dirname "$(dirname "$png")")")  # e.g. 48x48
  what=$(file -b "$png")
  echo "${png#"$tree"/}: $what"
  [[ $what == "PNG image data, ${size/x/ x }, 8-bit/color RGBA"* ]] || note_failure "$png is not a $size RGBA PNG"
  # A drawing on a tile with clear corners, not a blank square.
  read -r colours corner < <(convert "$png" -format '%k %[pixel:p{0,0}]\n' info:)
  ((colours >= 4)) || note_failure "$png has $colours colour(s)"
  [[ $corner == "srgba(0,0,0,0)" ]] || note_failure "$png's corner is $corner, not clear"
  icons=$((icons + 1))
done
((icons >= 2)) || note_failure "icons in $icons size(s), not at least two"
desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" || note_failure "desktop-file-validate"
grep -qx 'Categories=AudioVideo;Video;Player;' "$tree/usr/share/applications/$app_id.desktop" ||
  note_failure "the desktop entry's categories"
grep -q '^Name\[ja\]=' "$tree/usr/share/applications/$app_id.desktop" || note_failure "no Name[ja] in the desktop entry"
# "Open with": the file manager passes the chosen files, of the types mpv plays.
grep -qx 'Exec=deskloop %F' "$tree/usr/share/applications/$app_id.desktop" ||
  note_failure "the desktop entry does not take files"
grep -q '^MimeType=.*video/mp4;.*audio/mpeg;' "$tree/usr/share/applications/$app_id.desktop" ||
  note_failure "the desktop entry names no media types"
appstreamcli validate --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml" || note_failure "appstreamcli validate"
# The metadata, the desktop entry it launches and the icon, together.
appstreamcli validate-tree --no-net "$tree" || note_failure "appstreamcli validate-tree"

echo "--- Debian package"
rm -f "$packages"/deskloop_*.deb
cpack -G DEB --config "$root/linux/CPackConfig.cmake" -B "$packages" >/dev/null || note_failure "cpack -G DEB"
deb=$(ls "$packages"/deskloop_*.deb 2>/dev/null | head -n 1)
if [[ -z $deb ]]; then
  note_failure "no .deb made"
else
  dpkg-deb --field "$deb"
  depends=$(dpkg-deb --field "$deb" Depends)
  libs=(libmpv2 libqt6widgets6 libx11-6)
  # With the picture on Wayland desktops built in, libwayland's client too.
  readelf -d "$root/linux/platform/linux/deskloop" 2>/dev/null | grep -q 'libwayland-client' &&
    libs+=(libwayland-client0)
  for lib in "${libs[@]}"; do
    [[ $depends =~ (^|, )$lib( |,|$) ]] || note_failure "Depends does not name $lib: $depends"
  done
  # A font with Japanese glyphs, or the interface is boxes.
  [[ $depends =~ (^|, )fonts-noto-cjk\ \| ]] || note_failure "Depends names no Japanese font: $depends"
  # Every dependency is a package Debian has, so apt-get -f install can
  # bring it onto a clean system.
  for dep in $(sed 's/([^)]*)//g; s/[|,]/ /g' <<<"$depends"); do
    apt-cache show "$dep" >/dev/null 2>&1 || note_failure "no Debian package $dep"
  done
  # The package holds what cmake --install puts down.
  diff <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; /\/$/d' | sort) \
       <(cd "$tree" && find . -type f | sed 's|^\./||' | sort) ||
    note_failure "the package's files differ from the install tree"

  echo "--- installing the package"
  prefix=""
  if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W -f='${Status}' deskloop 2>/dev/null | grep -q 'ok installed'; then
    installed_here=1
    if ! dpkg -i "$deb"; then
      DEBIAN_FRONTEND=noninteractive apt-get -f install -y --no-install-recommends || true
    fi
    dpkg-query -W -f='${Status}\n' deskloop | grep -q "install ok installed" ||
      note_failure "dpkg -i and apt-get -f install did not install the package"
  else
    prefix=$work/root
    dpkg-deb -x "$deb" "$prefix" || note_failure "dpkg-deb -x"
  fi
  entry=$prefix/usr/share/applications/$app_id.desktop
  command=$(sed -n 's/^Exec=//p' "$entry")
  echo "menu entry runs: $command"
  XDG_RUNTIME_DIR=$work timeout 120 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    env PATH="$prefix/usr/bin:$PATH" bash tests/packaging/start-and-close.sh "$command" ||
    note_failure "the installed program did not start and close"
fi

echo "--- Windows zip"
rm -f "$packages"/deskloop-*-win32.zip
cpack -G ZIP --config "$root/win32-i686/CPackConfig.cmake" -B "$packages" >/dev/null || note_failure "cpack -G ZIP"
zip=$(ls "$packages"/deskloop-*-win32.zip 2>/dev/null | head -n 1)
if [[ -z $zip ]]; then
  note_failure "no zip made"
else
  mkdir -p "$work/zip"
  zip=$(realpath "$zip")
  (cd "$work/zip" && cmake -E tar xf "$zip") || note_failure "cannot unpack $zip"
  top=$(basename "$zip" .zip)
  contents=$(cd "$work/zip" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
  echo "$(basename "$zip"): $contents"
  [[ $contents == "$top/deskloop.exe $top/readme.txt " ]] || note_failure "the zip holds: $contents"
  source tests/win32/check-pe.sh
  check_pe "$work/zip/$top/deskloop.exe" "PE32 executable (GUI) Intel 80386" || note_failure "the zip's deskloop.exe"
  grep -q "deskloop.exe" "$work/zip/$top/readme.txt" || note_failure "the read-me does not name deskloop.exe"
fi

if ((failed)); then
  echo "packages: $failed failure(s)"
  exit 1
fi
echo "packages: all passed"
