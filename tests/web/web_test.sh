#!/bin/bash
# web_test.sh SNAPSHOT SCENE_DIR: builds the page and checks it in headless chromium.
set -u
cd "$(dirname "$0")/../.."
for tool in em++ /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
/usr/bin/python3 -c "import websocket, PIL" 2>/dev/null ||
  { echo "SKIP: python3-websocket or python3-pil is missing (scripts/install-deps.sh)"; exit 77; }
scripts/web-demo.sh --no-serve || { echo "FAIL: the web build"; exit 1; }
node build-web/single/xfile_web_check.js tests/data/x || { echo "FAIL: the reader's web build"; exit 1; }
exec /usr/bin/python3 tests/web/browser_test.py --page build-web --snapshot "$1" --scene "$2" --size 640x480
