#!/usr/bin/env python3
"""Draws the waiting windows' animation and writes it as an animated GIF (no libraries needed).

    tools/progress_animation.py [OUT]     default: data/progress.gif beside this folder

Eight dots on a ring; the dark one goes round and the others fade behind it. The edges are smoothed
against the light face colour of a dialog, and the space between the dots is transparent.
"""
import math
import os
import struct
import sys

SIZE = 32
DOTS = 8
FRAMES = 8
DELAY_CS = 10  # hundredths of a second per frame
RING = 11.5  # radius of the ring of dot centres
DOT = 3.6  # radius of a dot
INK = (0x1F, 0x5A, 0xA6)
FACE = (0xF0, 0xF0, 0xF0)
COVERAGE_STEPS = 15
SAMPLES = 4  # per pixel and axis


def palette():
    """Index 0 is transparent; then per age of a dot its colour at each coverage step."""
    colours = [FACE]
    for age in range(DOTS):
        strength = max(0.18, 1.0 - age / DOTS)
        for step in range(1, COVERAGE_STEPS + 1):
            a = strength * step / COVERAGE_STEPS
            colours.append(tuple(round(f + (i - f) * a) for i, f in zip(INK, FACE)))
    colours += [FACE] * (256 - len(colours))
    return colours


def frame(number):
    centres = []
    for i in range(DOTS):
        angle = 2 * math.pi * i / DOTS - math.pi / 2
        centres.append((SIZE / 2 + RING * math.cos(angle), SIZE / 2 + RING * math.sin(angle)))
    pixels = bytearray(SIZE * SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            for i, (cx, cy) in enumerate(centres):
                if abs(x + 0.5 - cx) > DOT + 1 or abs(y + 0.5 - cy) > DOT + 1:
                    continue
                inside = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        px = x + (sx + 0.5) / SAMPLES
                        py = y + (sy + 0.5) / SAMPLES
                        if (px - cx) ** 2 + (py - cy) ** 2 <= DOT * DOT:
                            inside += 1
                step = round(inside * COVERAGE_STEPS / (SAMPLES * SAMPLES))
                if step:
                    age = (number - i) % DOTS
                    pixels[y * SIZE + x] = 1 + age * COVERAGE_STEPS + step - 1
    return bytes(pixels)


def lzw(data, min_size=8):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = nbits = 0
    size = min_size + 1

    def put(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_size + 1

    table, following, size = reset()
    put(clear)
    word = b""
    for value in data:
        longer = word + bytes([value])
        if longer in table:
            word = longer
            continue
        put(table[word])
        if following == 4096:
            put(clear)
            table, following, size = reset()
        else:
            table[longer] = following
            if following == (1 << size) and size < 12:
                size += 1
            following += 1
        word = bytes([value])
    put(table[word])
    put(end)
    if nbits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for at in range(0, len(out), 255):
        chunk = out[at:at + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def gif():
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)
    for colour in palette():
        out += bytes(colour)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for number in range(FRAMES):
        # Each frame replaces the last one whole (disposal 2), index 0 transparent.
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, DELAY_CS, 0, 0)
        out += struct.pack("<BHHHHB", 0x2C, 0, 0, SIZE, SIZE, 0)
        out += lzw(frame(number))
    out += b"\x3B"
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "progress.gif")
    with open(target, "wb") as f:
        f.write(gif())


if __name__ == "__main__":
    main()
