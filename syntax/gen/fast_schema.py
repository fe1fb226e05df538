"""The records of the fast-match data: one description for both sides.

The generator (gen_lexers.py) packs a rule's data with pack(); header()
writes fast_data.h, which gives the engine the same records as structs of
bytes, a Bytes() function for each (the fallback lexer's tables are made
with it) and the size of each, checked. A record's fields are bytes (size
1) or 128-bit maps of ASCII characters (size 16), in this order.
"""

# (name, what it is, fields as (name, size, meaning))
RECORDS = [
    ('FastRun', 'FastKind::kRun: one character of first, then any number of rest',
     [('first', 16, 'the characters that may begin the run'),
      ('rest', 16, 'the characters that may follow (none for a single character)')]),
    ('DelimitedHead', 'FastKind::kDelimited, first: then `runs` DelimitedRun, the opener '
     'and the closer (each a Text)',
     [('line_start', 1, '1 when the pattern begins with ^'),
      ('runs', 1, 'the number of runs before the opener'),
      ('group', 1, '1 when the delimited text is a group'),
      ('reserved', 1, '0')]),
    ('DelimitedRun', 'a run of a kDelimited rule',
     [('flags', 1, 'bit 0: the run is a group; bit 1: characters beyond ASCII may belong to it'),
      ('most', 1, 'its most characters (255: no limit)'),
      ('chars', 16, 'its ASCII characters')]),
    ('Text', 'a string of a rule: its length, then its bytes',
     [('len', 1, 'the number of bytes that follow')]),
    ('LiteralsHead', 'FastKind::kLiterals, first: then `strings` times a Text whose length '
     'byte is followed by `groups` (start, end) offset pairs and then the bytes',
     [('caseless', 1, '1 for a caseless rule (the strings are lowercased)'),
      ('groups', 1, 'the number of groups'),
      ('strings', 1, 'the number of strings'),
      ('reserved', 1, '0')]),
]
_FIELDS = {name: fields for name, _, fields in RECORDS}


def pack(record, **values):
    """The bytes of one record, its fields given by name."""
    out = bytearray()
    fields = _FIELDS[record]
    assert set(values) == {f for f, _, _ in fields}, (record, values)
    for field, size, _ in fields:
        value = values[field]
        if size == 1:
            out.append(value)
        else:
            assert len(value) == size, (record, field)
            out += value
    return bytes(out)


def header():
    """fast_data.h, the engine's view of the records."""
    out = ['''// The records of the fast-match data of the lexer tables (FastKind,
// engine/lexer_def.h), written by syntax/gen/fast_schema.py, which the
// generator packs the data with: do not edit. Every record is bytes, without
// padding; a rule's data sits at RuleDef::fast in its lexer's strings, where
// the engine copies a record out (ReadRecord) or points at a map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace murvex::syntax {

// A 128-bit map of ASCII characters: bit c % 8 of byte c / 8 for character c.
struct AsciiMap {
  uint8_t bits[16];
};
inline bool InAsciiMap(const uint8_t* bits, unsigned char c) { return (bits[c / 8] >> (c % 8)) & 1; }

// The record T at p.
template <typename T>
T ReadRecord(const char* p) {
  T r;
  std::memcpy(&r, p, sizeof r);
  return r;
}
''']
    for name, what, fields in RECORDS:
        out.append('\n// %s.\nstruct %s {\n' % (what, name))
        for field, size, meaning in fields:
            out.append('  %s %s;  // %s\n' % ('uint8_t' if size == 1 else 'AsciiMap', field, meaning))
        total = sum(s for _, s, _ in fields)
        out.append('};\nstatic_assert(sizeof(%s) == %d);\n' % (name, total))
        out.append('constexpr std::array<char, %d> Bytes(const %s& r) {\n' % (total, name))
        out.append('  std::array<char, %d> b{};\n  size_t at = 0;\n' % total)
        for field, size, _ in fields:
            if size == 1:
                out.append('  b[at++] = static_cast<char>(r.%s);\n' % field)
            else:
                out.append('  for (uint8_t x : r.%s.bits) b[at++] = static_cast<char>(x);\n' % field)
        out.append('  return b;\n}\n')
    out.append('\n}  // namespace murvex::syntax\n')
    return ''.join(out)


if __name__ == '__main__':
    import sys
    with open(sys.argv[1], 'w') as f:
        f.write(header())
