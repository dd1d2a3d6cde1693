"""Makes the module's one script: emscripten's glue (linked without the module inlined) with the
module gzipped and in base64 written in where pre.js holds its place. Gzipped, the module is
about two fifths of its size, and so is the page (an inlined module does not gzip well once in
base64); the script unpacks it with the browser's own DecompressionStream."""
import argparse
import base64
import gzip

PLACE = "@PACKED_MODULE@"


def main():
    parser = argparse.ArgumentParser()
    for option in ("--glue", "--wasm", "--output"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    glue = open(args.glue, encoding="utf-8").read()
    if glue.count(PLACE) != 1:
        raise SystemExit(f"{args.glue}: expected {PLACE} once (host/web/pre.js)")
    # mtime 0: the same module gives the same bytes, and so the same script hash in the page.
    packed = gzip.compress(open(args.wasm, "rb").read(), compresslevel=9, mtime=0)
    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        out.write(glue.replace(PLACE, base64.b64encode(packed).decode("ascii")))


if __name__ == "__main__":
    main()
