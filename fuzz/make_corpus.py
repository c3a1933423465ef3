#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small valid files.

    fuzz/make_corpus.py            (re)writes fuzz/corpus/dataset, fuzz/corpus/transfer and
                                   fuzz/corpus/vtk_bytes

A dataset seed is one byte string holding a grid file and its data file (the
layout is described in fuzz/ReaderInputs.h); a transfer seed is an XML file; a
VTK seed is a VTK file (XML or legacy) of a few cells.
Every seed is accepted by its reader; tests/robustness checks that.
"""
import math
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def dataset_input(dim_x, dim_y, scalars, xs, ys, record, y_fastest=False, swap=False,
                  extra=b""):
    order = ">" if swap else "<"
    header = ("SN4DB %d %d 1 %d 1 0.5" % (dim_x, dim_y, scalars)).encode().ljust(40, b" ")
    grid, data = bytearray(header), bytearray()
    outer, inner = (dim_x, dim_y) if y_fastest else (dim_y, dim_x)
    for a in range(outer):
        for b in range(inner):
            i, j = (a, b) if y_fastest else (b, a)
            grid += struct.pack(order + "3f", xs[i], ys[j], 0.0)
            values = list(record(i, j))
            values += [0.0] * (3 + scalars - len(values))
            data += struct.pack(order + "%df" % len(values), *values)
    word = len(grid) | (0x80000000 if swap else 0)
    return struct.pack("<I", word) + bytes(grid) + bytes(data) + extra


def vortex(i, j, n=5):
    x, y = i - (n - 1) / 2.0, j - (n - 1) / 2.0
    return (-y, x, 0.0, math.hypot(x, y))


DATASETS = {
    "x_fastest_3x2_one_channel": dataset_input(
        3, 2, 1, [0, 1, 2], [0, 1], lambda i, j: (i + 1, j - 1, 0, i * j)),
    "y_fastest_3x3": dataset_input(
        3, 3, 0, [0, 0.5, 1], [0, 0.5, 1], lambda i, j: (1, 0.5 * j, 0), y_fastest=True),
    "big_endian_2x2_two_channels": dataset_input(
        2, 2, 2, [-1, 1], [-1, 1], lambda i, j: (j, -i, 0, 1, 2), swap=True),
    "one_column_1x4": dataset_input(
        1, 4, 0, [0], [0, 1, 2, 3], lambda i, j: (0, 1, 0)),
    "one_row_4x1": dataset_input(
        4, 1, 1, [0, 1, 2, 3], [0], lambda i, j: (1, 0, 0, i)),
    "vortex_5x5": dataset_input(
        5, 5, 1, [0, 1, 2, 3, 4], [0, 1, 2, 3, 4], vortex),
    "repeated_coordinates_3x3": dataset_input(
        3, 3, 0, [0, 1, 1], [0, 0, 2], lambda i, j: (i, j, 0)),
    "extra_bytes_2x2": dataset_input(
        2, 2, 0, [0, 1], [0, 1], lambda i, j: (1, 1, 0), extra=b"\0\0\x80\x7f trailing"),
}

POINT = '    <ColorPoint>\n        <Position x="%s" y="%s" />\n' \
        '        <Color red="%s" green="%s" blue="%s" alpha="%s" />\n    </ColorPoint>\n'


def transfer(points, declaration='<?xml version="1.0" ?>\n'):
    body = "".join(POINT % p for p in points)
    return (declaration + "<TransferFunction>\n" + body + "</TransferFunction>\n").encode()


TRANSFERS = {
    "default.xml": transfer([(0, 100, 0, 0, 0, 255), (512, 0, 255, 255, 255, 255)]),
    "unsorted_points.xml": transfer([(400, 20, 255, 0, 0, 255), (12, 90, 0, 0, 255, 128),
                                     (250, 50, 0, 255, 0, 0)]),
    "clamped_and_signed.xml": transfer([(-5, 130, 300, -1, " 7", "9.5"), (700, -3, 1, 2, 3, 4)]),
    "empty_root.xml": b'<?xml version="1.0" ?>\n<TransferFunction />\n',
    "comments_cdata_crlf.xml": (
        '\ufeff<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
        "<!-- written by hand -->\r\n<Ramp>\r\n"
        '  <P><At v="128"/><![CDATA[<not a point>]]><!-- note --><C r="1" g="2" b="3" a="4" extra="5"/></P>\r\n'
        "  <Empty/>\r\n</Ramp>\r\n").encode("utf-8"),
}


def vtu(point_arrays, cell_arrays, appended=False):
    """Two triangles and a quadrilateral on 5 points, arrays as (name, components, values)."""
    points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0.5, 0)]
    connectivity, offsets, types = [0, 1, 2, 0, 2, 3, 1, 4, 2], [3, 6, 9], [5, 5, 5]
    blocks = []

    def array(kind, name, components, values):
        attributes = 'type="%s"%s NumberOfComponents="%d"' % (
            kind, ' Name="%s"' % name if name else "", components)
        if not appended:
            return '<DataArray %s format="ascii">%s</DataArray>\n' % (attributes, " ".join(str(v) for v in values))
        code = {"Float32": "f", "Int32": "i", "UInt8": "B"}[kind]
        raw = struct.pack("<%d%s" % (len(values), code), *values)
        offset = sum(len(b) for b in blocks)
        blocks.append(struct.pack("<I", len(raw)) + raw)
        return '<DataArray %s format="appended" offset="%d"/>\n' % (attributes, offset)

    text = ('<?xml version="1.0"?>\n<VTKFile type="UnstructuredGrid" version="0.1" byte_order="LittleEndian">\n'
            '<UnstructuredGrid><Piece NumberOfPoints="5" NumberOfCells="3">\n<PointData>\n')
    text += "".join(array("Float32", n, c, v) for n, c, v in point_arrays)
    text += "</PointData>\n<CellData>\n" + "".join(array("Float32", n, c, v) for n, c, v in cell_arrays)
    text += "</CellData>\n<Points>\n" + array("Float32", None, 3, [c for p in points for c in p]) + "</Points>\n"
    text += ("<Cells>\n" + array("Int32", "connectivity", 1, connectivity) + array("Int32", "offsets", 1, offsets)
             + array("UInt8", "types", 1, types) + "</Cells>\n</Piece></UnstructuredGrid>\n")
    if appended:
        return (text.encode() + b'<AppendedData encoding="raw">_' + b"".join(blocks)
                + b"\n</AppendedData>\n</VTKFile>\n")
    return (text + "</VTKFile>\n").encode()


VELOCITY = ("U", 3, [1, 0, 0, 0.5, 0.5, 0, 0, 1, 0, -1, 0, 0, 2, 2, 0])
VTK_FILES = {
    "triangles_points_and_cells.vtu": vtu([VELOCITY, ("p", 1, [0, 1, 2, 3, 4])], [("cellIndex", 1, [0, 1, 2])]),
    "triangles_appended.vtu": vtu([VELOCITY], [("q", 1, [5, 6, 7])], appended=True),
    "image.vti": ('<?xml version="1.0"?>\n<VTKFile type="ImageData" version="0.1">\n'
                  '<ImageData WholeExtent="0 2 0 1 0 0" Origin="0 0 0" Spacing="0.5 1 1">'
                  '<Piece Extent="0 2 0 1 0 0"><PointData>'
                  '<DataArray type="Float32" Name="velocity" NumberOfComponents="2" format="ascii">'
                  '1 0 1 1 0 1 -1 0 0 0 2 2</DataArray></PointData><CellData>'
                  '<DataArray type="Float64" Name="c" format="ascii">1 2</DataArray></CellData>'
                  '</Piece></ImageData>\n</VTKFile>\n').encode(),
    "legacy_polygons.vtk": ("# vtk DataFile Version 3.0\nseed\nASCII\nDATASET POLYDATA\n"
                            "POINTS 4 float\n0 0 0 1 0 0 1 1 0 0 1 0\nPOLYGONS 1 5\n4 0 1 2 3\n"
                            "POINT_DATA 4\nVECTORS U float\n1 0 0 1 1 0 0 1 0 0 0 0\n"
                            "CELL_DATA 1\nSCALARS p float 1\nLOOKUP_TABLE default\n7\n").encode(),
    "volume.vti": ('<?xml version="1.0"?>\n<VTKFile type="ImageData" version="0.1">\n'
                   '<ImageData WholeExtent="0 1 0 1 0 2" Origin="0 0 0" Spacing="1 1 1">'
                   '<Piece Extent="0 1 0 1 0 2"><PointData>'
                   '<DataArray type="Float32" Name="U" NumberOfComponents="3" format="ascii">'
                   + " ".join(["1 0 0"] * 12) + '</DataArray></PointData>'
                   '</Piece></ImageData>\n</VTKFile>\n').encode(),
}


def write_all(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    write_all(os.path.join(here, "corpus", "dataset"), DATASETS)
    write_all(os.path.join(here, "corpus", "transfer"), TRANSFERS)
    write_all(os.path.join(here, "corpus", "vtk_bytes"), VTK_FILES)
