{"t": "We use device identifiers to show ads and to count visits.\\nTap here to read our privacy policy.", "ttc": 16000}
