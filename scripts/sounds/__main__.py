"""Writes the committed sounds of the repository. Run from anywhere as
`python3 scripts/sounds`.

  resources/mute.mp3   one second of silence: 39 MPEG-1 Layer III frames
                       (128 kbit/s, 44.1 kHz, mono) whose side information
                       and main data are all zero, so each decodes to silence.
                       The download engine loops it to keep running in the
                       background.
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Frame header: sync, MPEG-1, Layer III, no CRC | 128 kbit/s, 44.1 kHz, no
# padding | mono, no emphasis.
HEADER = bytes([0xFF, 0xFB, 0x90, 0xC4])
FRAME_BYTES = 144 * 128000 // 44100  # 417
FRAMES = 39  # 1152 samples each: just over one second


def mute():
    frame = HEADER + bytes(FRAME_BYTES - len(HEADER))
    return frame * FRAMES


def main():
    path = os.path.join(ROOT, "resources", "mute.mp3")
    with open(path, "wb") as out:
        out.write(mute())


if __name__ == "__main__":
    main()
