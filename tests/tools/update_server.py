#!/usr/bin/env python3
"""A stand-in for the maker's update endpoint, on 127.0.0.1 at a port of its own choice.

    update_server.py PLAN LOG PORT_FILE

PLAN is a JSON file read at every request, so a test can change the reply between
requests: {"status": 200, "body": "...text..." or "body_file": "path", "length": true,
"trickle": 0, "location": "...", "paths": {"/path": {...}}}. "length" false sends no
Content-Length and ends the body by closing the connection; "trickle" > 0 sends the body
at that many bytes a second; "location" is sent as the Location header (for a redirect);
"paths" gives a plan of its own to requests for one of its paths.

LOG gets one JSON object a line: {"event": "request", "target", "path", "query",
"headers": [[name, value], ...]} when a request arrives, then {"event": "done", "sent"}
when the whole body went out or {"event": "closed", "sent", "of"} when the client closed
the connection first. The port is written to PORT_FILE once the server listens.
"""
import http.server
import json
import os
import sys
import threading
import time

plan_path, log_path, port_path = sys.argv[1:4]
log_lock = threading.Lock()


def log(entry):
    with log_lock, open(log_path, "a", encoding="utf-8") as out:
        out.write(json.dumps(entry) + "\n")


def reply_body(plan):
    if "body_file" in plan:
        with open(plan["body_file"], "rb") as source:
            return source.read()
    return plan.get("body", "").encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(plan_path, encoding="utf-8") as source:
            plan = json.load(source)
        path, _, query = self.path.partition("?")
        plan = plan.get("paths", {}).get(path, plan)
        log({"event": "request", "target": self.path, "path": path, "query": query,
             "headers": [[name, value] for name, value in self.headers.items()]})
        body = reply_body(plan)
        self.send_response(plan.get("status", 200))
        self.send_header("Content-Type", "application/json")
        if "location" in plan:
            self.send_header("Location", plan["location"])
        if plan.get("length", True):
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        rate = plan.get("trickle", 0)
        sent = 0
        try:
            if rate > 0:
                step = max(1, rate // 10)
                while sent < len(body):
                    self.wfile.write(body[sent:sent + step])
                    self.wfile.flush()
                    sent += len(body[sent:sent + step])
                    time.sleep(step / rate)
            else:
                self.wfile.write(body)
                self.wfile.flush()
                sent = len(body)
            log({"event": "done", "sent": sent})
        except (BrokenPipeError, ConnectionResetError):
            log({"event": "closed", "sent": sent, "of": len(body)})


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(port_path + ".tmp", "w", encoding="utf-8") as out:
    out.write(str(server.server_address[1]))
os.replace(port_path + ".tmp", port_path)
server.serve_forever()
