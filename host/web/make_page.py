"""Makes varns-roll.html: the page (page.html) with one inline script, the module's script
(emscripten's glue with the module inlined) followed by the page's own (page.js), and a
Content-Security-Policy that allows that script alone, by its hash."""
import argparse
import base64
import hashlib

# The page's policy: nothing from anywhere but its own script (by hash) and the module that
# script compiles; inline styles (the cards carry them), images from data: and blob: only; no
# connection, frame, form target or base address.
POLICY = ("default-src 'none'; script-src 'sha256-{hash}' 'wasm-unsafe-eval'; "
          "style-src 'unsafe-inline'; img-src data: blob:; base-uri 'none'; form-action 'none'")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--page", "--script", "--module", "--output"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    script = open(args.module, encoding="utf-8").read() + "\n" + open(
        args.script, encoding="utf-8").read()
    # An HTML parser ends a script at "</script" and treats "<!--" specially inside it.
    script = script.replace("</script", "<\\/script").replace("<!--", "<\\!--")
    digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode()
    page = open(args.page, encoding="utf-8").read()
    page = page.replace("@CSP@", POLICY.format(hash=digest)).replace("@SCRIPT@", script)
    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        out.write(page)
    with open(args.output + ".csp", "w", encoding="utf-8", newline="\n") as out:
        out.write(POLICY.format(hash=digest) + "\n")


if __name__ == "__main__":
    main()
