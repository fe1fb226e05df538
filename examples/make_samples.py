#!/usr/bin/env python3
"""Writes one small sample file per rule of the example murvex.conf into the
directory given as the only argument, made with Python's standard library
alone (every format written by hand where the library has no writer), so that
the rules can be tried without fetching anything.

Each sample holds the marker text "murvex sample" where its format has room
for text, so that a test can tell the tool's real output from an error."""

import json
import os
import sqlite3
import struct
import sys
import wave
import zipfile
import zlib

MARK = "murvex sample"


def pdf_document(objects):
    """A PDF of the given object bodies, numbered from 1 (the first the
    catalogue), with the offsets of its xref table computed, so that every
    reader accepts it without repairing it."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


def pdf(path):
    # One page, one line of text in a base-14 font.
    stream = f"BT /F1 12 Tf 72 720 Td ({MARK} pdf) Tj ET".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]"
        b" /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    with open(path, "wb") as f:
        f.write(pdf_document(objects))


def png(path):
    # A 4x4 RGB image of one colour.
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    rows = b"".join(b"\0" + b"\xd0\x40\x20" * 4 for _ in range(4))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def wav(path):
    # A tenth of a second of silence, 8 kHz mono 16-bit PCM.
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\0\0" * 800)


def opendocument(path):
    # The stored "mimetype" member first is what identifies the format.
    content = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<office:document-content'
               ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
               ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
               ' office:version="1.2"><office:body><office:text>'
               f'<text:p>{MARK} odt</text:p>'
               '</office:text></office:body></office:document-content>')
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("content.xml", content, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<manifest:manifest xmlns:manifest='
                   '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                   '<manifest:file-entry manifest:full-path="/" manifest:media-type='
                   '"application/vnd.oasis.opendocument.text"/></manifest:manifest>',
                   compress_type=zipfile.ZIP_DEFLATED)


def docx(path):
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType='
                   '"application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns='
                   '"http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
                   '</Relationships>')
        z.writestr("word/document.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{w}">'
                   f'<w:body><w:p><w:r><w:t>{MARK} docx</w:t></w:r></w:p></w:body></w:document>')


def sqlite(path):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE murvex_sample (id INTEGER PRIMARY KEY, body TEXT)")
    db.commit()
    db.close()


def rar(path):
    # A RAR 4 archive holding one stored file: marker block, archive header,
    # file header, the data, end-of-archive block. Each header's CRC is the
    # low 16 bits of the CRC-32 of the header from its type byte on.
    def block(kind, flags, rest):
        body = struct.pack("<BHH", kind, flags, 7 + len(rest)) + rest
        return struct.pack("<H", zlib.crc32(body) & 0xFFFF) + body
    data = f"{MARK} rar\n".encode()
    name = b"murvex-sample.txt"
    dos_time = (45 << 25) | (3 << 21) | (5 << 16) | (14 << 11) | (7 << 5)  # 2025-03-05 14:07
    file_header = struct.pack("<IIBIIBBHI", len(data), len(data), 3, zlib.crc32(data),
                              dos_time, 20, 0x30, len(name), 0o100644) + name
    with open(path, "wb") as f:
        f.write(b"Rar!\x1a\x07\x00" + block(0x73, 0, b"\0" * 6) +
                block(0x74, 0x8000, file_header) + data + block(0x7B, 0x4000, b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)  # noqa: E731
    pdf(p("sample.pdf"))
    png(p("sample.png"))
    wav(p("sample.wav"))
    with open(p("sample.json"), "w") as f:
        json.dump({"name": MARK, "list": [1, 2, 3]}, f)
    with open(p("sample.md"), "w") as f:
        f.write(f"# {MARK} markdown\n\nSome *emphasis* and `code`.\n")
    os.makedirs(p("sample-dir/inner"), exist_ok=True)
    with open(p("sample-dir/murvex-sample.txt"), "w") as f:
        f.write(MARK + "\n")
    opendocument(p("sample.odt"))
    docx(p("sample.docx"))
    sqlite(p("sample.sqlite"))
    rar(p("sample.rar"))
    with open(p("murvex-sample.txt"), "w") as f:
        f.write(MARK + " zstd\n")


if __name__ == "__main__":
    main()
