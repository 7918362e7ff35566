#!/usr/bin/env python3
# Lists the functions of the C and C++ sources under a folder whose body runs
# over a number of lines (60 unless told), longest first, as
#   <lines> <file> <line of its opening brace> <name>
# counted from the line of the opening brace to that of the closing one. A
# rough reader, not a compiler: comments, strings and character literals are
# blanked out, then every "{" that follows a ")" (with const, noexcept, a
# trailing return type or a constructor's initialisers after it) outside
# another function's body opens a function; lambdas count with the function
# they are in. Exit status 1 when it lists any.
#   tools/long_functions.py [folder] [lines]
import os
import re
import sys

CONTROL = re.compile(r"\b(if|for|while|switch|catch|do|else|try)\b\s*(\(.*)?$", re.S)
FUNCTION_HEAD = re.compile(
    r"\)\s*(const|noexcept|override|final|mutable|\s|->[\w:<>,\s*&]+)*$|\)\s*:\s*[\w:]+[({].*$", re.S)


def blank_out(source):
    """The source with comments, strings and character literals as blanks, lines kept."""
    out, i, n = [], 0, len(source)
    while i < n:
        if source.startswith("//", i):
            j = source.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif source.startswith("/*", i):
            j = source.find("*/", i) + 2
            out.append(re.sub(r"[^\n]", " ", source[i:j]))
            i = j
        elif source.startswith('R"', i) and re.match(r'R"([^(\s]*)\(', source[i:]):
            end = ")" + re.match(r'R"([^(\s]*)\(', source[i:]).group(1) + '"'
            j = source.find(end, i) + len(end)
            out.append(re.sub(r"[^\n]", " ", source[i:j]))
            i = j
        elif source[i] in "\"'":
            quote, j = source[i], i + 1
            while j < n and source[j] != quote:
                j += 2 if source[j] == "\\" else 1
            out.append(quote + " " * (j - i - 1) + quote)
            i = j + 1
        else:
            out.append(source[i])
            i += 1
    return "".join(out)


def long_functions(path, limit):
    text = blank_out(open(path, encoding="utf-8", errors="replace").read())
    stack, last, found = [], 0, []
    for i, c in enumerate(text):
        if c == "{":
            head = text[last:i].strip()
            in_function = any(kind == "function" for kind, _, _ in stack)
            is_function = (not in_function and FUNCTION_HEAD.search(head)
                           and not CONTROL.match(head.split("\n")[-1].strip())
                           and not re.search(r"=\s*$", head) and "=" not in head.split("(")[0])
            stack.append(("function" if is_function else "block", i, head))
            last = i + 1
        elif c == "}":
            if stack:
                kind, start, head = stack.pop()
                if kind == "function":
                    first, end = text.count("\n", 0, start) + 1, text.count("\n", 0, i) + 1
                    names = re.findall(r"([~\w:]+)\s*\(", head)
                    if end - first + 1 > limit:
                        found.append((end - first + 1, path, first, names[0] if names else head[-60:]))
            last = i + 1
        elif c == ";":
            last = i + 1
    return found


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "src"
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    found = []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith((".cpp", ".h", ".c")):
                found += long_functions(os.path.join(root, name), limit)
    for row in sorted(found, reverse=True):
        print(*row)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
