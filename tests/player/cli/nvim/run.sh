#!/usr/bin/env bash
# Drives tavrin-cli lsp with Neovim's own client, headless, over a quest in Windows-1251 whose
# label lives in an included file; exits 77 (skipped) only when Neovim is not installed.
# Usage: run.sh TAVRIN_CLI
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v nvim >/dev/null || { echo "nvim is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Quest files as authors keep them: Windows-1251 with CR LF.
quest() { sed 's/$/\r/' | iconv -f utf-8 -t cp1251 >"$work/$1"; }
quest квест.qst <<'QUEST'
:start
pln Вы у калитки.
btn сад, В сад
goto сад
goto nowhere
end
include сад.qst
QUEST
quest сад.qst <<'QUEST'
:сад
pln Вы в саду.
xbtn сад, {pln Снова}, Ещё раз
btn start, Назад
end
QUEST

TAVRIN_CLI=$cli QUEST_DIR=$work timeout 120 \
  nvim --headless -u NONE -i NONE -n -c "luafile $here/client.lua"
