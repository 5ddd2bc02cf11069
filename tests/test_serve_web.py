#!/usr/bin/env python3
"""scripts/serve-web (make serve): the headers a host of the page sends, and nothing served
from outside the page's folder.

  python3 tests/test_serve_web.py SOURCE_DIR"""

import http.client
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SECRET = b"SECRET BYTES BESIDE THE PAGE"
PAGE_POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; base-uri 'none'"
SINGLE_POLICY = "default-src 'none'; script-src 'sha256-abc='; style-src 'sha256-def='"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def page_with(policy):
    return ('<!DOCTYPE html><html><head><meta http-equiv="Content-Security-Policy" content="%s">'
            "</head><body>page</body></html>" % policy.replace("'", "&#39;")).encode()


def main():
    with tempfile.TemporaryDirectory() as scratch:
        web = os.path.join(scratch, "web")
        write(os.path.join(scratch, "secret.KVR"), SECRET)
        write(os.path.join(web, "index.html"), page_with(PAGE_POLICY))
        write(os.path.join(web, "kviro.html"), page_with(SINGLE_POLICY))
        write(os.path.join(web, "kviro.wasm"), b"\0asm\1\0\0\0")
        write(os.path.join(web, "main.js"), b"export {};\n")
        write(os.path.join(web, "manifest.webmanifest"), b"{}")
        write(os.path.join(web, "examples", "fact.KVR"), b"KVIRO DECIMAL\r\n")
        write(os.path.join(web, ".hidden"), SECRET)
        os.symlink(os.path.join(scratch, "secret.KVR"), os.path.join(web, "link.KVR"))

        server = subprocess.Popen([sys.executable, os.path.join(SOURCE, "scripts", "serve-web"),
                                   "--port", "0", web], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            line = server.stdout.readline()
            check(line.startswith("KVIRO: http://127.0.0.1:"), f"it listens on 127.0.0.1 ({line!r})")
            port = int(line.split(":")[3].split("/")[0])

            def get(path, method="GET"):
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                connection.putrequest(method, path, skip_accept_encoding=True)
                connection.endheaders()
                answer = connection.getresponse()
                body = answer.read()
                connection.close()
                return answer.status, {k.lower(): v for k, v in answer.getheaders()}, body

            # Every answer, a page or not, carries the hosting headers.
            for path in ["/", "/index.html", "/kviro.html", "/kviro.wasm", "/main.js", "/nope"]:
                status, headers, _ = get(path)
                policy = headers.get("content-security-policy", "")
                check("frame-ancestors 'self'" in policy, f"{path}: the policy forbids framing ({policy!r})")
                check(headers.get("x-content-type-options") == "nosniff", f"{path}: nosniff")
                check(headers.get("referrer-policy") == "no-referrer", f"{path}: no referrer")
                check(headers.get("x-frame-options") == "SAMEORIGIN", f"{path}: X-Frame-Options")
                check(headers.get("cross-origin-opener-policy") == "same-origin", f"{path}: COOP")
                check("camera=()" in headers.get("permissions-policy", ""), f"{path}: Permissions-Policy")

            # A page gets its own <meta> policy as the header, framing added.
            table = [
                ("/", 200, "text/html; charset=utf-8", PAGE_POLICY),
                ("/index.html", 200, "text/html; charset=utf-8", PAGE_POLICY),
                ("/kviro.html", 200, "text/html; charset=utf-8", SINGLE_POLICY),
                ("/kviro.wasm", 200, "application/wasm", "wasm-unsafe-eval"),
                ("/main.js", 200, "text/javascript; charset=utf-8", "script-src 'self'"),
                ("/manifest.webmanifest", 200, "application/manifest+json", "manifest-src 'self'"),
                ("/examples/fact.KVR", 200, "application/octet-stream", "default-src 'self'"),
            ]
            for path, want_status, want_type, want_policy in table:
                status, headers, _ = get(path)
                check(status == want_status, f"{path}: status {status}, expected {want_status}")
                check(headers.get("content-type") == want_type,
                      f"{path}: type {headers.get('content-type')!r}, expected {want_type!r}")
                check(want_policy in headers.get("content-security-policy", ""),
                      f"{path}: the policy holds {want_policy!r} ({headers.get('content-security-policy')!r})")
            status, headers, body = get("/kviro.wasm", "HEAD")
            check(status == 200 and body == b"" and headers.get("content-length") == "8", "HEAD gives the size alone")

            # Nothing outside the folder, however the path is written; no listings, no hidden
            # files, no link that leads out.
            for path in ["/../secret.KVR", "/%2e%2e/secret.KVR", "/%2e%2e%2fsecret.KVR",
                         "/%252e%252e%252fsecret.KVR", "/examples/..%2f..%2fsecret.KVR",
                         "/examples%2f..%2f..%2fsecret.KVR", "/..%5csecret.KVR",
                         "/examples/", "/examples", "/.hidden", "/link.KVR", "/index.html%00",
                         "//secret.KVR", "/%E0%A4%A.KVR"]:
                status, headers, body = get(path)
                check(status in (400, 404), f"{path}: status {status}, expected a refusal")
                check(SECRET not in body, f"{path}: a file outside the page was served")
            status, _, _ = get("/index.html", "POST")
            check(status == 501, f"POST: status {status}, expected 501")
        finally:
            server.terminate()
            server.wait(timeout=10)

    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
