#!/usr/bin/env bash
# Unpacks the Debian source packages the browser build compiles itself
# (libcrypto for the cipher utilities, Box2D for the bubbles) into $1.
# Source entries are made from the machine's own binary apt entries.
set -euo pipefail
DEST=${1:?usage: web-sources.sh DEST}
mkdir -p "$DEST"
LIST=/etc/apt/sources.list.d/quill-deb-src.sources
if ! apt-get source --print-uris -qq openssl >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$LIST" ] && continue
    sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/;p' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${tmp}.list" || true
    [ -s "${tmp}.list" ] && $SUDO cp "${tmp}.list" /etc/apt/sources.list.d/quill-deb-src.list
    rm -f "${tmp}.list"
  fi
  [ -s "$tmp" ] && $SUDO cp "$tmp" "$LIST"
  rm -f "$tmp"
  $SUDO apt-get update -qq
fi
cd "$DEST"
for pkg in openssl box2d; do
  # The newest version the mirror still holds (a security update may list a
  # source that is not published yet).
  if ! ls "$pkg"_*.dsc >/dev/null 2>&1; then
    for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -rV); do
      apt-get source -qq --download-only "$pkg=$v" >/dev/null 2>&1 && break
      rm -f "$pkg"_*
    done
  fi
  ls -d "$pkg"-*/ >/dev/null 2>&1 || dpkg-source -x --no-check "$pkg"_*.dsc >/dev/null
done
ls -d openssl-*/ box2d-*/
