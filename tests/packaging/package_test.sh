#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks its contents and its computed
# dependencies, and starts the programs extracted from it.
# Usage: package_test.sh BUILD_DIR WORK_DIR "PROGRAM..."
set -euo pipefail
build=$1 work=$2 programs=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
has() { grep -qx -- "$1" "$work/files" || fail "the package lacks $1"; }
for program in $programs; do
  has "/usr/bin/$program"
done
has /usr/share/applications/Tavrin/tavrin.desktop
has /usr/share/mime/packages/tavrin.xml
has /usr/share/icons/hicolor/scalable/apps/tavrin.svg
has /usr/share/icons/hicolor/scalable/mimetypes/text-x-urq-quest.svg
has /usr/share/metainfo/org.tavrin.Tavrin.metainfo.xml
has /usr/share/org.kde.syntax-highlighting/syntax/urq.xml
has /usr/share/man/man1/tavrin-cli.1
has /usr/share/tavrin/manual/index.html
has /usr/share/tavrin/manual/style.css
has /usr/share/tavrin/quests/demo.qst
has /usr/share/tavrin/quests/Страница/pismo.qst
has /usr/share/tavrin/quests/Картинки/sad.qst
has /usr/share/tavrin/quests/Картинки/garden.png
has /usr/share/tavrin/quests/Картинки/chirp.wav
has /usr/share/tavrin/quests/Инвентарь/kladovka.qst
if grep -q 'tavrin-uninstall.dat' "$work/files"; then
  fail "the package holds the uninstall information file"
fi

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libc6*) ;;
  *) fail "the dependencies were not computed from the programs: '$depends'" ;;
esac
[[ $depends == *qt6-translations-l10n* ]] ||
  fail "the package does not depend on Qt's translations: '$depends'"
grep -q '^Exec="/usr/bin/tavrin" %f$' <(dpkg-deb --fsys-tarfile "$deb" |
  tar -xOf - ./usr/share/applications/Tavrin/tavrin.desktop) ||
  fail "the packaged menu entry does not run /usr/bin/tavrin"

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  version=$("$program" --version) || fail "$name --version failed"
  [[ $version == "$name "* ]] || fail "$name --version printed '$version'"
done
echo "the package $(basename "$deb") is in order"
