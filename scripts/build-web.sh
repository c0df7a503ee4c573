#!/usr/bin/env bash
# Builds the browser version of the game into build-web/play/: index.html,
# the .js/.wasm and the asset packages. Everything comes from Debian: the
# emscripten package, libcrypto and Box2D compiled from their source packages,
# header-only libraries, and the art rasterised by the host build.
#   scripts/build-web.sh     (installs what is missing; builds the host tree's
#                            assets and rasteriser first)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${QUILL_WEB_DIR:-build-web}
HOST=${QUILL_BUILD_DIR:-build}
JOBS=${QUILL_COMPILE_JOBS:-$(nproc)}
# Debian's emscripten runs its JS tools with the system node; this node may
# not look in Debian's module folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
scripts/install-deps.sh
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
DEPS=$OUT/deps
mkdir -p "$DEPS/include" "$DEPS/lib"

# 1. Sources of the C libraries, and libcrypto built for wasm (once).
scripts/web-sources.sh "$OUT/src" >/dev/null
OSSL=$(ls -d "$OUT"/src/openssl-*/ | head -1)
if [ ! -f "$DEPS/lib/libcrypto.a" ]; then
  echo "building libcrypto for the browser"
  (cd "$OSSL" &&
    ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-ui-console \
      no-sock no-tests no-afalgeng no-module CC=emcc AR=emar RANLIB=emranlib CFLAGS=-O2 >/dev/null &&
    make -s -j"$JOBS" build_generated >/dev/null && make -s -j"$JOBS" libcrypto.a >/dev/null)
  cp "$OSSL/libcrypto.a" "$DEPS/lib/"
fi
rm -rf "$DEPS/include/openssl" && cp -r "$OSSL/include/openssl" "$DEPS/include/"
ln -sfn "$(ls -d "$OUT"/src/box2d-*/ | head -1)" "$DEPS/box2d"
# Header-only libraries from their Debian packages: only their folders, so
# the host's C library headers never mix with emscripten's.
ln -sfn /usr/include/nlohmann "$DEPS/include/nlohmann"
ln -sfn /usr/include/stb "$DEPS/include/stb"

# 2. The game.
emcmake cmake -S . -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILL_WEB_DEPS="$DEPS" -DQUILL_COMPILE_JOBS="$JOBS" >/dev/null
cmake --build "$OUT/cmake" -j"$JOBS" --target quillmoor

# 3. The art, rasterised by the host build's own rasteriser (librsvg is not
#    in the browser), and the other assets as they are.
if [ -f "$HOST/build.ninja" ]; then
  cmake --build "$HOST" --target quillmoor-web-raster quill_assets quillmoor >/dev/null
else
  QUILL_BUILD_DIR=$HOST scripts/build.sh --target quillmoor-web-raster quill_assets quillmoor >/dev/null
fi
STAGE=$OUT/stage/first/assets
LATER=$OUT/stage/later/assets
rm -rf "$OUT/stage" && mkdir -p "$STAGE" "$LATER"
(cd "$HOST/assets" && find . -type f ! -name '*.svg' ! -path './CMakeFiles/*' ! -name '*.cmake' \
  -exec cp --parents {} "$STAGE/" \;)
"$HOST/bin/quillmoor-web-raster" "$HOST/assets" "$STAGE" "${QUILL_WEB_ART_SCALE:-1}" >/dev/null
# What the start, the login and the lobby show comes first; the sounds and the
# art of the rooms, rounds, shop and bonuses follow in the background (their
# names are known from the start: the empty markers and raster.txt stay).
(cd "$STAGE" &&
  find sound art/rooms art/collections art/round art/shop art/wheel art/reward art/tournament \
    art/level art/calendar art/cardselect art/promo -type f \( -name '*.png' -o -name '*.ogg' \
    -o -name '*.wav' \) ! -name 'thumbnail_*' -exec cp --parents {} "$LATER/" \; -delete)

# 4. The page: the program, the asset package and index.html with the
#    option names that take no value, read from the game's usage line.
PLAY=$OUT/play
rm -rf "$PLAY" && mkdir -p "$PLAY"
cp "$OUT/cmake/bin/quillmoor.js" "$OUT/cmake/bin/quillmoor.wasm" "$PLAY/"
python3 /usr/share/emscripten/tools/file_packager.py "$PLAY/quillmoor.data" \
  --preload "$STAGE@/assets" --js-output="$PLAY/quillmoor-data.js" --no-node >/dev/null 2>&1
python3 /usr/share/emscripten/tools/file_packager.py "$PLAY/quillmoor-later.data" \
  --preload "$LATER@/assets" --js-output="$PLAY/quillmoor-later-data.js" --no-node >/dev/null 2>&1
FLAGS=$("$HOST/bin/quillmoor" --help | head -1 | grep -o '\[--[a-z0-9-]*\]' |
  sed 's/^\[--//; s/\]$//; s/.*/"&"/' | paste -sd, -)
sed "s|/\*QUILL_FLAGS\*/\[\]|[$FLAGS]|" web/index.html >"$PLAY/index.html"
du -b "$PLAY"/* | sort -n
