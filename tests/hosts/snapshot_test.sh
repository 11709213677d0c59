#!/bin/bash
# The snapshot tool end to end: the real program on the headless host, in a given folder.
#   snapshot_test.sh SNAPSHOT [SCENE_DIR]
set -u
SNAPSHOT=$1
SCENE=${2:-}
[ -x "$SNAPSHOT" ] || { echo "SKIP: snapshot is not built"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/snapshot_test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Width and height from the PNG header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

# An empty folder: no models load, every pixel is the background, 0x6464C8 through 5:6:5.
mkdir "$WORK/empty"
(cd "$WORK/empty" && "$SNAPSHOT" --size 64x48 --frames 2 --out "$WORK/empty.png") 2>"$WORK/warnings" ||
  fail "empty folder"
# ... and says so, one line per model, without failing unless asked to.
for model in QuillastrovenObject QuillastrovenObject_1 QuillastrovenLand; do
  grep -qxF "snapshot: Object\\$model.x: D3DXERR_INVALIDDATA" "$WORK/warnings" || fail "no warning for $model.x"
done
[ "$(grep -c . "$WORK/warnings")" = 3 ] || fail "warnings: $(cat "$WORK/warnings")"
(cd "$WORK/empty" && "$SNAPSHOT" --strict --size 64x48 --frames 1 --out "$WORK/strict.png") 2>/dev/null &&
  fail "--strict accepted a run whose models did not load"
"$SNAPSHOT" --help | grep -q "^usage: snapshot" || fail "--help"
[ "$(png_size "$WORK/empty.png")" = 64x48 ] || fail "empty folder: size $(png_size "$WORK/empty.png")"
if command -v convert >/dev/null; then
  colours=$(convert "$WORK/empty.png" -format %c histogram:info:- | grep -c .)
  convert "$WORK/empty.png" -format %c histogram:info:- | grep -q '(99,101,197)' && [ "$colours" = 1 ] ||
    fail "empty folder: not all background"
fi

# The scene, turned by the mouse before frame 2: a different picture from the unturned one.
if [ -n "$SCENE" ]; then
  [ -d "$SCENE" ] || fail "no scene folder $SCENE"
  (cd "$SCENE" && "$SNAPSHOT" --size 160x120 --frames 2 --out "$WORK/a.png") || fail "scene"
  (cd "$SCENE" && "$SNAPSHOT" --size 160x120 --frames 2 --mouse 0,0 --mouse 200,0 --out "$WORK/b.png") ||
    fail "scene with mouse"
  cmp -s "$WORK/a.png" "$WORK/b.png" && fail "the mouse did not turn the view"
  (cd "$SCENE" && "$SNAPSHOT" --strict --size 64x48 --frames 1 --out "$WORK/c.png") 2>"$WORK/warnings" ||
    fail "--strict refused the scene"
  [ -s "$WORK/warnings" ] && fail "warnings for the scene: $(cat "$WORK/warnings")"
fi

# Misuse is refused with a message and no picture.
for args in "--frames 0 --out x.png" "--frames 1" "--frames 1 --mouse 1,2 --mouse 3,4 --out x.png" \
  "--size 10 --out x.png" "--bogus 1 --out x.png" "--device cpu --out x.png"; do
  # shellcheck disable=SC2086
  (cd "$WORK/empty" && "$SNAPSHOT" $args) 2>"$WORK/err" && fail "accepted: $args"
  grep -q "snapshot:" "$WORK/err" || fail "no message for: $args"
done
[ -e "$WORK/empty/x.png" ] && fail "a refused run wrote a picture"
echo "ok"
