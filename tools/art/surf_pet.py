"""The pet from above standing on its surfboard: ten poses, each leaning left, upright and
leaning right. The poses are the top-view sheet's own frames (crossy's running, standing and
tail frames, and the standing frames with the tongue out), turned and shifted for the lean.

surf_frames(art, fur, pet_frame) answers the 30 frame bodies of one fur colour in sheet order:
pose 1 left, pose 1 upright, pose 1 right, pose 2 left, ...
"""

POSES = (1, 2, 3, 4, 5, 6, 7, 8, 5, 6)   # the top-view frame each pose starts from
TONGUE = (9, 10)                         # poses with the tongue out
LEAN = (-1, 0, 1)


def surf_frame(art, fur, pose, lean, pet_frame):
    body = pet_frame(art, fur, POSES[pose - 1])
    if pose in TONGUE:
        tongue = art.p['pet']['tongue']
        body += art.ellipse(22.6, 2.6, 1.5, 2, tongue, False, ' transform="rotate(20 22.6 2.6)"')
    # Leaning: the body turns about its hips and its weight goes to that side.
    return '<g transform="translate(%g 0) rotate(%g 20 24)">%s</g>' % (2 * lean, 12 * lean, body)


def surf_frames(art, fur, pet_frame):
    return [surf_frame(art, fur, pose, lean, pet_frame) for pose in range(1, 11) for lean in LEAN]
