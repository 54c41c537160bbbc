"""Small Lottie writer for the application's own animations.

Files use the older keyframe form (every keyframe carries its end value "e", the last one is a
bare {"t": N}), which every Lottie renderer we ship with reads and animates.

A file is a timeline of segments: "idle" first, then one segment per state-machine input. A
property rests at its value outside the segments that move it, and comes back to rest at both
ends of each of them, so every segment loops without a jump.
"""

import json
import math

EASE_OUT = {"x": [0.42], "y": [0.0]}
EASE_IN = {"x": [0.58], "y": [1.0]}


def rgb(hex_colour, alpha=1.0):
    hex_colour = hex_colour.lstrip("#")
    return [round(int(hex_colour[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [alpha]


def _vec(value):
    return list(value) if isinstance(value, (list, tuple)) else [value]


class Timeline:
    def __init__(self, fps=30):
        self.fps = fps
        self.segments = {}
        self.end = 0

    def segment(self, name, frames):
        # One spare frame after each segment keeps its last keys apart from the next one's.
        self.segments[name] = (self.end, self.end + frames)
        self.end += frames + 1
        return name


class Prop:
    """A property at rest unless a segment keys it."""

    def __init__(self, timeline, rest):
        self.timeline = timeline
        self.rest = rest
        self.keys = {}

    def key(self, segment, *pairs):
        """pairs: (frame inside the segment, value); rest is added at both ends."""
        start, end = self.timeline.segments[segment]
        self.keys.setdefault(start, self.rest)
        self.keys.setdefault(end, self.rest)
        for frame, value in pairs:
            self.keys[start + frame] = value
        return self

    def hold(self, segment, value):
        """The value for the whole segment (a state held while its input is on)."""
        start, end = self.timeline.segments[segment]
        if start > 0:
            self.keys.setdefault(start - 1, self.rest)
        self.keys[start] = value
        self.keys[end - 1] = value
        self.keys.setdefault(end, self.rest)
        return self

    def lottie(self):
        if not self.keys:
            return {"a": 0, "k": self.rest}
        frames = sorted(self.keys)
        if frames[0] != 0:
            frames.insert(0, 0)
            self.keys[0] = self.rest
        out = []
        for here, after in zip(frames, frames[1:]):
            out.append({"t": here, "s": _vec(self.keys[here]), "e": _vec(self.keys[after]),
                        "o": EASE_OUT, "i": EASE_IN})
        out.append({"t": frames[-1]})
        return {"a": 1, "k": out}


def static(value):
    return {"a": 0, "k": value}


def prop(value):
    # Props stay as they are until the file is written: segments may key them later.
    return value if isinstance(value, Prop) else static(value)


def _resolve(node):
    if isinstance(node, Prop):
        return node.lottie()
    if isinstance(node, dict):
        return {k: _resolve(v) for k, v in node.items()}
    if isinstance(node, list):
        return [_resolve(v) for v in node]
    return node


# Shapes ---------------------------------------------------------------------------------------

def ellipse(cx, cy, w, h):
    return {"ty": "el", "p": static([cx, cy]), "s": static([w, h]), "d": 1}


def rect(cx, cy, w, h, r=0):
    return {"ty": "rc", "p": static([cx, cy]), "s": static([w, h]), "r": static(r), "d": 1}


def path(points, closed=True, smooth=0.0):
    """A path through points; smooth > 0 rounds it with tangents of that share."""
    n = len(points)
    ins, outs = [], []
    for i, (x, y) in enumerate(points):
        if smooth and (closed or 0 < i < n - 1):
            px, py = points[(i - 1) % n]
            nx, ny = points[(i + 1) % n]
            tx, ty = (nx - px) * smooth, (ny - py) * smooth
            ins.append([-tx, -ty])
            outs.append([tx, ty])
        else:
            ins.append([0, 0])
            outs.append([0, 0])
    return {"ty": "sh", "ks": static({"i": ins, "o": outs, "v": [list(p) for p in points], "c": closed})}


def star(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / points - math.pi / 2
        pts.append((round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)))
    return path(pts)


def fill(colour, opacity=100):
    return {"ty": "fl", "c": static(rgb(colour)), "o": prop(opacity), "r": 1}


def stroke(colour, width, opacity=100):
    return {"ty": "st", "c": static(rgb(colour)), "o": prop(opacity), "w": static(width), "lc": 2, "lj": 2}


def group(items, pivot=(0, 0), position=None, scale=100, rotation=0, opacity=100, name="group"):
    """Shapes drawn in the layer's coordinates, transformed about `pivot`. Items are given
    bottom first, paints after their paths (a stroke after its fill lies on it)."""
    position = position if position is not None else list(pivot)
    if not isinstance(scale, Prop):
        scale = [scale, scale] if not isinstance(scale, list) else scale
    # Lottie lists contents top first.
    groups = [i for i in items if i["ty"] == "gr"]
    paths = [i for i in items if i["ty"] in ("el", "rc", "sh")]
    paints = [i for i in items if i["ty"] in ("fl", "st")]
    items = list(reversed(groups)) + paths + list(reversed(paints))
    return {"ty": "gr", "nm": name, "it": items + [{
        "ty": "tr", "a": static(list(pivot)), "p": prop(position), "s": prop(scale),
        "r": prop(rotation), "o": prop(opacity), "sk": static(0), "sa": static(0)}]}


# Layers ---------------------------------------------------------------------------------------

class Animation:
    def __init__(self, name, width, height, timeline):
        self.name = name
        self.width = width
        self.height = height
        self.timeline = timeline
        self.layers = []  # bottom first, written top first

    def prop(self, rest):
        return Prop(self.timeline, rest)

    def layer(self, name, shapes=None, pivot=(0, 0), position=None, rotation=0, scale=100, opacity=100,
              parent=None):
        index = len(self.layers) + 1
        if not isinstance(scale, Prop):
            scale = [scale, scale, 100]
        position = position if position is not None else [pivot[0], pivot[1], 0]
        layer = {
            "ddd": 0, "ind": index, "ty": 4 if shapes is not None else 3, "nm": name, "sr": 1,
            "ks": {"o": prop(opacity), "r": prop(rotation), "p": prop(position),
                   "a": static([pivot[0], pivot[1], 0]), "s": prop(scale)},
            "ao": 0, "ip": 0, "op": self.timeline.end, "st": 0, "bm": 0,
        }
        if shapes is not None:
            layer["shapes"] = list(reversed(shapes))  # top first
        if parent is not None:
            layer["parent"] = parent
        self.layers.append(layer)
        return index

    def lottie(self):
        return {"v": "5.5.2", "fr": self.timeline.fps, "ip": 0, "op": self.timeline.end,
                "w": self.width, "h": self.height, "nm": self.name, "ddd": 0, "assets": [],
                "layers": _resolve(list(reversed(self.layers)))}


def machines_sidecar(timeline, machines):
    """machines: [(name, [(input, kind, segment name, loops)])]; idle loops when nothing plays."""
    def seg(name, loop):
        start, end = timeline.segments[name]
        return {"from": start, "to": end, "loop": loop}

    return {"stateMachines": [
        {"name": name, "idle": seg("idle", True),
         "inputs": [{"name": n, "type": kind, "segment": seg(s, loop)} for n, kind, s, loop in inputs]}
        for name, inputs in machines]}


def write(folder, relative, animation, machines):
    import os
    target = os.path.join(folder, relative)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target + ".json", "w") as out:
        json.dump(animation.lottie(), out, separators=(",", ":"))
    with open(target + ".machines.json", "w") as out:
        json.dump(machines_sidecar(animation.timeline, machines), out, indent=2)
        out.write("\n")
