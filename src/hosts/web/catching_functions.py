#!/usr/bin/env python3
"""Names the functions of the page's program that must keep C++ exception
handling: those with a landing pad (a catch, or destructors to run) that can be
on the stack when one of the program's own exceptions is thrown (the console's
ProgramEnded, a replay's rewind).

Reads the link's optimised IR (llvm-dis text of the module just before code
generation, so the functions are those that end up in zek.wasm, after
inlining) and writes one mangled name a line, for
-sEXCEPTION_CATCHING_ALLOWED=@FILE.

Every other function is built without exception handling: an exception passes
through it without running its destructors. Those functions cannot reach a
throw of the program's own exceptions; only the standard library's (out of
memory, say) can pass them, and those end the page's program anyway (main's
"internal error").

A function "can reach" a throw when it throws one itself (a __cxa_throw of a
type that is not the standard library's), or calls a function that can (a
handler that throws again only passes on what reached it). A function that
never lets an exception out (noexcept, a destructor: nounwind in the IR) ends
the search there. A call through a pointer (a virtual function, a
std::function) may reach any function whose address is taken and whose
parameters have the same types (the first, the object of a virtual function,
any pointer) and whose result is of the same kind: more than the program
really calls, never less.

  catching_functions.py MODULE.ll OUT.txt
"""
import re
import sys

NAME = r'@(?:"[^"]*"|[-\w.$]+)'
DEFINE = re.compile(r'^define\b[^@]*?(' + NAME + r')\(')
CALL = re.compile(r"(?:^|[\s=])(?:tail |musttail |notail )?(call|invoke)\s")
CALLEE = re.compile(r'(' + NAME + r'|%(?:"[^"]*"|[-\w.$]+))(?=\()|bitcast \([^@%]*(' + NAME + r') to ')
REFERENCE = re.compile(NAME)
TYPE_START = re.compile(r'(?:^|\s)(void\b|i\d+\b|half\b|bfloat\b|float\b|double\b|fp128\b|x86_fp80\b|ptr\b|%|\{|\[|<)')
ATTRIBUTE = re.compile(
    r'\b(?:tail|musttail|notail|fastcc|ccc|coldcc|noundef|nonnull|noalias|nocapture|readonly|'
    r'writeonly|zeroext|signext|inreg|returned|immarg|nsz|nnan|ninf|arcp|contract|afn|reassoc|fast)\b|'
    r'\b(?:align|dereferenceable|dereferenceable_or_null)\b(?:\(\d+\)| \d+)|\bsret\([^)]*\)|\bbyval\([^)]*\)')


def Name(token):
    return token[1:].strip('"')


def SplitTop(text):
    """The comma-separated parts of text, not splitting inside brackets or quotes."""
    parts, depth, quoted, start = [], 0, False, 0
    for i, ch in enumerate(text):
        if ch == '"':
            quoted = not quoted
        elif quoted:
            continue
        elif ch in '([{<':
            depth += 1
        elif ch in ')]}>':
            depth -= 1
        elif ch == ',' and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts if p.strip()]


def Balanced(text, start):
    """The index just past the bracketed group that opens at text[start]."""
    depth, quoted = 0, False
    for i in range(start, len(text)):
        ch = text[i]
        if ch == '"':
            quoted = not quoted
        elif quoted:
            continue
        elif ch in '([{<':
            depth += 1
        elif ch in ')]}>':
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def Kind(text, exact=True):
    """The type that text starts with; with exact False, 'ptr' for every pointer."""
    text = ATTRIBUTE.sub(' ', text)
    start = TYPE_START.search(text)
    if not start:
        return ''
    text = text[start.start(1):]
    if text[0] in '{[<':
        end = Balanced(text, 0)
    elif text.startswith('%"'):
        end = text.index('"', 2) + 1
    else:
        end = re.match(r'[%\w.$-]+', text).end()
    while end < len(text) and text[end] == ' ' and text[end + 1:end + 2] == '(':
        end = Balanced(text, end + 1)  # a function type: void (i8*)*
    rest = text[end:]
    stars = re.match(r'\**', rest).end()
    pointer = bool(stars) or text[:end].endswith('*')
    if pointer and not exact:
        return 'ptr'
    # The link numbers a type that came apart from its namesake (%struct.X.12): one kind with it.
    return re.sub(r'\.\d+(?="?$)', '', text[:end]) + '*' * stars


def Arguments(text, open_paren):
    return SplitTop(text[open_paren + 1:Balanced(text, open_paren) - 1])


def Signature(result, arguments):
    """What a call through a pointer and the functions it may reach have in common:
    the types of the result and of the arguments, except that the first argument
    counts as any pointer (a virtual function's object is of the class it is
    called on at the call, of the class that defines it in the function)."""
    kinds = tuple(Kind(a, exact=(i > 0)) for i, a in enumerate(a for a in arguments if a != '...'))
    return (Kind(result, exact=False), kinds)


def Main(module_path, out_path):
    lines = open(module_path, encoding='utf-8', errors='replace').read().split('\n')
    functions = {}       # name: {'calls', 'indirect', 'throws', 'pads', 'signature'}
    referenced = set()   # names used other than as the target of a direct call
    nounwind_groups = set()
    current = None
    for line in lines:
        defined = DEFINE.match(line)
        if defined:
            name = Name(defined.group(1))
            head = line[:defined.start(1)]
            result = head[len('define'):]
            signature = Signature(result, Arguments(line, defined.end(1)))
            groups = re.findall(r'#(\d+)', line[Balanced(line, defined.end(1)):].split('personality')[0])
            current = {'calls': set(), 'indirect': set(), 'throws': False, 'pads': False,
                       'signature': signature, 'groups': groups}
            functions[name] = current
            for token in REFERENCE.findall(line[Balanced(line, defined.end(1)):]):
                referenced.add(Name(token))
            continue
        if current is None:
            group = re.match(r'^attributes #(\d+) = \{(.*)\}', line)
            if group and re.search(r'\bnounwind\b', group.group(2)):
                nounwind_groups.add(group.group(1))
            for token in REFERENCE.findall(line):
                referenced.add(Name(token))
            continue
        if line.startswith('}'):
            current = None
            continue
        found = CALL.search(line)
        direct = None
        if found:
            if found.group(1) == 'invoke':
                current['pads'] = True
            rest = line[found.end():]
            callee = CALLEE.search(rest)
            if callee:
                if callee.group(1) and callee.group(1).startswith('%'):
                    result = rest[:callee.start()]
                    open_paren = found.end() + callee.end()
                    current['indirect'].add(Signature(result, Arguments(line, open_paren)))
                else:
                    direct = Name(callee.group(1) or callee.group(2))
                    current['calls'].add(direct)
                    if direct == '__cxa_throw':
                        thrown = re.search(r'@(_ZTI[\w.$]+)', rest)
                        # The standard library's own exceptions: _ZTISt..., _ZTINSt3__2...
                        if thrown and not re.match(r'_ZTI(?:St|NSt)', thrown.group(1)):
                            current['throws'] = True
        if 'landingpad' in line:
            current['pads'] = True
        skipped = False
        for token in REFERENCE.findall(line):
            name = Name(token)
            if name == direct and not skipped:
                skipped = True  # the call's own target, once
                continue
            referenced.add(name)

    targets = {}  # signature: address-taken functions of that signature
    for name in referenced:
        if name in functions:
            targets.setdefault(functions[name]['signature'], set()).add(name)

    # A function that never lets an exception out (noexcept, a destructor: LLVM's
    # nounwind) stops the search, though what it calls may still throw inside it.
    def Escapes(name):
        return not any(g in nounwind_groups for g in functions[name]['groups'])

    inside = {name for name, f in functions.items() if f['throws']}
    escapes = {name for name in inside if Escapes(name)}
    changed = True
    while changed:
        changed = False
        for name, f in functions.items():
            if name in inside:
                continue
            if f['calls'] & escapes or any(targets.get(s, set()) & escapes for s in f['indirect']):
                inside.add(name)
                if Escapes(name):
                    escapes.add(name)
                changed = True

    allowed = sorted(name for name in inside if functions[name]['pads'])
    # main catches what the program did not: a list without it was not made from this program.
    if not any(f['throws'] for f in functions.values()) or 'main' not in allowed:
        sys.exit(f'catching_functions: {module_path}: found no throw of the program\'s own exceptions reaching main')
    with open(out_path, 'w', encoding='utf-8') as out:
        for name in allowed:
            out.write(name + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: catching_functions.py MODULE.ll OUT.txt')
    Main(sys.argv[1], sys.argv[2])
