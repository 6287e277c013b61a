#!/usr/bin/env python3
"""Wraps raw audio made by make-sounds.sh in RIFF/WAVE files with an exact chunk layout.

    assemble-wav.py pcm IN OUT --rate R --bits 8|16 --frames F [--filler ID:SIZE]
        IN holds mono samples as the file stores them (unsigned 8-bit or signed 16-bit LE).
        The file is RIFF, a 16-byte "fmt " chunk (no cbSize), "data", then the filler
        chunk of SIZE zero bytes when asked for.
    assemble-wav.py ms-adpcm IN OUT --rate R --channels C --frames F --block-align N --size TOTAL
                    [--info ID=TEXT ...]
        IN holds interleaved signed 16-bit LE samples. They are encoded as Microsoft ADPCM
        with the seven standard coefficient pairs; the last block is cut short after its
        last sample. The file is RIFF, "fmt " (50 bytes), "fact", "data", then a LIST/INFO
        chunk holding the INFO texts, padded so that the file is exactly TOTAL bytes.

Every byte follows from the input: two runs give identical files.
"""
import argparse
import struct
import sys

ADAPT = (230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230)
COEFFICIENTS = ((256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232))
# Starting step sizes tried for each block; the encoder keeps the best.
START_STEPS = (16, 32, 64, 128, 256, 512, 1024, 2048)


def chunk(chunk_id, payload):
    data = chunk_id.encode("ascii") + struct.pack("<I", len(payload)) + payload
    return data + b"\0" if len(payload) % 2 else data


def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def clamp16(value):
    return max(-32768, min(32767, value))


def encode_channel(samples, coefficient, step):
    """Encodes samples[2:] from the two header samples; returns (nibbles, squared error).

    Mirrors the decoder exactly (prediction >> 8, clamping, step update after use), so the
    error measured here is the error a player hears and nothing drifts.
    """
    c1, c2 = coefficient
    newer, older = samples[1], samples[0]
    nibbles = []
    error = 0
    for sample in samples[2:]:
        prediction = (newer * c1 + older * c2) >> 8
        code = max(-8, min(7, round((sample - prediction) / step)))
        decoded = clamp16(prediction + code * step)
        nibbles.append(code & 15)
        error += (sample - decoded) ** 2
        step = max(16, (ADAPT[code & 15] * step) >> 8)
        older, newer = newer, decoded
    return nibbles, error


def encode_block(frames, channels):
    """frames: list of per-frame tuples, at least two. Returns the block's bytes."""
    predictors, steps, nibble_rows = [], [], []
    for ch in range(channels):
        samples = [frame[ch] for frame in frames]
        best = None
        for index, coefficient in enumerate(COEFFICIENTS):
            for step in START_STEPS:
                nibbles, error = encode_channel(samples, coefficient, step)
                if best is None or error < best[0]:
                    best = (error, index, step, nibbles)
        predictors.append(best[1])
        steps.append(best[2])
        nibble_rows.append(best[3])
    header = bytes(predictors)
    header += struct.pack(f"<{channels}h", *steps)
    header += struct.pack(f"<{channels}h", *(frames[1][ch] for ch in range(channels)))
    header += struct.pack(f"<{channels}h", *(frames[0][ch] for ch in range(channels)))
    # Nibbles run frame by frame, channel by channel, high nibble first.
    stream = [nibble_rows[ch][i] for i in range(len(frames) - 2) for ch in range(channels)]
    if len(stream) % 2:
        stream.append(0)
    return header + bytes((stream[i] << 4) | stream[i + 1] for i in range(0, len(stream), 2))


def read_s16(path, channels):
    raw = open(path, "rb").read()
    if len(raw) % (2 * channels):
        sys.exit(f"{path}: not whole {channels}-channel 16-bit frames")
    values = struct.unpack(f"<{len(raw) // 2}h", raw)
    return [values[i:i + channels] for i in range(0, len(values), channels)]


def info_list(texts, size):
    """A LIST/INFO chunk of exactly `size` bytes; the last text is padded with NULs."""
    items = [(key, text.encode("ascii") + b"\0") for key, text in texts]
    fixed = 12 + sum(8 + len(value) + len(value) % 2 for _, value in items[:-1]) + 8
    last_key, last_value = items[-1]
    room = size - fixed
    if room < len(last_value) or room % 2:
        sys.exit(f"LIST chunk cannot be {size} bytes with these texts")
    items[-1] = (last_key, last_value.ljust(room, b"\0"))
    payload = b"INFO" + b"".join(chunk(key, value) for key, value in items)
    return chunk("LIST", payload)


def check_frames(path, count, expected):
    if count != expected:
        sys.exit(f"{path}: {count} frames, expected {expected}")


def pcm(args):
    samples = open(args.input, "rb").read()
    block_align = args.bits // 8
    check_frames(args.input, len(samples) / block_align, args.frames)
    fmt = struct.pack("<HHIIHH", 1, 1, args.rate, args.rate * block_align, block_align,
                      args.bits)
    chunks = [chunk("fmt ", fmt), chunk("data", samples)]
    if args.filler:
        filler_id, filler_size = args.filler.split(":")
        chunks.append(chunk(filler_id, bytes(int(filler_size))))
    return riff(chunks)


def ms_adpcm(args):
    channels, block_align = args.channels, args.block_align
    frames = read_s16(args.input, channels)
    check_frames(args.input, len(frames), args.frames)
    samples_per_block = (block_align - 7 * channels) * 2 // channels + 2
    blocks = []
    for start in range(0, len(frames), samples_per_block):
        block = frames[start:start + samples_per_block]
        if len(block) < 2:
            sys.exit("the last block would hold a single frame: change the length")
        blocks.append(encode_block(block, channels))
    data = b"".join(blocks)
    byte_rate = (args.rate * block_align + samples_per_block // 2) // samples_per_block
    extra = struct.pack("<HH", samples_per_block, len(COEFFICIENTS))
    extra += b"".join(struct.pack("<hh", *pair) for pair in COEFFICIENTS)
    fmt = struct.pack("<HHIIHHH", 2, channels, args.rate, byte_rate, block_align, 4, len(extra))
    chunks = [chunk("fmt ", fmt + extra), chunk("fact", struct.pack("<I", len(frames))),
              chunk("data", data)]
    used = len(riff(chunks))
    texts = [tuple(item.split("=", 1)) for item in args.info] or [("ICMT", "")]
    chunks.append(info_list(texts, args.size - used))
    return riff(chunks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="kind", required=True)
    p = sub.add_parser("pcm")
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--rate", type=int, required=True)
    p.add_argument("--bits", type=int, choices=(8, 16), required=True)
    p.add_argument("--frames", type=int, required=True)
    p.add_argument("--filler")
    a = sub.add_parser("ms-adpcm")
    a.add_argument("input")
    a.add_argument("output")
    a.add_argument("--rate", type=int, required=True)
    a.add_argument("--channels", type=int, choices=(1, 2), required=True)
    a.add_argument("--frames", type=int, required=True)
    a.add_argument("--block-align", type=int, required=True)
    a.add_argument("--size", type=int, required=True)
    a.add_argument("--info", action="append", default=[])
    args = parser.parse_args()
    image = pcm(args) if args.kind == "pcm" else ms_adpcm(args)
    with open(args.output, "wb") as out:
        out.write(image)


if __name__ == "__main__":
    main()
