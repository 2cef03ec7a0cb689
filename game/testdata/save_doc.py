"""The save in a documents folder: one row of tolvy.db holding the stats as base64 JSON."""
import base64
import json
import os
import sqlite3


def edit_save(documents, change):
    """Calls change(doc) on the saved stats document and writes it back."""
    db = sqlite3.connect(os.path.join(documents, "tolvy.db"))
    row_id, value = db.execute("SELECT id, value FROM settings ORDER BY id DESC LIMIT 1").fetchone()
    doc = json.loads(base64.b64decode(value))
    change(doc)
    db.execute("UPDATE settings SET value = ? WHERE id = ?",
               (base64.b64encode(json.dumps(doc).encode()).decode(), row_id))
    db.commit()
    db.close()
