#!/usr/bin/env bash
# Installs into a temporary prefix and checks what the desktop reads there: the menu entries
# and the metainfo pass their validators, every icon they name is installed, and a MIME
# database built from the installed definition gives each quest and saved-game file its type,
# and KDE's syntax engine finds the quest highlighting.
# Usage: desktop_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "install failed"; }
share=$prefix/share

entries=("$share"/applications/Tavrin/*.desktop)
[ -e "$share/applications/Tavrin/tavrin.desktop" ] || fail "no menu entry for tavrin"
if [ -x "$prefix/bin/orvane" ]; then
  [ -e "$share/applications/Tavrin/orvane.desktop" ] || fail "no menu entry for orvane"
fi
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "$entry is not a valid menu entry"
  exec_path=$(sed -n 's/^Exec="\(.*\)" %f$/\1/p' "$entry")
  [ "$exec_path" = "$prefix/bin/$(basename "$entry" .desktop)" ] || fail "$entry runs '$exec_path'"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry names the missing icon $icon"
done
grep -q '^MimeType=text/x-urq-quest;application/x-urq-quest-coded;application/x-urq-saved-game;$' \
  "$share/applications/Tavrin/tavrin.desktop" || fail "tavrin's entry does not open the quest types"

metainfo=("$share"/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "no metainfo"
appstreamcli validate --no-net "${metainfo[0]}" || fail "the metainfo is not valid"

# A MIME database of our definition alone, as the system's trigger would build it.
mime=$work/mime-home
mkdir -p "$mime/mime/packages"
cp "$share/mime/packages/tavrin.xml" "$mime/mime/packages/"
update-mime-database "$mime/mime"
files=$work/files
mkdir -p "$files"
printf ':start\r\npln Привет\r\nend\r\n' >"$files/quest.qst"
printf 'a=1\r\nPrintLn x\r\nend' >"$files/game.qsv"
printf '\x03\xfa\x11\x80\x00\x7f' >"$files/packed.qs3"
printf '\xc1\x9e\x07\x00\xd5' >"$files/secret.QS1"
declare -A expected=(
  [quest.qst]=text/x-urq-quest
  [game.qsv]=application/x-urq-saved-game
  [packed.qs3]=application/x-urq-quest-coded
  [secret.QS1]=application/x-urq-quest-coded
)
for name in "${!expected[@]}"; do
  type=$(XDG_DATA_HOME=$mime XDG_DATA_DIRS=$mime gio info -a standard::content-type "$files/$name" |
         sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "${expected[$name]}" ] || fail "$name has the type '$type', not ${expected[$name]}"
  icon=${expected[$name]/\//-}
  [ -f "$share/icons/hicolor/scalable/mimetypes/$icon.svg" ] || fail "no icon for ${expected[$name]}"
done
# KDE's syntax engine finds the quest highlighting where it was installed.
if command -v kate-syntax-highlighter >/dev/null; then
  # Read whole first: grep -q leaving early would end the lister by SIGPIPE under pipefail.
  syntaxes=$(XDG_DATA_HOME=$work/no-home XDG_DATA_DIRS=$share kate-syntax-highlighter --list)
  grep -qx URQ <<<"$syntaxes" ||
    fail "KDE's syntax engine does not find the installed quest highlighting"
fi
echo "menu entries, metainfo, file types and highlighting are in order"
