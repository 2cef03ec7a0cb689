#!/usr/bin/env python3
"""Makes the pet of the save in a documents folder sick, past its tutorial:
make_sick.py DOCUMENTS DISEASE (belly, fleas, virus, wound or leg).

The save is one row of tolvy.db holding the stats as base64 JSON."""
import base64
import json
import os
import sqlite3
import sys

DISEASES = {"belly": 1, "fleas": 2, "virus": 3, "wound": 5, "leg": 6}


def main(documents, name):
    disease = DISEASES[name]
    db = sqlite3.connect(os.path.join(documents, "tolvy.db"))
    row_id, value = db.execute("SELECT id, value FROM settings ORDER BY id DESC LIMIT 1").fetchone()
    doc = json.loads(base64.b64decode(value))
    doc["game"]["sick"] = {"disease_id": disease, "animation": "sick_" + name, "name": name,
                           "speak": "disease_%d" % disease}
    doc["game"]["tutorial_mode"] = False
    db.execute("UPDATE settings SET value = ? WHERE id = ?",
               (base64.b64encode(json.dumps(doc).encode()).decode(), row_id))
    db.commit()
    db.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
