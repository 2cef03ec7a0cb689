#!/usr/bin/env python3
"""Puts the saved game of the folder given to night."""
import base64
import json
import os
import sqlite3
import sys


def main(folder):
    db = sqlite3.connect(os.path.join(folder, "tolvy.db"))
    row = db.execute("SELECT id, value FROM settings ORDER BY id DESC LIMIT 1").fetchone()
    if not row:
        print("land_city: no saved game in %s" % folder)
        return 1
    doc = json.loads(base64.b64decode(row[1]))
    doc.setdefault("game", {})["night"] = 1
    text = base64.b64encode(json.dumps(doc).encode()).decode()
    db.execute("UPDATE settings SET value = ? WHERE id = ?", (text, row[0]))
    db.commit()
    db.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
