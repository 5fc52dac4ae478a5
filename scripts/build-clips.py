#!/usr/bin/python3
"""Synthesizes the key-click clips of the sound styles with SoX.

Usage: build-clips.py OUT_DIR

Every clip is a mix of layers (decaying tones and filtered noise bursts) rendered in floating
point, cut to its length, faded to silence over its last milliseconds and normalised to its
style's peak with SoX's `gain -n`. It is written as "{style}-{role}.wav": a RIFF/WAVE file of
mono 16-bit PCM holding only a "fmt " and a "data" chunk, ending on a zero sample. SoX runs in
repeatable mode, so the same parameters give the same bytes, and the same hashed names in the
front end's build, every time. A layer or mix that SoX reports as clipped fails the build.
"""

import dataclasses
import pathlib
import subprocess
import sys
import tempfile
import wave

# Every layer is rendered this far below full scale, so no filter or mix can clip before
# the final normalisation.
HEADROOM_DB = -18


@dataclasses.dataclass(frozen=True)
class Tone:
    """An oscillator that starts at full level and decays exponentially."""
    at: float          # ms into the clip
    freq: float | str  # Hz, or "from/to" for an exponential sweep
    ms: float          # length
    decay: float       # dB lost over the length
    level: float       # mix level
    wave: str = "sine"
    attack: float = 0  # ms of linear fade-in


@dataclasses.dataclass(frozen=True)
class Noise:
    """A burst of noise shaped like a tone, then filtered."""
    at: float
    ms: float
    decay: float
    level: float
    filters: tuple[str, ...] = ()
    colour: str = "whitenoise"
    attack: float = 0


@dataclasses.dataclass(frozen=True)
class Clip:
    ms: float              # length
    layers: tuple[Tone | Noise, ...]
    fade: float = 4        # ms of fade-out that ends on the last sample


@dataclasses.dataclass(frozen=True)
class Style:
    rate: int
    peak_db: float                # peak after normalisation
    clips: dict[str, Clip]        # by role: key-1, key-2, key-3, equals, clear
    effects: tuple[str, ...] = ()  # applied to the whole mix, after it is padded to length


ROLES = ("key-1", "key-2", "key-3", "equals", "clear")


# -- The styles' building blocks ---------------------------------------------------------------

def pocket_tick(at, cap, case, release_at, lift=0.0):
    """A small calculator's dome snapping, its plastic cap and case ringing, the dome returning."""
    return (
        Noise(at, 3, 40, 1.0, ("highpass 2500",)),
        Tone(at, cap, 35, 60, 0.55),
        Tone(at + 0.5, case, 70, 55, 0.3),
        Noise(release_at, 2, 40, 0.25 + lift, ("highpass 3000",)),
    )


def thud(at, sweep, knock, ms, level=1.0):
    """A firm key bottoming out: a low body falling in pitch, a muffled hit and a wooden knock."""
    return (
        Tone(at, sweep, ms, 45, level),
        Noise(at, 14, 40, 0.7 * level, ("lowpass 1200",)),
        Tone(at, knock, 35, 50, 0.25 * level),
    )


def type_strike(at, ring, level=1.0):
    """A typebar hitting the platen: the metal clack, the platen's thud and the bar ringing."""
    return (
        Noise(at, 8, 40, level, ("bandpass 3200 2400h",)),
        Noise(at, 30, 45, 0.5 * level, ("lowpass 700",)),
        Tone(at, 160, 60, 40, 0.45 * level),
        *(Tone(at, freq, 140, 50, 0.12 * level) for freq in ring),
    )


def escapement(at, level=0.45):
    """The carriage stepping one letter on."""
    return (
        Noise(at, 4, 40, level, ("highpass 2500",)),
        Tone(at, 1900, 40, 50, level / 3),
    )


def carriage_return():
    """The carriage thrown back: a ratchet speeding up over a sliding hiss, then the stop."""
    clicks, at, gap = [], 30.0, 40.0
    while at < 560:
        clicks += [Noise(at, 2.5, 40, 0.4, ("bandpass 2800 1800h",)), Tone(at, 1700, 12, 50, 0.1)]
        at, gap = at + gap, max(24.0, gap * 0.93)
    return (
        *clicks,
        Noise(20, 560, 12, 0.1, ("bandpass 1200 900h",), attack=80),
        Noise(600, 25, 45, 1.0, ("lowpass 900",)),
        Noise(600, 6, 40, 0.6, ("bandpass 2500 2000h",)),
        Tone(600, 120, 150, 40, 0.7),
        Tone(600, 2470, 160, 50, 0.08),
    )


def retro_press(at, pitch):
    """An old desk calculator's key going down: a hollow plastic clack over a low body."""
    return (
        Noise(at, 5, 40, 1.0, ("bandpass 1800 1600h",)),
        Tone(at, pitch, 45, 50, 0.4, wave="triangle"),
        Tone(at, 420, 70, 45, 0.45),
    )


def retro_release(at, pitch):
    """The same key springing back up, lighter and higher."""
    return (
        Noise(at, 3, 40, 0.5, ("bandpass 2400 1800h",)),
        Tone(at, pitch * 1.25, 25, 50, 0.2, wave="triangle"),
    )


def desk_click(at, pitch, body):
    """A full-travel key on a desktop machine: a crisp snap and the case resonating on the desk."""
    return (
        Noise(at, 3, 40, 1.0, ("highpass 1800",)),
        Tone(at, pitch, 30, 55, 0.4),
        Tone(at, body, 90, 45, 0.35),
        Noise(at, 20, 40, 0.3, ("lowpass 600",)),
    )


def soft_thud(at, freq, ms=160):
    """A padded key: a low, rounded bump with no click at all."""
    return (
        Tone(at, f"{freq * 1.3:g}/{freq:g}", ms, 40, 1.0, attack=4),
        Noise(at, 45, 40, 0.35, ("lowpass 380",), attack=3),
        Tone(at, freq * 2.1, 60, 45, 0.15, attack=4),
    )


def clicky_switch(ping, bottom_at, plate):
    """A clicky keyboard switch: the click jacket's snap, then the stem bottoming out on the plate."""
    return (
        Noise(0, 1.2, 30, 1.0, ("highpass 4500",)),
        Tone(0, ping, 14, 50, 0.35),
        Noise(bottom_at, 1.5, 30, 0.8, ("highpass 3000",)),
        Tone(bottom_at, plate, 25, 45, 0.3),
        Noise(bottom_at, 12, 40, 0.25, ("bandpass 1200 800h",)),
    )


def deep_switch(sweep, case=760):
    """A linear keyboard switch bottoming out in a thick case: a low, short thock."""
    return (
        Noise(0, 6, 40, 0.6, ("lowpass 1500",)),
        Tone(0, sweep, 45, 45, 1.0),
        Tone(0, case, 20, 50, 0.25),
        Noise(0, 2, 30, 0.3, ("bandpass 2000 1500h",)),
    )


# -- The styles --------------------------------------------------------------------------------

STYLES = {
    "pocket": Style(44100, -1.1, {
        "key-1":  Clip(121.5, pocket_tick(0, 3400, 1250, 45)),
        "key-2":  Clip(128,   pocket_tick(0, 3650, 1180, 52)),
        "key-3":  Clip(127.5, pocket_tick(0, 3150, 1320, 48)),
        "equals": Clip(122,   pocket_tick(0, 3900, 1450, 50) + pocket_tick(14, 4200, 1450, 60, 0.1)),
        "clear":  Clip(132,   pocket_tick(0, 2700, 980, 58)),
    }),
    "thock": Style(44100, -1.1, {
        "key-1":  Clip(150,   thud(0, "240/150", 640, 110)),
        "key-2":  Clip(150,   thud(0, "255/160", 700, 110)),
        "key-3":  Clip(125,   thud(0, "225/145", 600, 95)),
        "equals": Clip(185,   thud(0, "200/120", 520, 160) + thud(22, "180/120", 480, 90, 0.35)),
        "clear":  Clip(175.5, thud(0, "235/150", 620, 100) + thud(95, "300/210", 900, 60, 0.35)),
    }),
    "typewriter": Style(44100, -1.1, {
        "key-1":  Clip(350,   type_strike(0, (2470, 3710, 5230)) + escapement(105) + escapement(190, 0.2)),
        "key-2":  Clip(150,   type_strike(0, (2610, 3890, 5480))),
        "key-3":  Clip(170,   type_strike(0, (2380, 3560, 5090)) + escapement(92)),
        "equals": Clip(1080,  type_strike(0, (2470, 3710, 5230), 0.6) + (
            # The margin bell: two close partials beat slowly, the upper ones die sooner.
            Tone(35, 2093, 1040, 42, 0.6),
            Tone(35, 2101, 1040, 42, 0.3),
            Tone(35, 4186, 800, 48, 0.12),
            Tone(35, 5640, 600, 50, 0.2),
        ), fade=60),
        "clear":  Clip(850,   carriage_return(), fade=40),
    }),
    "classic": Style(44100, -1.1, {
        "key-1":  Clip(190,   retro_press(0, 1480) + retro_release(112, 1480)),
        "key-2":  Clip(180,   retro_press(0, 1560) + retro_release(98, 1560)),
        "key-3":  Clip(255,   retro_press(0, 1420) + retro_release(150, 1420) + (
            Tone(150, 880, 90, 40, 0.06, wave="triangle"),)),
        "equals": Clip(130,   retro_press(0, 1320) + (Tone(0, "300/220", 100, 45, 0.6),)),
        "clear":  Clip(210,   retro_press(0, 1250) + retro_release(125, 1250)),
    }),
    "desktop": Style(44100, -1.1, {
        "key-1":  Clip(250,   desk_click(0, 2250, 720), fade=60),
        "key-2":  Clip(250,   desk_click(0, 2400, 760), fade=60),
        "key-3":  Clip(250,   desk_click(0, 2100, 690), fade=60),
        "equals": Clip(250,   desk_click(0, 2250, 720) + desk_click(16, 2600, 540), fade=60),
        "clear":  Clip(250,   desk_click(0, 1800, 620) + desk_click(120, 2000, 700)[:2], fade=60),
    }, effects=("reverb 18 60 15",)),
    "soft": Style(48000, -13, {
        "key-1":  Clip(250,   soft_thud(0, 110), fade=30),
        "key-2":  Clip(250,   soft_thud(0, 118), fade=30),
        "key-3":  Clip(250,   soft_thud(0, 104), fade=30),
        "equals": Clip(250,   soft_thud(0, 92, 200), fade=30),
        "clear":  Clip(250,   soft_thud(0, 128) + soft_thud(90, 150, 100)[:1], fade=30),
    }, effects=("lowpass 2500",)),
    "keyboard-crisp": Style(48000, -1.1, {
        "key-1":  Clip(70,    clicky_switch(4700, 5.5, 1900)),
        "key-2":  Clip(70,    clicky_switch(4950, 6.2, 2000)),
        "key-3":  Clip(70,    clicky_switch(4500, 5.0, 1850)),
        "equals": Clip(72,    clicky_switch(4300, 7.0, 1100) + (
            Noise(18, 8, 40, 0.2, ("bandpass 2500 1500h",)),)),
        "clear":  Clip(80,    clicky_switch(4100, 6.5, 1500) + (Tone(6.5, 1500, 50, 45, 0.1),)),
    }),
    "keyboard-deep": Style(48000, -1.1, {
        "key-1":  Clip(70,    deep_switch("340/250")),
        "key-2":  Clip(65,    deep_switch("360/265")),
        "key-3":  Clip(70,    deep_switch("325/240")),
        "equals": Clip(72,    deep_switch("280/190", 620) + (
            Noise(2, 5, 40, 0.25, ("bandpass 1600 1000h",)),)),
        "clear":  Clip(68,    deep_switch("380/280", 820)),
    }),
}


# -- Rendering ---------------------------------------------------------------------------------

class BuildError(Exception):
    pass


def sox(args):
    try:
        result = subprocess.run(["sox", "-R", "-V2", *args], capture_output=True, check=True)
    except FileNotFoundError as error:
        raise BuildError("sox is missing (Debian package sox)") from error
    except subprocess.CalledProcessError as error:
        raise BuildError(f"sox failed: {error.stderr.decode(errors='replace').strip()}") from error
    warnings = result.stderr.decode(errors="replace")
    if "clipped" in warnings:
        raise BuildError(f"sox clipped: {warnings.strip()}")
    return result.stdout


def layer_effects(layer):
    seconds = layer.ms / 1000
    source = (layer.wave, str(layer.freq)) if isinstance(layer, Tone) else (layer.colour,)
    # An exp wave rising in 0 % of one cycle as long as the layer is an exponential decay
    # of 2 dB per unit of its amplitude parameter.
    effects = ["synth", f"{seconds:g}", *source,
               "synth", f"{seconds:g}", "exp", "amod", f"{1 / seconds:g}", "0", "0", "0", f"{layer.decay / 2:g}",
               "gain", str(HEADROOM_DB)]
    if isinstance(layer, Noise):
        for text in layer.filters:
            effects += text.split()
    if layer.attack:
        effects += ["fade", "t", f"{layer.attack / 1000:g}"]
    if layer.at:
        effects += ["pad", f"{layer.at / 1000:g}"]
    return effects


def samples(rate, ms):
    return round(rate * ms / 1000)


def render(style, clip, scratch):
    """The clip's 16-bit samples as little-endian bytes."""
    float_wav = ["-e", "floating-point", "-b", "32", "-c", "1"]
    mix = []
    for index, layer in enumerate(clip.layers):
        path = scratch / f"layer-{index}.wav"
        sox(["-r", str(style.rate), "-n", *float_wav, str(path), *layer_effects(layer)])
        mix += ["-v", f"{layer.level:g}", str(path)]
    inputs = ["-m", *mix] if len(clip.layers) > 1 else mix
    length = samples(style.rate, clip.ms)
    fade = samples(style.rate, clip.fade)
    data = sox(["-D", *inputs, "-t", "raw", "-e", "signed-integer", "-b", "16", "-c", "1", "-",
                "pad", "0", f"{length}s", *(word for effect in style.effects for word in effect.split()),
                "trim", "0", f"{length}s", "fade", "t", "0", f"{length}s", f"{fade}s",
                "gain", "-n", f"{style.peak_db:g}"])
    if len(data) != 2 * length:
        raise BuildError(f"{len(data) // 2} samples instead of {length}")
    # The fade leaves at most a rounding step on the last sample; the clip ends on silence.
    return data[:-2] + b"\0\0"


def write_wave(path, rate, data):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(data)


def build(out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, style in STYLES.items():
        if set(style.clips) != set(ROLES):
            raise BuildError(f"{name} has clips {sorted(style.clips)}")
        for role in ROLES:
            with tempfile.TemporaryDirectory() as scratch:
                try:
                    data = render(style, style.clips[role], pathlib.Path(scratch))
                except BuildError as error:
                    raise BuildError(f"{name}-{role}: {error}") from error
            write_wave(out_dir / f"{name}-{role}.wav", style.rate, data)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        build(pathlib.Path(argv[1]))
    except (BuildError, OSError) as error:
        print(f"build-clips: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
