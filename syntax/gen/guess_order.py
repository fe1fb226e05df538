"""Pygments' guess_lexer as the engine carries it (syntax/guess/): the
lexers whose analyse_text is their own or inherited from a class other
than Lexer, in the order guess_lexer tries them (sorted by class name), each
with the heuristic it runs, named after the class that defines it. Imported
by gen_lexers.py, which calls write() with the shipped lexers' indices.

Writes, into the build tree:
- analysers.h: one declaration for each heuristic, which syntax/guess/
  analysers_*.cpp define;
- guess_order.cpp: the order (shipped index and heuristic of each lexer),
  the class names for the test tool, and the call of a heuristic by number.
"""

import importlib
import os

from pygments.lexer import Lexer
from pygments.lexers import _mapping


def owner(cls):
    """The class whose analyse_text cls runs."""
    return next(k for k in cls.__mro__ if 'analyse_text' in k.__dict__)


def order():
    """(class name, heuristic name) in guess_lexer's order."""
    out = []
    for key in sorted(_mapping.LEXERS):
        module = importlib.import_module(_mapping.LEXERS[key][0])
        cls = getattr(module, key)
        o = owner(cls)
        if o is Lexer:
            continue
        # The two Objective-C variants that a factory makes share one source
        # and one name.
        out.append((key, o.__name__))
    return out


def write(outdir, lexer_index, write_if_changed, header):
    rows = order()
    functions = sorted({f for _, f in rows})
    number = {f: i for i, f in enumerate(functions)}
    decl = [header,
            '// The heuristics of Pygments\' analyse_text, one for each class that\n'
            '// defines one, named after it: each takes the text and returns what\n'
            '// Pygments\' wrapped analyse_text returns (a score in [0.0, 1.0]).\n'
            '#pragma once\n\n#include <string_view>\n\n'
            'namespace murvex::syntax::guess {\n\n']
    decl += ['double %s(std::string_view text);\n' % f for f in functions]
    decl.append('\n}  // namespace murvex::syntax::guess\n')
    write_if_changed(os.path.join(outdir, 'analysers.h'), ''.join(decl))
    body = [header,
            '#include "syntax/gen/analysers.h"\n#include "syntax/guess/guess_order.h"\n\n'
            'namespace murvex::syntax::guess {\n\n'
            'const GuessEntry kGuessOrder[] = {\n']
    for key, f in rows:
        body.append('    {%d, %d},  // %s\n' % (lexer_index.get(key, -1), number[f], key))
    body.append('};\nconst size_t kGuessOrderCount = %d;\n\n' % len(rows))
    body.append('const char kGuessClassNames[] =\n')
    body += ['    "%s\\n"\n' % key for key, _ in rows]
    body.append('    ;\n\ndouble Analyse(uint16_t heuristic, std::string_view text) {\n'
                '  switch (heuristic) {\n')
    for f in functions:
        body.append('    case %d: return %s(text);\n' % (number[f], f))
    body.append('  }\n  return 0.0;\n}\n\n}  // namespace murvex::syntax::guess\n')
    write_if_changed(os.path.join(outdir, 'guess_order.cpp'), ''.join(body))
