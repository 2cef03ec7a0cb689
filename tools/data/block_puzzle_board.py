"""The block puzzle's board on the smallest screen the game lays out on (480 by 320): the cell
side, rows and columns a level of n pieces and width w gets. Shared by the generator and the
check, so both agree with the game."""
import math

SCREEN_W, SCREEN_H = 480, 320


def nearest(v):
    return math.floor(v + 0.5)


def board(n, w, W=SCREEN_W, H=SCREEN_H):
    s = 32 - n
    a = (W - 4) / s
    if a - math.floor(a) > 0.9:
        s = (W - 4) / math.ceil(a)
    b = (H - 45) / s
    if b - math.floor(b) > 0.8:
        s = (H - 45) / math.ceil(b)
    R = math.floor((H - 45) / s + 1e-9)
    C = math.floor((W - 4) / s + 1e-9)
    if (C - w) % 2:
        C -= 1
    return s, R, C
