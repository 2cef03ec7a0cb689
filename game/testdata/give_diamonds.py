#!/usr/bin/env python3
"""Sets the diamonds of the save in a documents folder: give_diamonds.py DOCUMENTS AMOUNT.

The save is one row of tolvy.db holding the stats as base64 JSON."""
import base64
import json
import os
import sqlite3
import sys


def main(documents, amount):
    db = sqlite3.connect(os.path.join(documents, "tolvy.db"))
    row_id, value = db.execute("SELECT id, value FROM settings ORDER BY id DESC LIMIT 1").fetchone()
    doc = json.loads(base64.b64decode(value))
    doc["stats"]["diamonds"] = amount
    db.execute("UPDATE settings SET value = ? WHERE id = ?",
               (base64.b64encode(json.dumps(doc).encode()).decode(), row_id))
    db.commit()
    db.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
