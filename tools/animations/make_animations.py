#!/usr/bin/env python3
"""Writes every animation of the application into assets/animations: the Lottie files and,
beside each, "<name>.machines.json", which names its state machines, their inputs and the
segment each input plays (see README). Also draws creating_vm/1.2-boxes.png.

Run from anywhere: python3 tools/animations/make_animations.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from lottie import Animation, Timeline, ellipse, fill, group, path, rect, star, stroke, write  # noqa: E402
from mascot import Mascot  # noqa: E402
import scenes  # noqa: E402
import boxes_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "animations")
SM1 = "State Machine 1"


def mascot_file(name, segments, idle_pose=None, idle_frames=60):
    """segments: [(input, kind, frames, loops, pose(m, segment))] after the idle. A file that holds
    one pose has it as its idle too: the pose stays once its input is off again."""
    t = Timeline()
    t.segment("idle", idle_frames)
    for input_name, _, frames, _, _ in segments:
        t.segment(input_name, frames)
    a = Animation(name, 512, 512, t)
    m = Mascot(a)
    if idle_pose:
        idle_pose(m, "idle")
    else:
        m.idle()
    for input_name, _, _, _, pose in segments:
        pose(m, input_name)
    write(ROOT, name, a, [(SM1, [(n, kind, n, loops) for n, kind, _, loops, _ in segments])])


# Poses -------------------------------------------------------------------------------------------

def wave_left(m, s):
    m.left_arm.key(s, (8, 150), (16, 125), (24, 160), (32, 125), (40, 160), (48, 150))
    m.head_rot.key(s, (12, -6), (40, -6))
    m.happy.hold(s, 100)
    m.eyes.hold(s, 0)


def wave_right(m, s):
    m.right_arm.key(s, (8, -150), (16, -125), (24, -160), (32, -125), (40, -160), (48, -150))
    m.head_rot.key(s, (12, 6), (40, 6))


def both_arms(m, s):
    m.left_arm.key(s, (10, 160), (20, 140), (30, 160), (40, 140), (50, 160))
    m.right_arm.key(s, (10, -160), (20, -140), (30, -160), (40, -140), (50, -160))
    m.body_pos.key(s, (15, [256, 462, 0]), (30, [256, 480, 0]), (45, [256, 462, 0]))
    m.smile.hold(s, 0)
    m.laugh.hold(s, 100)


def happy_eyes(m, s):
    m.eyes.hold(s, 0)
    m.happy.hold(s, 100)
    m.body_rot.key(s, (15, -4), (30, 4), (45, -4))


def nod(m, s):
    m.head_pos.key(s, (8, [256, 266, 0]), (16, [256, 250, 0]), (24, [256, 266, 0]), (32, [256, 250, 0]))
    m.head_rot.key(s, (8, 3), (24, 3))


def basic_laugh(m, s):
    m.smile.hold(s, 0)
    m.laugh.hold(s, 100)
    m.laugh_scale.key(s, (6, [100, 70]), (12, [100, 100]), (18, [100, 70]), (24, [100, 100]))
    m.body_rot.key(s, (6, -3), (12, 3), (18, -3), (24, 3))


def big_laugh(m, s):
    m.smile.hold(s, 0)
    m.laugh.hold(s, 100)
    m.eyes.hold(s, 0)
    m.happy.hold(s, 100)
    m.laugh_scale.key(s, *[(f, [120, 80 if i % 2 else 125]) for i, f in enumerate(range(5, 60, 5))])
    m.body_rot.key(s, *[(f, -8 if i % 2 else 8) for i, f in enumerate(range(5, 60, 5))])
    m.left_arm.key(s, (10, 120), (50, 120))
    m.right_arm.key(s, (10, -120), (50, -120))


def hip_hand(m, s):
    m.left_arm.key(s, (10, -40), (50, -40))
    m.right_arm.key(s, (10, -150), (20, -125), (30, -155), (40, -125), (50, -150))
    m.body_rot.key(s, (10, 4), (50, 4))
    m.pupils.key(s, (10, [8, 0]), (50, [8, 0]))


def sleeping(m, s):
    m.lid.hold(s, [100, 100])
    m.lid_line.hold(s, 100)
    m.smile.hold(s, 40)
    m.head_rot.key(s, (20, 10), (100, 10))
    m.head_pos.key(s, (20, [256, 262, 0]), (100, [256, 262, 0]))
    m.body_scale.key(s, (30, [102, 97, 100]), (60, [100, 100, 100]), (90, [102, 97, 100]))
    m.zzz.key(s, (10, 100), (100, 100))
    m.zzz_pos.key(s, (10, [0, 0]), (110, [18, -30]))


def point(side, up):
    def pose(m, s):
        arm = m.left_arm if side < 0 else m.right_arm
        angle = (135 if up else 55) * (1 if side < 0 else -1)
        arm.key(s, (10, angle), (20, angle + 10 * side), (30, angle), (40, angle + 10 * side), (50, angle))
        m.head_rot.key(s, (10, 10 * side if up else 6 * side), (50, 10 * side if up else 6 * side))
        m.pupils.key(s, (8, [9 * side, -8 if up else 8]), (52, [9 * side, -8 if up else 8]))
    return pose


def stretch(m, s):
    m.left_arm.key(s, (20, 172), (70, 172))
    m.right_arm.key(s, (20, -172), (70, -172))
    m.body_scale.key(s, (20, [96, 108, 100]), (70, [96, 108, 100]))
    m.lid.key(s, (10, [100, 100]), (70, [100, 100]))
    m.lid_line.key(s, (10, 100), (70, 100))
    m.smile.hold(s, 0)
    m.laugh.key(s, (20, 100), (70, 100))
    m.laugh_scale.key(s, (20, [70, 110]), (70, [70, 110]))


def main():
    mascot_file("zelvo-actions", [
        ("leftArm", "boolean", 60, True, wave_left),
        ("happyEyes", "boolean", 60, True, happy_eyes),
        ("bothArms", "boolean", 60, True, both_arms),
        ("rightArm", "boolean", 60, True, wave_right),
        ("yes", "trigger", 40, False, nod),
        ("basicLaugh", "trigger", 30, False, basic_laugh),
        ("bigLaugh", "trigger", 60, False, big_laugh),
    ])
    mascot_file("zelvo-states", [("hipHand", "boolean", 60, True, hip_hand)], idle_pose=hip_hand)
    mascot_file("zelvo-sleeping", [("isSleeping", "boolean", 120, True, sleeping)], idle_pose=sleeping,
                idle_frames=120)
    mascot_file("zelvo-pointing", [
        ("upLeft", "trigger", 60, False, point(-1, True)),
        ("upRight", "trigger", 60, False, point(1, True)),
        ("downLeft", "trigger", 60, False, point(-1, False)),
        ("downRight", "trigger", 60, False, point(1, False)),
    ])
    mascot_file("zelvo-streching", [("isStretching", "boolean", 90, False, stretch)])
    scenes.write_all(ROOT)
    boxes_png.write(os.path.join(ROOT, "creating_vm", "1.2-boxes.png"))


if __name__ == "__main__":
    main()
