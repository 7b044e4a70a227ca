#!/usr/bin/env python3
"""Does the built q208.exe carry the resources users and the system read?

    resources.py Q208_EXE VERSION

VERSION is the project's, as CMake has it (1.0.0). Checks the version block Explorer shows
(its texts, its numbers, its language and code page), the icon Explorer shows (one group of 16,
32, 48 and 256 pixels, each image whole) and the process manifest (long paths, no code page of
its own, the current look of the controls, awareness of the display's scale). Prints one "ok: ..." line per check
and "FAIL: ..." for each that fails; the exit code is 1 if any failed.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
ICON_SIZES = (16, 32, 48, 256)
RESOURCE_DIRECTORY = 2  # index in the optional header's data directories

WANT_STRINGS = {
    "FileDescription": "q208－破線な曲線",
    "ProductName": "q208",
    "OriginalFilename": "q208.exe",
    "InternalName": "q208",
    # FileVersion and ProductVersion are added from VERSION.
}
JAPANESE = 0x0411
UTF16 = 1200
WINDOWS_SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def resources(image):
    """Every resource in the image: {(type, name, language): bytes}, names as ids or texts."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    root_rva, _ = struct.unpack_from("<II", image, directories + 8 * RESOURCE_DIRECTORY)
    table = optional + optional_size
    spans = [struct.unpack_from("<8xIIII", image, table + 40 * k) for k in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in spans:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    root = offset(root_rva)

    def name(field):
        if not field & 0x80000000:
            return field
        at = root + (field & 0x7FFFFFFF)
        length = struct.unpack_from("<H", image, at)[0]
        return image[at + 2:at + 2 + 2 * length].decode("utf-16-le")

    def walk(at, path):
        named, ids = struct.unpack_from("<HH", image, at + 12)
        for k in range(named + ids):
            field, target = struct.unpack_from("<II", image, at + 16 + 8 * k)
            here = path + (name(field),)
            if target & 0x80000000:
                yield from walk(root + (target & 0x7FFFFFFF), here)
            else:
                data_rva, size = struct.unpack_from("<II", image, root + target)
                yield here, image[offset(data_rva):offset(data_rva) + size]

    return dict(walk(root, ()))


def align4(n):
    return (n + 3) & ~3


def version_block(data, at=0):
    """One block of VS_VERSIONINFO: (key, value bytes, children), each child a block."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = align4(key_end + 2)
    # Compilers differ on whether a text's length counts characters or bytes; a block with a text
    # has no children, so the text runs to the end of its block.
    value_end = end if text and value_length else value_at + value_length
    children, child = [], align4(value_end)
    while child < end:
        block = version_block(data, child)
        children.append(block)
        child = align4(child + struct.unpack_from("<H", data, child)[0])
    return key, data[value_at:value_end], children


def four_numbers(most, least):
    return most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF


class Report:
    def __init__(self):
        self.failed = 0

    def check(self, passed, what, why=""):
        if passed:
            print(f"ok: {what}")
        else:
            print(f"FAIL: {what}" + (f" ({why})" if why else ""))
            self.failed += 1


def check_version(report, found, version):
    blocks = [data for (kind, _, _), data in found.items() if kind == RT_VERSION]
    report.check(len(blocks) == 1, "one version resource", f"{len(blocks)} found")
    if len(blocks) != 1:
        return
    key, fixed, children = version_block(blocks[0])
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    report.check(key == "VS_VERSION_INFO" and signature == 0xFEEF04BD,
                 "the version resource is a VS_VERSION_INFO block")
    numbers = tuple(int(n) for n in version.split("."))
    numbers += (0,) * (4 - len(numbers))
    got_file, got_product = four_numbers(file_ms, file_ls), four_numbers(product_ms, product_ls)
    report.check(got_file == numbers and got_product == numbers,
                 f"the numeric file and product versions are {version}",
                 f"file {got_file}, product {got_product}")

    tables = {k: c for k, _, c in children if k == "StringFileInfo"}.get("StringFileInfo", [])
    translations = [v for k, _, c in children if k == "VarFileInfo"
                    for name, v, _ in c if name == "Translation"]
    pairs = [struct.unpack_from("<HH", v, at) for v in translations for at in range(0, len(v), 4)]
    report.check(pairs == [(JAPANESE, UTF16)],
                 "Translation names Japanese (0x0411) in UTF-16 (1200)", f"{pairs}")
    want_key = f"{JAPANESE:04X}{UTF16:04X}"
    strings = {name: value.decode("utf-16-le").split("\0")[0]
               for key, _, entries in tables if key.upper() == want_key
               for name, value, _ in entries}
    report.check(bool(strings), f"a string table {want_key} matches Translation",
                 f"tables {[key for key, _, _ in tables]}")
    want = dict(WANT_STRINGS, FileVersion=version, ProductVersion=version)
    for name, text in want.items():
        report.check(strings.get(name) == text, f"{name} is '{text}'", f"{strings.get(name)!r}")


def icon_image_size(image):
    """(width, height, bits per pixel) of one icon image, a PNG or a bitmap with its mask."""
    if image.startswith(b"\x89PNG\r\n\x1a\n"):
        width, height, depth, kind = struct.unpack_from(">IIBB", image, 16)
        return width, height, depth * {6: 4, 2: 3}.get(kind, 1)
    header, width, height, _, bits = struct.unpack_from("<IiiHH", image)
    if header != 40 or height != 2 * width:
        return None
    return width, width, bits


def check_icon(report, found):
    groups = {name: data for (kind, name, _), data in found.items() if kind == RT_GROUP_ICON}
    # Explorer shows the group that sorts first; the window loads group 1.
    report.check(list(groups) == [1], "one icon group, id 1", f"{list(groups)}")
    if 1 not in groups:
        return
    group = groups[1]
    _, kind, count = struct.unpack_from("<HHH", group)
    entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * k) for k in range(count)]
    images = {name: data for (kind_, name, _), data in found.items() if kind_ == RT_ICON}
    sizes = []
    for width, height, _, _, _, bits, length, image_id in entries:
        side = width or 256
        image = images.get(image_id, b"")
        whole = len(image) == length and icon_image_size(image) == (side, height or 256, 32)
        report.check(whole, f"the {side}-pixel icon is a whole 32-bit image of its size",
                     f"{len(image)} bytes of {length}, {icon_image_size(image) if image else None}")
        sizes.append(side)
    report.check(kind == 1 and sorted(sizes) == list(ICON_SIZES),
                 f"the icon group holds {', '.join(map(str, ICON_SIZES))} pixels", f"{sizes}")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def process_manifest(found):
    """The manifest the system reads for the process (type 24, id 1), or None."""
    return next(
        (data for (kind, name, _), data in found.items() if (kind, name) == (RT_MANIFEST, 1)), None)


def check_manifest(report, found, version):
    manifest = process_manifest(found)
    report.check(manifest is not None, "a process manifest (type 24, id 1)")
    if manifest is None:
        return
    root = ET.fromstring(manifest)
    elements = list(root.iter())

    identity = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    numbers = ".".join((version.split(".") + ["0"] * 4)[:4])
    report.check(identity is not None and identity.get("version") == numbers,
                 f"the manifest's assemblyIdentity version is {numbers}",
                 f"{None if identity is None else identity.get('version')!r}")

    long_paths = [e for e in elements if e.tag == f"{{{WINDOWS_SETTINGS_2016}}}longPathAware"]
    report.check(len(long_paths) == 1 and (long_paths[0].text or "").strip().lower() == "true",
                 "the manifest declares longPathAware true")

    # The exchange file is written in the system's ANSI code page, which a manifest could replace.
    code_pages = [e for e in elements if local(e.tag) == "activeCodePage"]
    report.check(not code_pages, "the manifest declares no activeCodePage")

    controls = [e for e in elements if local(e.tag) == "assemblyIdentity"
                and e.get("name") == "Microsoft.Windows.Common-Controls"
                and e.get("version") == "6.0.0.0"
                and e.get("publicKeyToken") == "6595b64144ccf1df"]
    report.check(len(controls) == 1, "the manifest depends on Common-Controls 6.0.0.0")


def check_display_scale(report, found):
    manifest = process_manifest(found)
    if manifest is None:
        return
    elements = list(ET.fromstring(manifest).iter())
    # Windows 10 1703 and later take the first awareness it knows from the list; older ones
    # read the 2005 setting, where "true/pm" means per monitor on 8.1 and system-wide before.
    awareness = [e for e in elements if e.tag == f"{{{WINDOWS_SETTINGS_2016}}}dpiAwareness"]
    first = (awareness[0].text or "").split(",")[0].strip().lower() if len(awareness) == 1 else ""
    report.check(first == "permonitorv2", "the manifest declares per-monitor awareness (v2)")
    older = [e for e in elements if local(e.tag) == "dpiAware"]
    report.check(len(older) == 1 and (older[0].text or "").strip().lower() == "true/pm",
                 "the manifest declares the older per-monitor fallback")


def main(exe, version):
    if not re.fullmatch(r"\d+(\.\d+){0,3}", version):
        print(f"FAIL: '{version}' is not a version of one to four numbers")
        return 1
    try:
        with open(exe, "rb") as f:
            found = resources(f.read())
    except (OSError, ValueError, struct.error) as e:
        print(f"FAIL: reading the resources of {exe} ({e})")
        return 1
    report = Report()
    check_version(report, found, version)
    check_manifest(report, found, version)
    check_display_scale(report, found)
    check_icon(report, found)
    return 1 if report.failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
