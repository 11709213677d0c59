"""Lists a PE file's resources by type and checks that the manifest is the only one."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    nsections = struct.unpack_from("<H", data, pe + 6)[0]
    optsize = struct.unpack_from("<H", data, pe + 20)[0]
    sections = pe + 24 + optsize
    for i in range(nsections):
        off = sections + 40 * i
        name = data[off:off + 8].rstrip(b"\0")
        vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, off + 8)
        if name == b".rsrc":
            break
    else:
        print("no resource section")
        return 1

    def directory(offset):
        named, ids = struct.unpack_from("<HH", data, rawptr + offset + 12)
        entries = []
        for k in range(named + ids):
            ident, target = struct.unpack_from("<II", data, rawptr + offset + 16 + 8 * k)
            entries.append((ident, target))
        return entries

    def leaves(offset):
        out = []
        for ident, target in directory(offset):
            if target & 0x80000000:
                out += leaves(target & 0x7FFFFFFF)
            else:
                rva, size = struct.unpack_from("<II", data, rawptr + target)
                out.append(data[rawptr + rva - vaddr: rawptr + rva - vaddr + size])
        return out

    types = directory(0)
    type_ids = [ident for ident, _ in types]
    if type_ids != [24]:
        print("resource types %s, expected only the manifest (24)" % type_ids)
        return 1
    blobs = leaves(0)
    if len(blobs) != 1 or b'requestedExecutionLevel level="asInvoker"' not in blobs[0]:
        print("expected one manifest asking for asInvoker")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
