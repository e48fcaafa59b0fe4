#!/usr/bin/env bash
# Builds the Debian package from a built tree, lists it, unpacks it into a temporary
# folder (never installs it onto this machine) and runs what it holds there:
#   - the tool through a link: --version, then /D on a copy of the demo machine,
#     finding its settings file beside the real executable;
#   - a small C program built against the packaged zeqio.h and libzeqio.so through
#     the packaged pkg-config file;
# and checks it with lintian (clean but for the overrides the package documents in
# /usr/share/lintian/overrides/zeq742x).
#   scripts/package-test.sh BUILD_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
folder=opt/zeq742x

tmp=$(mktemp -d /tmp/zeq-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
debs=("$tmp"/pkg/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb -c "$deb" | tee "$tmp/contents"

for f in ./$folder/742XRTORVELIN ./$folder/libzeqio.so ./$folder/zeqimage ./$folder/zeqscan \
         ./$folder/include/zeqio.h ./$folder/lib/pkgconfig/zeqio.pc \
         ./usr/share/doc/zeq742x/copyright ./usr/share/doc/zeq742x/changelog.gz \
         ./usr/share/lintian/overrides/zeq742x ./usr/share/applications/zeq742x.desktop \
         ./usr/share/icons/hicolor/scalable/apps/zeq742x.svg \
         ./usr/share/polkit-1/actions/org.zeq742x.firmware-tool.policy ./usr/libexec/zeq742x/zeq742x-launch; do
  grep -q " $f\$" "$tmp/contents" || fail "$f missing"
done
for name in 742XRTORVELIN zeqimage zeqscan; do
  grep -q " ./usr/bin/$name -> /$folder/$name\$" "$tmp/contents" || fail "link usr/bin/$name missing"
  grep -q " ./$folder/share/man/man1/$name.1.gz\$" "$tmp/contents" || fail "manual page of $name missing"
  grep -q " ./usr/share/man/man1/$name.1.gz -> /$folder/share/man/man1/$name.1.gz\$" "$tmp/contents" ||
    fail "link to the manual page of $name missing"
done

# Once, on the whole package: lintian as a Debian packager runs it. It warns when run
# as root; that line is not about the package.
echo "== lintian"
lintian_status=0
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 || lintian_status=$?
grep -v "running with root privileges is not recommended" "$tmp/lintian" || true
[[ $lintian_status -eq 0 ]] || fail "lintian found problems"
depends=$(dpkg-deb -f "$deb" Depends)
echo "== Depends: $depends"
[[ $depends == *libpci3* && $depends == *libstdc++6* && $depends == *libsystemd0* ]] || fail "run-time dependencies not declared"
# A build with the windows links Qt 6 Widgets: the package must pull it in.
if grep -q "^ZEQ_WITH_QT:BOOL=ON" "$build/CMakeCache.txt" 2>/dev/null; then
  [[ $depends == *libqt6widgets6* ]] || fail "Qt 6 Widgets not declared"
fi

dpkg-deb -x "$deb" "$tmp/root"
program="$tmp/root/$folder"

# The desktop entry starts the window as root through pkexec, whose action for the
# tool keeps the display.
desktop="$tmp/root/usr/share/applications/zeq742x.desktop"
policy="$tmp/root/usr/share/polkit-1/actions/org.zeq742x.firmware-tool.policy"
launcher="$tmp/root/usr/libexec/zeq742x/zeq742x-launch"
echo "== desktop-file-validate"
desktop-file-validate "$desktop" || fail "desktop-file-validate found problems in the desktop entry"
grep -qx "Exec=/usr/libexec/zeq742x/zeq742x-launch" "$desktop" || fail "the desktop entry does not run the launcher"
grep -qx "Icon=zeq742x" "$desktop" || fail "the desktop entry names no icon"
grep -qx "StartupWMClass=742XRTORVELIN" "$desktop" || fail "the desktop entry does not name the window's class"
[[ -x $launcher ]] || fail "the launcher is not executable"
sh -n "$launcher" || fail "the launcher is not a valid shell script"
grep -qx "program=/$folder/742XRTORVELIN" "$launcher" || fail "the launcher does not start /$folder/742XRTORVELIN"
grep -q "<allow_active>auth_admin</allow_active>" "$policy" || fail "the polkit action does not ask every time"
! grep -q "auth_admin_keep" "$policy" || fail "the polkit action keeps an authorisation"
[[ $depends == *pkexec* && $depends == *x11-utils* ]] || fail "the launcher's pkexec and xmessage are not declared"

# Without pkexec, or when pkexec ends 127 (no polkit agent) or 126 (refused), the
# launcher says why and ends with that status; a fake pkexec and xmessage on the PATH
# stand in (the message window is recorded, not shown).
mkdir -p "$tmp/fake"
printf '#!/bin/sh\necho "$*" >"%s/shown"\n' "$tmp" >"$tmp/fake/xmessage"
chmod +x "$tmp/fake/xmessage"
for case in missing:127 127:127 126:126 0:0; do
  pk=${case%%:*} want=${case##*:}
  rm -f "$tmp/fake/pkexec" "$tmp/shown"
  [[ $pk == missing ]] || { printf '#!/bin/sh\nexit %s\n' "$pk" >"$tmp/fake/pkexec"; chmod +x "$tmp/fake/pkexec"; }
  got=0
  env PATH="$tmp/fake" /bin/sh "$launcher" 2>/dev/null || got=$?
  [[ $got -eq $want ]] || fail "launcher with pkexec $pk ended $got, not $want"
  if [[ $want -ne 0 ]]; then
    [[ -s $tmp/shown ]] || fail "launcher with pkexec $pk showed no message"
  else
    [[ ! -e $tmp/shown ]] || fail "launcher showed a message after a good start"
  fi
done
echo "== the launcher says why pkexec failed"
grep -q "<annotate key=\"org.freedesktop.policykit.exec.path\">/$folder/742XRTORVELIN</annotate>" "$policy" ||
  fail "the polkit action is not for /$folder/742XRTORVELIN"
grep -q "<annotate key=\"org.freedesktop.policykit.exec.allow_gui\">true</annotate>" "$policy" ||
  fail "the polkit action does not keep the display"

# Under its own name the tool would end other copies running on this machine (even
# one in a PID namespace is seen, and ended, by copies outside it), so it runs as a
# copy under another name, beside the packaged one, through a link into the folder as
# /usr/bin's are.
cp "$program/742XRTORVELIN" "$program/742XRTORVELIN-under-test"
mkdir -p "$tmp/path" "$tmp/cwd"
tool="$tmp/path/742XRTORVELIN-under-test"
ln -s "$program/742XRTORVELIN-under-test" "$tool"
version=$("$tool" --version)
echo "== --version: $version"
[[ $version == *" Ver "* ]] || fail "--version printed: $version"

# A settings file of another version beside the executable: the tool says so, which
# shows it looked in its own folder, not in the link's or the current one.
printf '[version]\nver=22\n' >"$program/742XRTORVELIN.ini"
cp -r "$src/demo/machine" "$tmp/machine"
echo "== /D through the link on a copy of the demo machine"
status=0
(cd "$tmp/cwd" && ZEQIO_SIM="$tmp/machine" ZEQ_HEADLESS=1 "$tool" /D >"$tmp/out" 2>"$tmp/err") || status=$?
cat "$tmp/out"
[[ $status -eq 0 ]] || { cat "$tmp/err" >&2; fail "/D ended with $status"; }
hosts=$(grep -c "^Target Host\[" "$tmp/out" || true)
[[ $hosts -eq 4 ]] || fail "/D listed $hosts controllers, not the demo machine's 4"
grep -q "Please load property file" "$tmp/err" || { cat "$tmp/err" >&2; fail "the settings file beside the executable was not read"; }

# A program of the library's users, built from the packaged header, pkg-config file
# and library (pkg-config is told where the folder was unpacked).
cat >"$tmp/use_zeqio.c" <<'EOF'
#include <stdio.h>
#include <zeqio.h>
int main(void) {
    if (LoadZeqIODriver() == 0) return 1;
    printf("%08X\n", (unsigned)PCI_Read_DWORD(3, 0, 0, 0));
    UnloadZeqIODriver();
    return 0;
}
EOF
pc_flags=$(PKG_CONFIG_PATH="$program/lib/pkgconfig" pkg-config --define-variable=prefix="$program" --cflags --libs zeqio)
# shellcheck disable=SC2086
cc -o "$tmp/use_zeqio" "$tmp/use_zeqio.c" $pc_flags
ids=$(ZEQIO_SIM="$tmp/machine" "$tmp/use_zeqio")
echo "== a program using libzeqio.so reads bus 3's IDs: $ids"
[[ $ids == 07421D42 ]] || fail "expected 07421D42 from the demo machine's first controller"
echo "== package test passed"
