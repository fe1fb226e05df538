"""The one Pygments release that murvex's tables are made from.

The lexer and style tables are Pygments' own data; another release has other
rules, names and colours, so tokens and styles would change with whatever the
build machine has installed. The build names the release it expects
(MURVEX_PYGMENTS_VERSION in syntax/CMakeLists.txt) and both generators refuse
any other.
"""

import os
import sys

import pygments


def require(expected):
    """Stops the generator with a message unless Pygments is release expected."""
    if pygments.__version__ != expected:
        sys.exit('%s: the tables are made from Pygments %s, but %s has Pygments %s (%s); '
                 'install that release (Debian 12: python3-pygments) or point '
                 'MURVEX_PYTHON at a python3 that has it'
                 % (os.path.basename(sys.argv[0]), expected, sys.executable,
                    pygments.__version__, os.path.dirname(pygments.__file__)))


if __name__ == '__main__':
    # pygments_version.py EXPECTED: the check alone, for the build's
    # configure step; prints the directory of Pygments' package.
    if len(sys.argv) != 2:
        sys.exit('usage: pygments_version.py PYGMENTS_VERSION')
    require(sys.argv[1])
    print(os.path.dirname(pygments.__file__))
