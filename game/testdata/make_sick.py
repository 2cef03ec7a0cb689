#!/usr/bin/env python3
"""Makes the pet of the save in a documents folder sick, past its tutorial:
make_sick.py DOCUMENTS DISEASE (belly, fleas, virus, wound or leg)."""
import sys

from save_doc import edit_save

DISEASES = {"belly": 1, "fleas": 2, "virus": 3, "wound": 5, "leg": 6}


def main(documents, name):
    disease = DISEASES[name]

    def sicken(doc):
        doc["game"]["sick"] = {"disease_id": disease, "animation": "sick_" + name, "name": name,
                               "speak": "disease_%d" % disease}
        doc["game"]["tutorial_mode"] = False

    edit_save(documents, sicken)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
