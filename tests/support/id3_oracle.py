#!/usr/bin/python3
"""ID3 test files and a second opinion on them, through mutagen.

    id3_oracle.py make CASE BASE OUT   writes OUT: the tag of CASE in front of BASE (an MP3
                                       without a tag, e.g. ffmpeg -id3v2_version 0)
    id3_oracle.py read FILE            prints what mutagen reads as JSON: {"version": 3|4,
                                       "texts": {id: [values]}, "ids": [every frame id in order]}
    id3_oracle.py cases                prints the names of the cases, one a line
    id3_oracle.py seeds DIR            writes every case over a short silent MP3 into DIR, and
                                       the footer case cut at every offset of its tag (the
                                       seeds of the ID3 fuzz target)

mutagen writes the ordinary cases; the ones it does not write (version 2.2, unsynchronisation,
an extended header, a footer, compressed and grouped frames) are built byte by byte here.
"""

import json
import shutil
import struct
import sys
import zlib

from mutagen import id3

JPEG = b"\xff\xd8\xff\xe0" + b"\x00\x10JFIF\x00" + bytes(range(256)) * 4
PNG = b"\x89PNG\r\n\x1a\n" + bytes(64)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(fid, body, version=4, flags=b"\x00\x00"):
    size = syncsafe(len(body)) if version == 4 else struct.pack(">I", len(body))
    return fid + size + flags + body


def tag(frames, version=4, flags=0, padding=64, footer=False):
    body = b"".join(frames) + bytes(padding)
    head = b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body))
    out = head + body
    if footer:
        out += b"3DI" + bytes([version, 0, flags]) + syncsafe(len(body))
    return out


def with_mutagen(base, out, version, frames, padding=None, nul_separated=False):
    shutil.copyfile(base, out)
    tags = id3.ID3()
    for f in frames:
        tags.add(f)
    if version == 3:
        tags.update_to_v23()
    kwargs = {"v2_version": version}
    if nul_separated:
        # Several values of a version 2.3 frame apart by NUL, as 2.4 has them, instead of "/".
        kwargs["v23_sep"] = None
    if padding is not None:
        kwargs["padding"] = lambda info: padding
    tags.save(out, **kwargs)


def fields(enc, year_frame, year="1999"):
    return [
        id3.TIT2(encoding=enc, text=["Song"]),
        id3.TPE1(encoding=enc, text=["Björk"]),
        id3.TALB(encoding=enc, text=["Début"]),
        id3.TPE2(encoding=enc, text=["Various"]),
        id3.TCON(encoding=enc, text=["Rock"]),
        year_frame(encoding=enc, text=[year]),
        id3.TRCK(encoding=enc, text=["3/12"]),
    ]


def extras():
    return [
        id3.TXXX(encoding=3, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.50 dB"]),
        id3.COMM(encoding=3, lang="eng", desc="", text=["a comment"]),
        id3.USLT(encoding=3, lang="eng", desc="", text="First line\nSecond line"),
        id3.SYLT(encoding=3, lang="eng", format=2, type=1, desc="",
                 text=[("one", 1000), ("two", 2000)]),
        id3.APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=JPEG),
    ]


def make(case, base, out):
    audio = open(base, "rb").read()
    raw = None
    if case == "v23_latin1":
        with_mutagen(base, out, 3, fields(0, id3.TYER))
    elif case == "v23_utf16":
        with_mutagen(base, out, 3, fields(1, id3.TYER) + extras())
    elif case == "v23_multi":
        with_mutagen(base, out, 3, [id3.TIT2(encoding=1, text=["Song"]),
                                    id3.TCON(encoding=1, text=["Rock", "Pop"]),
                                    id3.TPE1(encoding=1, text=["Ann", "Bob"])])
    elif case == "v23_from_v24_year":
        # update_to_v23 turns the 2.4 year into TYER.
        with_mutagen(base, out, 3, [id3.TIT2(encoding=0, text=["Song"]),
                                    id3.TDRC(encoding=0, text=["2001"])])
    elif case == "v24_utf8":
        with_mutagen(base, out, 4, fields(3, id3.TDRC) + extras())
    elif case == "v24_utf16":
        with_mutagen(base, out, 4, fields(1, id3.TDRC))
    elif case == "v24_utf16be":
        with_mutagen(base, out, 4, fields(2, id3.TDRC))
    elif case == "v24_multi_utf16":
        # Every value carries its own byte-order mark.
        with_mutagen(base, out, 4, [id3.TIT2(encoding=1, text=["Song"]),
                                    id3.TCON(encoding=1, text=["Rock", "Pop", "Jazz"])])
    elif case == "v24_multi_utf8":
        with_mutagen(base, out, 4, [id3.TCON(encoding=3, text=["Rock", "Pop"]),
                                    id3.TPE1(encoding=3, text=["Ann", "Bob"])])
    elif case == "rows_v24":
        # The song rows' cases (not oracle cases: FFmpeg keeps only the first values).
        with_mutagen(base, out, 4, [id3.TIT2(encoding=3, text=["Many Four"]),
                                    id3.TPE1(encoding=3, text=["Ann", "Bob"]),
                                    id3.TCON(encoding=3, text=["Rock", "Pop", "ジャズ"])])
    elif case == "rows_v23":
        with_mutagen(base, out, 3, [id3.TIT2(encoding=1, text=["Many Three"]),
                                    id3.TPE1(encoding=1, text=["Cy", "Di"]),
                                    id3.TCON(encoding=1, text=["Pop", "ジャズ"])],
                     nul_separated=True)
    elif case == "rows_v23_genre_code":
        # Built by hand: mutagen writes a genre reference as its name.
        raw = tag([frame(b"TIT2", b"\x00Code", 3), frame(b"TCON", b"\x00(17)", 3)], 3)
    elif case == "rows_v23_genre_refined":
        raw = tag([frame(b"TIT2", b"\x00Refined", 3), frame(b"TCON", b"\x00(17)Rock", 3)], 3)
    elif case == "v24_png_no_padding":
        with_mutagen(base, out, 4, [id3.TIT2(encoding=3, text=["Song"]),
                                    id3.APIC(encoding=3, mime="image/png", type=3, desc="c",
                                             data=PNG),
                                    id3.APIC(encoding=3, mime="image/jpeg", type=4, desc="b",
                                             data=JPEG)], padding=0)
    elif case == "v24_other_year":
        # A 2.3 year frame in a 2.4 tag is just another frame.
        raw = tag([frame(b"TIT2", b"\x03Song"), frame(b"TYER", b"\x001999")])
    elif case == "v23_other_year":
        raw = tag([frame(b"TIT2", b"\x00Song", 3), frame(b"TDRC", b"\x002001", 3)], 3)
    elif case == "v24_footer":
        raw = tag([frame(b"TIT2", b"\x03Song"), frame(b"TPE1", b"\x03Band")], footer=True,
                  flags=0x10)
    elif case == "v24_compressed_other":
        body = zlib.compress(b"\x03\x00REPLAYGAIN\x00-1 dB")
        raw = tag([frame(b"TIT2", b"\x03Song"),
                   frame(b"TXXX", syncsafe(17) + body, 4, b"\x00\x09")])
    elif case == "v23_compressed_other":
        body = zlib.compress(b"\x00eng\x00a comment")
        raw = tag([frame(b"TIT2", b"\x00Song", 3),
                   frame(b"COMM", struct.pack(">I", 14) + body, 3, b"\x00\x80")], 3)
    elif case == "v22":
        raw = b"ID3\x02\x00\x00" + syncsafe(16) + b"TT2\x00\x00\x05\x00Song" + bytes(6)
    elif case == "unsync":
        raw = tag([frame(b"TIT2", b"\x03Song")], flags=0x80)
    elif case == "extended_header":
        raw = tag([syncsafe(6) + b"\x01\x00" + frame(b"TIT2", b"\x03Song")], flags=0x40)
    elif case == "v24_compressed_title":
        body = zlib.compress(b"\x03Song")
        raw = tag([frame(b"TIT2", syncsafe(5) + body, 4, b"\x00\x09")])
    elif case == "v24_grouped_title":
        raw = tag([frame(b"TIT2", b"\x02\x03Tune", 4, b"\x00\x40")])
    elif case == "v23_grouped_title":
        raw = tag([frame(b"TIT2", b"\x02\x00Tune", 3, b"\x00\x20")], 3)
    else:
        sys.exit("unknown case " + case)
    if raw is not None:
        open(out, "wb").write(raw + audio)


CASES = ["v23_latin1", "v23_utf16", "v23_multi", "v23_from_v24_year", "v24_utf8", "v24_utf16",
         "v24_utf16be", "v24_multi_utf16", "v24_multi_utf8", "v24_png_no_padding",
         "v24_other_year", "v23_other_year", "v24_footer", "v24_compressed_other",
         "v23_compressed_other", "v22", "unsync", "extended_header", "v24_compressed_title",
         "v24_grouped_title", "v23_grouped_title"]


def read(path):
    tags = id3.ID3(path, translate=False)
    texts = {}
    ids = []
    for key, f in tags.items():
        ids.append(f.FrameID)
        if isinstance(f, id3.TextFrame) and not isinstance(f, id3.TXXX):
            texts[f.FrameID] = [str(t) for t in f.text]
    print(json.dumps({"version": tags.version[1], "texts": texts, "ids": ids},
                     ensure_ascii=False))


def seeds(folder):
    import os
    import subprocess
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, "base.mp3")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "anullsrc=r=8000:cl=mono", "-t", "0.1", "-c:a", "libmp3lame", "-b:a", "8k",
                    "-id3v2_version", "0", base], check=True)
    for case in CASES:
        make(case, base, os.path.join(folder, case + ".mp3"))
    whole = open(os.path.join(folder, "v24_footer.mp3"), "rb").read()
    for cut in range(0, 120):
        open(os.path.join(folder, "cut_%03d.mp3" % cut), "wb").write(whole[:cut])


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 3 and sys.argv[1] == "read":
        read(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "seeds":
        seeds(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == "cases":
        print("\n".join(CASES))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
