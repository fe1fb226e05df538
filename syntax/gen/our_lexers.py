"""Lexers of ours for files that Pygments has no lexer for.

System tables and logs, ssh's and git's files, .env files, Vue and Svelte
components, Org mode, Textile, Rego and a few more. They are Pygments
RegexLexer classes, which the generator reads like Pygments' own and which
Pygments runs as the reference for the engine's tokens. Every rule works on
what it sees at the point it is tried: none needs the whole file.

Their file-name patterns must not match what a Pygments pattern matches;
the generator checks it (extra_names.check).
"""

from pygments.lexer import RegexLexer, bygroups, include, inherit, using, words
from pygments.lexers.html import HtmlLexer
from pygments.lexers.javascript import JavascriptLexer
from pygments.lexers.diff import DiffLexer
from pygments.lexers.shell import BashLexer
from pygments.token import (Comment, Generic, Keyword, Name, Number, Operator, Punctuation,
                            String, Text, Whitespace)

# An IPv4 or IPv6 address, as a whole word.
IP = r'(?:\d{1,3}(?:\.\d{1,3}){3}|[0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){2,7}(?:%\w+)?)(?![\w:.])'


class FstabLexer(RegexLexer):
    """/etc/fstab, crypttab and mtab: a device, then fields by column."""
    name = 'fstab'
    aliases = ['fstab', 'crypttab', 'mtab']
    filenames = ['fstab', 'crypttab', 'mtab']

    tokens = {
        'root': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace),
            (r'#.*', Comment.Single),
            (r'\S+', String, 'mount-point'),
        ],
        'field': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'#.*', Comment.Single),
        ],
        'mount-point': [
            include('field'),
            (r'\S+', Name.Variable, ('#pop', 'type')),
        ],
        'type': [
            include('field'),
            (r'(\S+)([ \t]+)', bygroups(Keyword.Type, Whitespace), ('#pop', 'options')),
            (r'\S+', Keyword.Type),
        ],
        'options': [
            (r'[ \t]+', Whitespace, ('#pop', 'numbers')),
            (r'\n', Whitespace, '#pop'),
            (r'([^\s,=]+)(=)', bygroups(Name.Attribute, Operator), 'option-value'),
            (r'[^\s,=]+', Name.Attribute),
            (r',', Punctuation),
        ],
        'option-value': [
            (r'[^\s,]+', String, '#pop'),
            (r'', Text, '#pop'),
        ],
        'numbers': [
            include('field'),
            (r'\d+\b', Number.Integer),
            (r'\S+', Text),
        ],
    }


class HostsLexer(RegexLexer):
    """/etc/hosts: an address, then its names."""
    name = 'hosts'
    aliases = ['hosts']
    filenames = ['hosts', 'hosts.allow', 'hosts.deny']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (IP, Number, 'names'),
            (r'[^\s#:]+(?=:)', Name.Function, 'names'),  # hosts.allow: daemon list
            (r'\S+', Text, 'names'),
        ],
        'names': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'#.*', Comment.Single),
            (r'[:,]', Punctuation),
            (IP, Number),
            (r'[^\s#:,]+', Name.Variable),
        ],
    }


class SshConfigLexer(RegexLexer):
    """ssh_config and sshd_config: a keyword, then its arguments."""
    name = 'SSH config'
    aliases = ['ssh-config', 'sshd-config']
    filenames = ['ssh_config', 'sshd_config', '*.ssh_config', '*.sshd_config']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'(?i)(host|match)\b', Keyword.Namespace, 'arguments'),
            (r'[A-Za-z][A-Za-z0-9]*', Name.Attribute, 'arguments'),
            (r'\S+', Text),
        ],
        'arguments': [
            (r'[ \t]+', Whitespace),
            (r'=', Operator),
            (r'\n', Whitespace, '#pop'),
            (r'#.*', Comment.Single),
            (r'(?i)(yes|no|none|any|all|ask|auto|confirm|always|never)\b', Keyword.Constant),
            (r'"[^"\n]*"', String.Double),
            (r'%[%A-Za-z]', String.Interpol),
            (r'\$\{\w+\}', String.Interpol),
            (IP + r'(?:/\d+)?', Number),
            (r'\d+[smhdw]?\b', Number.Integer),
            (r',', Punctuation),
            (r'[^\s",%#$]+', String),
            (r'[%$]', String),
        ],
    }


class SshKeysLexer(RegexLexer):
    """authorized_keys, known_hosts and public keys: options or host names,
    a key type, the key, a comment."""
    name = 'SSH keys'
    aliases = ['authorized-keys', 'known-hosts']
    filenames = ['authorized_keys', 'authorized_keys2', 'known_hosts', 'known_hosts.old',
                 'ssh_known_hosts', '*.pub']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'@[\w-]+', Keyword),
            (r'(?:ssh|ecdsa|sk|rsa)-[\w.@-]+(?=[ \t])', Keyword.Type, 'key'),
            (r'"(?:\\.|[^"\\\n])*"', String.Double),
            (r'\|1\|[^\s,]+', String.Other),  # a hashed host name
            (r'[\w.-]+(?==)', Name.Attribute),
            (r'[=,!]', Operator),
            (r'[^\s=,"!]+', Name.Variable),
        ],
        'key': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'[A-Za-z0-9+/]+=*', String.Other, ('#pop', 'comment')),
        ],
        'comment': [
            (r'\n', Whitespace, '#pop'),
            (r'.+', Comment.Single),
        ],
    }


class ResolvConfLexer(RegexLexer):
    """resolv.conf: keywords and their arguments."""
    name = 'resolv.conf'
    aliases = ['resolv']
    filenames = ['resolv.conf']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'[#;].*', Comment.Single),
            (words(('nameserver', 'domain', 'search', 'sortlist', 'options'), suffix=r'\b'),
             Keyword, 'arguments'),
            (r'\S+', Text, 'arguments'),
        ],
        'arguments': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'[#;].*', Comment.Single),
            (IP + r'(?:/[\d.]+)?', Number),
            (r'([\w-]+)(:)(\d+)', bygroups(Name.Attribute, Punctuation, Number.Integer)),
            (r'\S+', Name.Variable),
        ],
    }


class LogLexer(RegexLexer):
    """Logs: syslog's lines and plain *.log files. Timestamps, host and
    program at a line's start, levels, addresses, numbers and strings in its
    message."""
    name = 'Log'
    aliases = ['log', 'syslog']
    filenames = ['*.log', 'syslog', 'syslog.[0-9]', '*.log.[0-9]']

    tokens = {
        'root': [
            # syslog: "Dec 20 21:50:44 host program[pid]:"
            (r'^([A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d)( +)([\w.-]+)( +)'
             r'([\w./@-]+)(?:(\[)(\d+)(\]))?(:)',
             bygroups(Number, Whitespace, Name.Variable, Whitespace, Name.Function,
                      Punctuation, Number.Integer, Punctuation, Punctuation)),
            # ISO 8601 and the like: "2026-12-20T21:50:44.123+01:00"
            (r'\d{4}-\d\d-\d\d(?:[T ]\d\d:\d\d(?::\d\d(?:[.,]\d+)?)?(?:Z|[+-]\d\d:?\d\d)?)?',
             Number),
            (r'\d{1,2}/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d(?: [+-]\d{4})?', Number),
            (r'\b\d\d:\d\d:\d\d(?:[.,]\d+)?\b', Number),
            (words(('EMERG', 'EMERGENCY', 'ALERT', 'CRIT', 'CRITICAL', 'ERR', 'ERROR', 'FATAL',
                    'FAIL', 'FAILED', 'FAILURE', 'PANIC', 'SEVERE', 'emerg', 'alert', 'crit',
                    'critical', 'err', 'error', 'fatal', 'failed', 'failure', 'panic',
                    'Error', 'Failed', 'Fatal', 'Critical'), prefix=r'\b', suffix=r'\b'),
             Generic.Error),
            (words(('WARN', 'WARNING', 'warn', 'warning', 'Warning'), prefix=r'\b',
                   suffix=r'\b'), Name.Exception),
            (words(('INFO', 'NOTICE', 'info', 'notice', 'Info', 'Notice'), prefix=r'\b',
                   suffix=r'\b'), Name.Builtin),
            (words(('DEBUG', 'TRACE', 'VERBOSE', 'debug', 'trace', 'Debug', 'Trace'),
                   prefix=r'\b', suffix=r'\b'), Comment),
            (r'\b[a-z][a-z0-9+.-]*://[^\s"\'<>]+', Name.Tag),
            (r'\b' + IP + r'(?::\d+)?', Number),
            (r'\b0x[0-9A-Fa-f]+\b', Number.Hex),
            (r'\b\d+(?:\.\d+)?\b', Number),
            (r'"(?:\\.|[^"\\\n])*"', String.Double),
            (r'[A-Za-z_]\w*', Text),
            (r'\s+', Whitespace),
            (r'.', Text),
        ],
    }


class StraceLexer(RegexLexer):
    """strace's output: pid, time, the call with its arguments, its result."""
    name = 'strace'
    aliases = ['strace']
    filenames = ['*.strace']

    tokens = {
        'root': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace),
            (r'(\[)(pid)( +)(\d+)(\])', bygroups(Punctuation, Keyword, Whitespace,
                                                 Number.Integer, Punctuation)),
            (r'\d+(?::\d\d:\d\d)?\.\d+|\d\d:\d\d:\d\d', Number),
            (r'\d+(?=[ \t])', Number.Integer),
            (r'(\+\+\+|---)(.*)(\1)', bygroups(Punctuation, Generic.Subheading, Punctuation)),
            (r'(<\.\.\. )(\w+)( resumed>)', bygroups(Comment, Name.Function, Comment),
             'arguments'),
            (r'(\w+)(\()', bygroups(Name.Function, Punctuation), 'arguments'),
            (r'.+', Text),
        ],
        'values': [
            (r'[ \t]+', Whitespace),
            (r'"(?:\\.|[^"\\\n])*"(?:\.\.\.)?', String.Double),
            (r'<unfinished \.\.\.>', Comment),
            (r'/\*.*?\*/', Comment.Multiline),
            (r'0x[0-9A-Fa-f]+', Number.Hex),
            (r'-?\d+(?:\.\d+)?', Number),
            (r'[A-Z_][A-Z0-9_]*\b', Name.Constant),
            (r'(\w+)(\()', bygroups(Name.Function, Punctuation), 'parens'),
            (r'\w+', Name),
            (r'\(', Punctuation, 'parens'),
            (r'[|&~*<>=!-]+', Operator),
            (r'[,{}\[\].]', Punctuation),
        ],
        'arguments': [
            (r'\)', Punctuation, ('#pop', 'result')),
            (r'\n', Whitespace, '#pop'),
            include('values'),
        ],
        'parens': [
            (r'\)', Punctuation, '#pop'),
            include('values'),
        ],
        'result': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'=', Operator),
            (r'-?\d+|0x[0-9A-Fa-f]+|\?', Number),
            (r'E[A-Z0-9]+\b', Name.Exception),
            (r'\(.*?\)', Comment),
            (r'<[\d.]+>', Number.Float),
            (r'\S+', Text),
        ],
    }


class GitCommitLexer(RegexLexer):
    """git's commit, merge and tag messages: the summary line, the body and
    its trailers, comment lines, and the diff below the scissors of
    `git commit -v`."""
    name = 'Git commit message'
    aliases = ['git-commit']
    filenames = ['COMMIT_EDITMSG', 'MERGE_MSG', 'TAG_EDITMSG', 'SQUASH_MSG']

    tokens = {
        'root': [
            (r'#.*\n', Comment.Single),
            (r'\n', Whitespace),
            (r'.+', Generic.Heading, 'body'),
        ],
        'body': [
            (r'# -+ >8 -+\n', Comment.Special, 'diff'),
            (r'(#\t)([a-z ]+)(:)(.*\n)',
             bygroups(Comment.Single, Keyword, Comment.Single, String)),
            (r'#.*\n', Comment.Single),
            (r'^([A-Z][\w-]*)(:)( .*\n)', bygroups(Name.Attribute, Punctuation, String)),
            (r'.+', Text),
            (r'\n', Whitespace),
        ],
        'diff': [
            (r'.*\n', using(DiffLexer)),
        ],
    }


class GitRebaseTodoLexer(RegexLexer):
    """git rebase -i's todo list: a command, its commit and its subject."""
    name = 'Git rebase todo'
    aliases = ['git-rebase-todo']
    filenames = ['git-rebase-todo']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'(exec|x)([ \t]+)(.*)', bygroups(Keyword, Whitespace, using(BashLexer))),
            (words(('pick', 'p', 'reword', 'r', 'edit', 'e', 'squash', 's', 'fixup', 'f',
                    'break', 'b', 'drop', 'd', 'label', 'l', 'reset', 't', 'merge', 'm',
                    'update-ref', 'u', 'noop'), suffix=r'\b'), Keyword, 'command'),
            (r'.+', Text),
        ],
        'command': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'-[A-Za-z]\b', Name.Attribute),
            (r'[0-9a-f]{4,40}\b', Number.Hex, ('#pop', 'subject')),
            (r'#.*', Comment.Single),
            (r'\S+', Name.Label),
        ],
        'subject': [
            (r'\n', Whitespace, '#pop'),
            (r'[ \t]+', Whitespace),
            (r'\S.*', String),
        ],
    }


class GitIgnoreLexer(RegexLexer):
    """.gitignore and the like: comments, negation, wildcards, classes."""
    name = 'Git ignore'
    aliases = ['gitignore']
    filenames = ['.gitignore', 'gitignore', '.dockerignore', '.npmignore', '.hgignore',
                 '.prettierignore', '.eslintignore']

    tokens = {
        'root': [
            (r'^#.*', Comment.Single),
            (r'^!', Operator),
            (r'\\.', String.Escape),
            (r'\*\*|[*?]', Operator),
            (r'\[(?:\\.|[^\]\\\n])*\]', String.Regex),
            (r'/', Punctuation),
            (r'[^\\/*?\[\n]+', String),
            (r'\[', String),
            (r'\n', Whitespace),
        ],
    }


class GitAttributesLexer(RegexLexer):
    """.gitattributes: a pattern, then attributes set, unset or given a value."""
    name = 'Git attributes'
    aliases = ['gitattributes']
    filenames = ['.gitattributes', 'gitattributes']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'(\[attr\])(\S+)', bygroups(Keyword, Name.Function), 'attributes'),
            (r'"(?:\\.|[^"\\\n])*"', String, 'attributes'),
            (r'\S+', String, 'attributes'),
        ],
        'attributes': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace, '#pop'),
            (r'[-!]', Operator),
            (r'([\w.-]+)(=)(\S*)', bygroups(Name.Attribute, Operator, String)),
            (r'[\w.-]+', Name.Attribute),
            (r'\S', Text),
        ],
    }


class GitMailmapLexer(RegexLexer):
    """.mailmap: names and their addresses."""
    name = 'Git mailmap'
    aliases = ['mailmap']
    filenames = ['.mailmap', 'mailmap']

    tokens = {
        'root': [
            (r'#.*', Comment.Single),
            (r'<[^>\n]*>', Name.Label),
            (r'\s+', Whitespace),
            (r'[^<#\s][^<#\n]*?(?=\s*(?:<|#|$))', Name.Variable),
            (r'.', Text),
        ],
    }


class GitLogLexer(RegexLexer):
    """The output of git log (with -p): commit headers, message, diff."""
    name = 'Git log'
    aliases = ['git-log']
    filenames = ['*.gitlog']

    tokens = {
        'root': [
            (r'(commit)( +)([0-9a-f]{7,64})(.*\n)',
             bygroups(Keyword, Whitespace, Number.Hex, Name.Label)),
            (r'([A-Z][A-Za-z]*)(:)(.*\n)', bygroups(Name.Attribute, Punctuation, String)),
            (r'    .*\n', Text),
            (r'.*\n', using(DiffLexer)),
        ],
    }


class DotEnvLexer(RegexLexer):
    """.env files: variables, their values, quotes and expansions."""
    name = 'dotenv'
    aliases = ['dotenv', 'env']
    filenames = ['.env', '.env.*', '*.env', '.flaskenv']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'export\b', Keyword),
            (r'([A-Za-z_][\w.-]*)([ \t]*)(=)', bygroups(Name.Variable, Whitespace, Operator),
             'value'),
            (r'\S+', Text),
        ],
        'value': [
            (r'\n', Whitespace, '#pop'),
            (r'[ \t]+#.*', Comment.Single),
            (r'[ \t]+', Whitespace),
            (r'"', String.Double, 'double'),
            (r"'[^']*'", String.Single),
            (r'\$\{[^}\n]*\}|\$\w+', String.Interpol),
            (r'[^\s"\'$]+', String),
            (r'\$', String),
        ],
        'double': [
            (r'"', String.Double, '#pop'),
            (r'\\.', String.Escape),
            (r'\$\{[^}\n]*\}|\$\w+', String.Interpol),
            (r'[^"\\$]+', String.Double),
            (r'\$', String.Double),
        ],
    }


class KeyValueLexer(RegexLexer):
    """Lines of "key: value", as in /proc/cpuinfo and /proc/meminfo and in
    a git worktree's .git file."""
    name = 'Key-value'
    aliases = ['key-value', 'cpuinfo', 'meminfo']
    filenames = ['cpuinfo', 'meminfo', '.git']

    tokens = {
        'root': [
            (r'([^:\n]*?)([ \t]*)(:)', bygroups(Name.Attribute, Whitespace, Punctuation),
             'value'),
            (r'\s+', Whitespace),
            (r'.+', Text),
        ],
        'value': [
            (r'\n', Whitespace, '#pop'),
            (r'[ \t]+', Whitespace),
            (r'\d+(?:\.\d+)?(?=\s|$)', Number),
            (r'(?i)(yes|no|true|false)(?=\s|$)', Keyword.Constant),
            (r'\S+', String),
        ],
    }


class CsvLexer(RegexLexer):
    """Comma- and tab-separated values: quoted fields, numbers, separators."""
    name = 'CSV'
    aliases = ['csv', 'tsv']
    filenames = ['*.csv', '*.tsv']

    tokens = {
        'root': [
            (r'"(?:[^"]|"")*"', String.Double),
            (r'[,;\t]', Punctuation),
            (r'-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?(?=[,;\t\r\n]|$)', Number),
            (r'\n', Whitespace),
            (r'[^,;\t"\n]+', Text),
            (r'"', String.Double),
        ],
    }


# Attributes of components' tags: Vue's @event, #slot and v-on:x.modifier
# besides HTML's own.
COMPONENT_TAG = [
    (r'([@#]?[\w:.-]+\s*)(=)(\s*)', bygroups(Name.Attribute, Operator, Text), 'attr'),
    (r'[@#]?[\w:.-]+', Name.Attribute),
    inherit,
]


class VueLexer(HtmlLexer):
    """Vue's single-file components: HTML with a script and a style part,
    and expressions in double braces."""
    name = 'Vue'
    aliases = ['vue']
    filenames = ['*.vue']
    alias_filenames = []
    mimetypes = []

    tokens = {
        'root': [
            (r'(\{\{)([^\n]*?)(\}\})', bygroups(Punctuation, using(JavascriptLexer), Punctuation)),
            (r'[^<&{]+', Text),
            (r'\{', Text),
            inherit,
        ],
        'tag': COMPONENT_TAG,
    }


class SvelteLexer(HtmlLexer):
    """Svelte's components: HTML with a script and a style part, and blocks
    and expressions in braces."""
    name = 'Svelte'
    aliases = ['svelte']
    filenames = ['*.svelte', '*.svlt']
    alias_filenames = []
    mimetypes = []

    tokens = {
        'root': [
            (r'(\{)([#:/@][a-z]+)?([^{}\n]*)(\})',
             bygroups(Punctuation, Keyword, using(JavascriptLexer), Punctuation)),
            (r'[^<&{]+', Text),
            (r'\{', Text),
            inherit,
        ],
        'tag': COMPONENT_TAG,
    }


class OrgLexer(RegexLexer):
    """Org mode: headings, keywords, blocks, lists, tables, emphasis, links."""
    name = 'Org'
    aliases = ['org', 'orgmode']
    filenames = ['*.org']

    tokens = {
        'root': [
            (r'^(\*+ )((?:TODO|DONE|NEXT|WAITING|HOLD|CANCELLED|CANCELED)\b)?(.*\n)',
             bygroups(Generic.Heading, Keyword, Generic.Heading)),
            (r'(?i)^([ \t]*#\+begin_src)(.*\n)', bygroups(Comment.Preproc, Name.Tag), 'block'),
            (r'(?i)^([ \t]*#\+begin_\w+)(.*\n)', bygroups(Comment.Preproc, Name.Tag), 'block'),
            (r'^([ \t]*#\+\w+:)(.*\n)', bygroups(Comment.Preproc, String)),
            (r'^[ \t]*#(?: .*)?\n', Comment.Single),
            (r'^([ \t]*)(:[\w-]+:)', bygroups(Whitespace, Name.Attribute)),
            (r'^([ \t]*)([-+]|\d+[.)])(?=[ \t])', bygroups(Whitespace, Punctuation)),
            (r'^[ \t]*\|', Punctuation, 'table'),
            include('inline'),
        ],
        'inline': [
            (r'\[\[[^\]\n]*\](?:\[[^\]\n]*\])?\]', Name.Tag),
            (r'[<\[]\d{4}-\d\d-\d\d[^>\]\n]*[>\]]', Number),
            (r'\[[ X-]\]', Keyword),
            (r'(?<![\w*])\*[^\s*](?:[^*\n]*[^\s*])?\*(?![\w*])', Generic.Strong),
            (r'(?<![\w/])/[^\s/](?:[^/\n]*[^\s/])?/(?![\w/])', Generic.Emph),
            (r'(?<![\w=])=[^\s=](?:[^=\n]*[^\s=])?=(?![\w=])', String),
            (r'(?<![\w~])~[^\s~](?:[^~\n]*[^\s~])?~(?![\w~])', String),
            (r'(?<![\w+])\+[^\s+](?:[^+\n]*[^\s+])?\+(?![\w+])', Generic.Deleted),
            (r'\w+|\s+', Text),
            (r'.', Text),
        ],
        'block': [
            (r'(?i)^[ \t]*#\+end_\w+.*\n', Comment.Preproc, '#pop'),
            (r'.*\n', String),
        ],
        'table': [
            (r'\n', Whitespace, '#pop'),
            (r'[|+-]', Punctuation),
            (r'[^|\n]+', Text),
        ],
    }


class TextileLexer(RegexLexer):
    """Textile: block signatures, lists, emphasis, code, links, images."""
    name = 'Textile'
    aliases = ['textile']
    filenames = ['*.textile']

    tokens = {
        'root': [
            (r'^(h[1-6])([<>=()\[\]{}\w#.\s-]*?)(\. )(.*\n)',
             bygroups(Keyword, Name.Attribute, Keyword, Generic.Heading)),
            (r'^(bc|pre)(\.\.?)( )(.*\n)', bygroups(Keyword, Keyword, Whitespace, String)),
            (r'^(bq|p|fn\d+|notextile)([<>=()\[\]{}\w#.-]*?)(\.\.?)( )',
             bygroups(Keyword, Name.Attribute, Keyword, Whitespace)),
            (r'^[*#]+(?= )', Punctuation),
            (r'^\|', Punctuation, 'table'),
            include('inline'),
        ],
        'inline': [
            (r'(")([^"\n]+)(":)(\S+)', bygroups(Punctuation, String, Punctuation, Name.Tag)),
            (r'![^!\s][^!\n]*!(?::\S+)?', Name.Tag),
            (r'@[^@\n]+@', String),
            (r'(?<!\w)\*\*?[^\s*](?:[^*\n]*[^\s*])?\*\*?(?!\w)', Generic.Strong),
            (r'(?<!\w)__?[^\s_](?:[^_\n]*[^\s_])?__?(?!\w)', Generic.Emph),
            (r'(?<!\w)-[^\s-](?:[^-\n]*[^\s-])?-(?!\w)', Generic.Deleted),
            (r'(?<!\w)\+[^\s+](?:[^+\n]*[^\s+])?\+(?!\w)', Generic.Inserted),
            (r'<[^>\n]+>', Name.Tag),
            (r'\w+|\s+', Text),
            (r'.', Text),
        ],
        'table': [
            (r'\n', Whitespace, '#pop'),
            (r'\|', Punctuation),
            include('inline'),
        ],
    }


class RegoLexer(RegexLexer):
    """Rego, Open Policy Agent's policy language."""
    name = 'Rego'
    aliases = ['rego']
    filenames = ['*.rego']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (words(('package', 'import'), suffix=r'\b'), Keyword.Namespace),
            (words(('as', 'default', 'else', 'every', 'if', 'in', 'not', 'some', 'with',
                    'contains'), suffix=r'\b'), Keyword),
            (words(('true', 'false', 'null'), suffix=r'\b'), Keyword.Constant),
            (r'\b(?:data|input)\b', Name.Builtin),
            (r'"', String.Double, 'string'),
            (r'`[^`]*`', String.Backtick),
            (r'-?(?:\d+\.\d*|\.\d+|\d+)(?:[eE][+-]?\d+)?', Number),
            (r'[A-Za-z_]\w*(?=\s*\()', Name.Function),
            (r'^[A-Za-z_]\w*', Name.Function),
            (r'[A-Za-z_]\w*', Name),
            (r':=|==|!=|<=|>=|[=<>+\-*/%|&]', Operator),
            (r'[{}\[\](),.;:]', Punctuation),
        ],
        'string': [
            (r'"', String.Double, '#pop'),
            (r'\\.', String.Escape),
            (r'[^"\\\n]+', String.Double),
            (r'\n', String.Double, '#pop'),
        ],
    }


class AsciiDocLexer(RegexLexer):
    """AsciiDoc: titles, attributes, blocks, lists, emphasis, macros."""
    name = 'AsciiDoc'
    aliases = ['asciidoc', 'adoc']
    filenames = ['*.adoc', '*.asciidoc', '*.ad']

    tokens = {
        'root': [
            (r'^(={1,6}|#{1,6})( .*\n)', bygroups(Generic.Heading, Generic.Heading)),
            (r'^(:!?)([\w-]+)(!?:)(.*\n)',
             bygroups(Punctuation, Name.Attribute, Punctuation, String)),
            (r'^//.*\n', Comment.Single),
            (r'^\[[^\]\n]*\]\n', Name.Attribute),
            (r'^(-{4,}|\.{4,}|`{3}.*)\n', String, 'listing'),
            (r'^(/{4,})\n', Comment.Multiline, 'comment'),
            (r'^[ \t]*(?:[*.-]+|\d+\.)(?= )', Punctuation),
            (r'^\.[^\s.].*\n', Generic.Subheading),
            include('inline'),
        ],
        'inline': [
            (r'\b[a-z]+:[^\s\[]*\[[^\]\n]*\]', Name.Tag),
            (r'<<[^>\n]*>>', Name.Tag),
            (r'\{[\w-]+\}', Name.Variable),
            (r'(?<![\w*])\*[^\s*](?:[^*\n]*[^\s*])?\*(?![\w*])', Generic.Strong),
            (r'(?<![\w_])_[^\s_](?:[^_\n]*[^\s_])?_(?![\w_])', Generic.Emph),
            (r'`[^`\n]+`', String),
            (r'\w+|\s+', Text),
            (r'.', Text),
        ],
        'listing': [
            (r'^(-{4,}|\.{4,}|`{3})\n', String, '#pop'),
            (r'.*\n', String),
        ],
        'comment': [
            (r'^/{4,}\n', Comment.Multiline, '#pop'),
            (r'.*\n', Comment.Multiline),
        ],
    }


class GraphQLLexer(RegexLexer):
    """GraphQL queries and schemas."""
    name = 'GraphQL'
    aliases = ['graphql', 'gql']
    filenames = ['*.graphql', '*.graphqls', '*.gql']

    tokens = {
        'root': [
            (r'[\s,]+', Whitespace),
            (r'#.*', Comment.Single),
            (r'"""', String.Doc, 'block-string'),
            (r'"(?:\\.|[^"\\\n])*"', String.Double),
            (words(('query', 'mutation', 'subscription', 'fragment', 'on', 'type', 'input',
                    'interface', 'union', 'enum', 'scalar', 'schema', 'extend', 'directive',
                    'implements', 'repeatable'), suffix=r'\b'), Keyword),
            (words(('true', 'false', 'null'), suffix=r'\b'), Keyword.Constant),
            (r'\$[_A-Za-z]\w*', Name.Variable),
            (r'@[_A-Za-z]\w*', Name.Decorator),
            (r'-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?', Number),
            (r'[A-Z]\w*', Name.Class),
            (r'[_a-z]\w*(?=\s*[:(])', Name.Attribute),
            (r'[_A-Za-z]\w*', Name),
            (r'\.\.\.|[!=|&]', Operator),
            (r'[{}()\[\]:]', Punctuation),
        ],
        'block-string': [
            (r'"""', String.Doc, '#pop'),
            (r'[^"]+|"', String.Doc),
        ],
    }


class ProtoTextLexer(RegexLexer):
    """Protocol Buffers' text format: fields, messages, scalars."""
    name = 'Protocol Buffer text'
    aliases = ['textproto', 'pbtxt']
    filenames = ['*.textproto', '*.textpb', '*.pbtxt', '*.prototxt', '*.proto.text']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', String),
            (r'\[[\w./]+\]', Name.Namespace),
            (r'(?i)(true|false|inf|nan)\b', Keyword.Constant),
            (r'-?(?:0x[0-9A-Fa-f]+|\d+(?:\.\d*)?(?:[eE][+-]?\d+)?[fF]?)', Number),
            (r'[A-Za-z_]\w*(?=\s*[:{<])', Name.Attribute),
            (r'[A-Z_][A-Z0-9_]*\b', Name.Constant),
            (r'[A-Za-z_]\w*', Name),
            (r'[:;,{}<>\[\]]', Punctuation),
        ],
    }


class JqLexer(RegexLexer):
    """jq's filters."""
    name = 'jq'
    aliases = ['jq']
    filenames = ['*.jq']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'"', String.Double, 'string'),
            (words(('def', 'if', 'then', 'elif', 'else', 'end', 'as', 'reduce', 'foreach',
                    'try', 'catch', 'label', 'import', 'include', 'and', 'or', 'not',
                    '__loc__'), suffix=r'\b'), Keyword),
            (words(('true', 'false', 'null'), suffix=r'\b'), Keyword.Constant),
            (r'\$[A-Za-z_][\w:]*', Name.Variable),
            (r'@[A-Za-z0-9]+', Name.Decorator),
            (r'\.[A-Za-z_]\w*', Name.Attribute),
            (r'-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?', Number),
            (r'[A-Za-z_][\w:]*', Name.Function),
            (r'\?//|//=?|\|=|[+\-*/%]=|==|!=|<=|>=|[|=<>+\-*/%?]|\.\.?', Operator),
            (r'[()\[\]{},:;]', Punctuation),
        ],
        'string': [
            (r'"', String.Double, '#pop'),
            (r'\\\(', String.Interpol, 'interpolation'),
            (r'\\.', String.Escape),
            (r'[^"\\]+', String.Double),
        ],
        'interpolation': [
            (r'\)', String.Interpol, '#pop'),
            (r'\(', Punctuation, 'parens'),
            include('root'),
        ],
        'parens': [
            (r'\)', Punctuation, '#pop'),
            (r'\(', Punctuation, '#push'),
            include('root'),
        ],
    }


class NinjaLexer(RegexLexer):
    """Ninja's build files: rules, builds, variables."""
    name = 'Ninja'
    aliases = ['ninja']
    filenames = ['*.ninja']

    tokens = {
        'root': [
            (r'#.*', Comment.Single),
            (r'(rule|pool)([ \t]+)(\S+)', bygroups(Keyword, Whitespace, Name.Function)),
            (r'(build)\b', Keyword, 'build'),
            (words(('default', 'include', 'subninja'), suffix=r'\b'), Keyword),
            (r'([ \t]*)([\w.-]+)([ \t]*)(=)',
             bygroups(Whitespace, Name.Variable, Whitespace, Operator), 'value'),
            include('value-parts'),
            (r'\n', Whitespace),
        ],
        'value-parts': [
            (r'\$\{[\w.-]+\}|\$[\w-]+', Name.Variable),
            (r'\$[\n $:]', String.Escape),
            (r'[ \t]+', Whitespace),
            (r'[^$\s]+', String),
        ],
        'value': [
            (r'\n', Whitespace, '#pop'),
            include('value-parts'),
        ],
        'build': [
            (r'\n', Whitespace, '#pop'),
            (r'(:)([ \t]*)([\w.-]+)', bygroups(Punctuation, Whitespace, Name.Function)),
            (r'\|\|?|\|@', Operator),
            include('value-parts'),
        ],
    }


class VarlinkLexer(RegexLexer):
    """Varlink interface definitions."""
    name = 'Varlink'
    aliases = ['varlink']
    filenames = ['*.varlink']

    tokens = {
        'root': [
            (r'\s+', Whitespace),
            (r'#.*', Comment.Single),
            (r'(interface)(\s+)([\w.-]+)', bygroups(Keyword, Whitespace, Name.Namespace)),
            (r'(type|error|method)(\s+)(\w+)', bygroups(Keyword, Whitespace, Name.Class)),
            (words(('bool', 'int', 'float', 'string', 'object'), suffix=r'\b'), Keyword.Type),
            (r'\?|->', Operator),
            (r'\[\]|\[string\]', Keyword.Type),
            (r'[A-Z]\w*', Name.Class),
            (r'\w+(?=\s*:)', Name.Attribute),
            (r'\w+', Name),
            (r'[():,]', Punctuation),
        ],
    }


class StylusLexer(RegexLexer):
    """Stylus style sheets: selectors, properties, variables, without the
    braces and semicolons that CSS needs."""
    name = 'Stylus'
    aliases = ['stylus']
    filenames = ['*.styl', '*.stylus']

    tokens = {
        'root': [
            (r'[ \t]+', Whitespace),
            (r'\n', Whitespace),
            (r'//.*', Comment.Single),
            (r'/\*', Comment.Multiline, 'comment'),
            (r'@[\w-]+', Keyword),
            (r'([\w$-]+)([ \t]*)(=)', bygroups(Name.Variable, Whitespace, Operator)),
            (r'(?<![\w-])([a-z-]+)([ \t]*)(:)?(?=[ \t]+[^\s{])',
             bygroups(Name.Property, Whitespace, Punctuation)),
            # a colour after something on its line; a selector starts one
            (r'(?<=\S[ \t])#[0-9A-Fa-f]{3,8}\b', Number.Hex),
            (r'[.#][\w-]+', Name.Class),
            (r'&', Name.Decorator),
            (r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', String),
            (r'-?\d+(?:\.\d+)?(?:%|[a-z]+)?', Number),
            (r'[\w-]+(?=\()', Name.Function),
            (r'\$?[\w-]+', Name),
            (r'[{}()\[\],;:>+~*=<!/%]', Punctuation),
        ],
        'comment': [
            (r'\*/', Comment.Multiline, '#pop'),
            (r'[^*]+|\*', Comment.Multiline),
        ],
    }


LEXERS = [FstabLexer, HostsLexer, SshConfigLexer, SshKeysLexer, ResolvConfLexer, LogLexer,
          StraceLexer, GitCommitLexer, GitRebaseTodoLexer, GitIgnoreLexer, GitAttributesLexer,
          GitMailmapLexer, GitLogLexer, DotEnvLexer, KeyValueLexer, CsvLexer, VueLexer,
          SvelteLexer, OrgLexer, TextileLexer, RegoLexer, AsciiDocLexer, GraphQLLexer,
          ProtoTextLexer, JqLexer, NinjaLexer, VarlinkLexer, StylusLexer]
