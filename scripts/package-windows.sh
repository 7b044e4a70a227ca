#!/usr/bin/env bash
# Makes what a Windows user downloads: build-windows/q208-windows.zip with q208.exe and the
# user guide, the guide in cp932 with CR LF line ends, which every Japanese Windows editor opens
# as it is. Build first: cmake --preset windows && cmake --build --preset windows.
set -euo pipefail
cd "$(dirname "$0")/.."

exe=build-windows/q208.exe
guide=packaging/はじめにお読みください.txt
zip=build-windows/q208-windows.zip
if [ ! -f "$exe" ]; then
  echo "$exe is missing: build it first (cmake --preset windows && cmake --build --preset windows)." >&2
  exit 1
fi

python3 - "$exe" "$guide" "$zip" <<'PY'
import os, sys, time, zipfile

exe, guide, out = sys.argv[1:4]
with open(guide, encoding="utf-8") as f:
    text = f.read()
# A character the code page lacks must stop the packaging, not turn into "?" in the guide.
body = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp932")

# The entries carry the build's own time, so the same build packs the same bytes.
stamp = time.localtime(os.path.getmtime(exe))[:6]
tmp = out + ".part"
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in (("q208.exe", open(exe, "rb").read()), (os.path.basename(guide), body)):
        info = zipfile.ZipInfo(name, stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, data)
os.replace(tmp, out)
print(f"{out}: {os.path.getsize(out)} bytes")
PY
