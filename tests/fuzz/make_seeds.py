#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

Every seed is made here from scratch: small generated audio files, states, presets, settings
and notification replies in the formats the loaders read. Re-run after a format change; the
fuzzers add what they find to the same folders when run with scripts/fuzz.sh --merge.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

PARAMETERS = [
    ("Environment", "Temple Of Mercury (A)"), ("Wet", "0.5"), ("Dry", "0.0"),
    ("PositionX", "0.5"), ("PositionY", "1.0"), ("Morph", "0.5"), ("StereoWidth", "0.0"),
    ("MidSide", "0.0"), ("TiltEQ", "0.5"), ("PreDelay", "0.0"), ("ER", "1.0"), ("Decay", "1.0"),
    ("GestureEnable", "1.0"), ("GestureType", "NA"), ("GestureMix", "0.5"),
    ("GestureCompressor", "0.0"), ("LFOXRate", "0.5"), ("LFOYRate", "0.5"), ("LFOPhase", "0.0"),
    ("LFOX", "0.0"), ("LFOY", "0.0"), ("LFOMorph", "0.0"), ("LFOWidth", "0.0"), ("LFOSync", "1.0"),
    ("LFOEnable", "0.0"), ("SoftClip", "1.0"), ("Bypass", "0.0"),
]


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def state_xml(values, extra=""):
    attributes = " ".join('%s="%s"' % (k, v) for k, v in values)
    return '<Quirvale_SETTINGS %s Version="1.0.0"%s/>' % (attributes, extra)


def binary_wrapper(xml):
    """JUCE's copyXmlToBinary: magic, the UTF-8 size with its terminator, the text, a zero."""
    text = xml.encode("utf-8") + b"\0"
    return struct.pack("<II", 0x21324356, len(text)) + text


def host_states():
    full = state_xml(PARAMETERS, ' ParameterLock="Wet|Dry" Preset="/tmp/a.ovp" Parameter="3"')
    moved = [(k, "Cisternone (B)" if k == "Environment" else ("0.9" if v != "NA" else v)) for k, v in PARAMETERS]
    return {
        "default": binary_wrapper(full),
        "moved": binary_wrapper(state_xml(moved, ' ParameterLock="" Preset="" Parameter="0"')),
        "sparse": binary_wrapper('<Quirvale_SETTINGS Wet="nan" Environment="31" PreDelay="-inf"/>'),
        "foreign": binary_wrapper('<OTHER_SETTINGS Wet="1"/>'),
        "truncated": binary_wrapper(full)[:40],
    }


def wav(channels, rate, frames, bits, is_float=False, fn=None):
    fn = fn or (lambda c, i: (0.5 if i == 0 else 0.0) * math.exp(-i / 50.0) + 0.1 * math.sin(i * 0.3 + c))
    frames_data = bytearray()
    for i in range(frames):
        for c in range(channels):
            v = max(-1.0, min(1.0, fn(c, i)))
            if is_float:
                frames_data += struct.pack("<f", v)
            elif bits == 16:
                frames_data += struct.pack("<h", int(v * 32767))
            elif bits == 24:
                frames_data += struct.pack("<i", int(v * 8388607))[:3]
            else:
                frames_data += struct.pack("<B", int(v * 127 + 128))
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 3 if is_float else 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(frames_data)) + frames_data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ieee_extended(value):
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value / (2 ** exponent) * (1 << 63))
    return struct.pack(">HQ", exponent + 16383, mantissa)


def aiff(channels, rate, frames):
    samples = bytearray()
    for i in range(frames):
        for c in range(channels):
            samples += struct.pack(">h", int(30000 * math.exp(-i / 40.0) * (1 if i % 2 else -1)))
    comm = struct.pack(">hIh", channels, frames, 16) + ieee_extended(rate)
    ssnd = struct.pack(">II", 0, 0) + samples
    body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body


def ogg(wav_bytes):
    """Ogg Vorbis made from a WAV by oggenc (vorbis-tools), or None without it."""
    if shutil.which("oggenc") is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        source, encoded = os.path.join(folder, "in.wav"), os.path.join(folder, "out.ogg")
        with open(source, "wb") as f:
            f.write(wav_bytes)
        subprocess.run(["oggenc", "-Q", "-q", "-1", "-o", encoded, source], check=True)
        with open(encoded, "rb") as f:
            return f.read()


def audio_files():
    files = {
        "stereo16.wav": wav(2, 48000, 300, 16),
        "mono24.wav": wav(1, 44100, 200, 24),
        "float32.wav": wav(2, 96000, 256, 32, is_float=True),
        "8bit8k.wav": wav(1, 8000, 64, 8),
        "silent.wav": wav(2, 48000, 64, 16, fn=lambda c, i: 0.0),
        "quad.wav": wav(4, 48000, 64, 16),
        "stereo.aif": aiff(2, 48000, 200),
    }
    encoded = ogg(wav(2, 22050, 400, 16))
    if encoded is not None:
        files["stereo.ogg"] = encoded
    return files


def main():
    for name, data in host_states().items():
        write("FuzzProcessorState", name, data)
        write("FuzzClapState", name, b"\x00" + data)
        write("FuzzClapState", name + "-chunked", b"\x07" + data)

    preset = state_xml(PARAMETERS)
    write("FuzzPresetFile", "preset.ovp", '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n' + preset + "\r\n")
    write("FuzzPresetFile", "locks.ovp", '<?xml version="1.0"?><Quirvale_SETTINGS Wet="2" Bypass="1" Environment="Piscina Mirabilis (A)"/>')
    write("FuzzPresetFile", "nomarker.ovp", preset)

    write("FuzzSettingsFile", "product", b"\x00" + b'<?xml version="1.0" encoding="UTF-8"?>\r\n<Quirvale_GLOBAL_SETTINGS WindowSize="1.5" Brightness="0.2" Contrast="-0.1" LoadIRinAudioThread="0" InvertedRoom="1" CustomSamplesPath="/tmp/samples||junk"/>\r\n')
    write("FuzzSettingsFile", "maker", b"\x01" + b'<?xml version="1.0" encoding="UTF-8"?>\r\n<ORVALIS_GLOBAL_SETTINGS OV-LHMouse="1" OV-AccelerateGUI="0" OV-pn1="0"/>\r\n')
    write("FuzzSettingsFile", "nan", b"\x00" + b'<Quirvale_GLOBAL_SETTINGS WindowSize="nan" Brightness="inf" Contrast="1e308"/>')

    for name, data in audio_files().items():
        write("FuzzImpulseResponse", name, data)
        extension = {"wav": 0, "aif": 1, "ogg": 2}[name.rsplit(".", 1)[1]]
        write("FuzzGestureFile", name, bytes([extension]) + data)

    write("FuzzNotificationReply", "update", '<?xml version="1.0"?>\r\n<OrvalisNews version="1.2.0" kind="update"/>\r\n')
    write("FuzzNotificationReply", "same", '<OrvalisNews version="1.0.0" kind="info"/>')
    write("FuzzNotificationReply", "doctype", '<!DOCTYPE x [<!ENTITY a "b">]><OrvalisNews version="9"/>')
    write("FuzzNotificationReply", "long-version", '<OrvalisNews version="99999999999999999999.1.2.3.4.5" kind="update"/>')
    return 0


if __name__ == "__main__":
    sys.exit(main())
