#!/bin/sh
# Registers the built game with the desktop: a menu entry, and the
# "quillmoor:" link type, so a clicked invite link starts the game with it.
#   scripts/install-desktop.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
game="$(cd "$build" && pwd)/bin/quillmoor"
[ -x "$game" ] || { echo "install-desktop: $game is not built" >&2; exit 1; }
case "$game" in
  *[!A-Za-z0-9._/-]*) echo "install-desktop: the path $game needs quoting; build elsewhere" >&2; exit 1 ;;
esac
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
entry="$apps/quillmoor.desktop"
cat > "$entry" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quillmoor
Comment=75-ball bingo
Exec=$game --open-url %u
Terminal=false
Categories=Game;
MimeType=x-scheme-handler/quillmoor;
DESKTOP
xdg-mime default quillmoor.desktop x-scheme-handler/quillmoor
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
echo "install-desktop: quillmoor: links open $game"
