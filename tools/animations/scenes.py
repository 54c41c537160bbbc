"""The scenes around the private server: its making (creating_vm) and its connection."""

from lottie import Animation, Timeline, ellipse, fill, group, path, rect, star, stroke, write
from mascot import Mascot

SM1 = "State Machine 1"
INK = "#1E192C"
STEEL = "#5B6B8C"
STEEL_LIGHT = "#8FA3C7"
SCREEN = "#2B3A5C"
GLOW = "#49C5C3"
AMBER = "#F2A541"
RED = "#E5484D"
GREEN = "#3FB950"
CARD = "#C8935A"
CARD_DARK = "#A87440"


def scene(name, width, height, inputs, frames=60):
    t = Timeline()
    t.segment("idle", 60)
    for input_name, _, _ in inputs:
        t.segment(input_name, frames)
    return Animation(name, width, height, t)


def server(a, cx, cy, scale=100, lights=None):
    lights = lights if lights is not None else a.prop(40)
    shapes = [group([rect(cx, cy, 120, 150, 14), fill(STEEL)]),
              group([rect(cx, cy - 40, 96, 30, 6), rect(cx, cy, 96, 30, 6), rect(cx, cy + 40, 96, 30, 6),
                     fill(SCREEN)]),
              group([ellipse(cx + 34, cy - 40, 10, 10), ellipse(cx + 34, cy, 10, 10),
                     ellipse(cx + 34, cy + 40, 10, 10), fill(GLOW, lights)])]
    return group(shapes, pivot=(cx, cy), scale=scale)


def monitor(a, cx, cy, screen_items=()):
    return [group([rect(cx, cy + 92, 90, 14, 6), rect(cx, cy + 72, 24, 34, 0), fill(STEEL)]),
            group([rect(cx, cy, 220, 150, 14), fill(STEEL)]),
            group([rect(cx, cy, 196, 126, 8), fill(SCREEN)])] + list(screen_items)


def cloud(cx, cy, colour="#E8EEF9"):
    return group([ellipse(cx - 50, cy + 10, 90, 70), ellipse(cx, cy - 14, 110, 100),
                  ellipse(cx + 54, cy + 8, 90, 76), rect(cx, cy + 26, 190, 44, 22), fill(colour)])


def tnt(cx, cy):
    return [group([rect(cx - 18, cy, 22, 60, 4), rect(cx + 6, cy, 22, 60, 4), fill(RED)]),
            group([rect(cx - 6, cy, 56, 12, 2), fill("#F7D9A8")]),
            group([path([(cx - 6, cy - 30), (cx + 4, cy - 46), (cx + 14, cy - 52)], closed=False, smooth=0.3),
                   stroke(INK, 4)])]


# creating_vm -----------------------------------------------------------------------------------

def drone(root):
    a = scene("drone", 240, 160, [("drone", "boolean", True)], frames=30)
    bob = a.prop([120, 70, 0])
    bob.key("drone", (8, [120, 62, 0]), (22, [120, 76, 0]))
    spin = a.prop([100, 100])
    spin.key("drone", *[(f, [15 if i % 2 == 0 else 100, 100]) for i, f in enumerate(range(2, 30, 3))])
    body = a.layer("drone", [
        group([rect(120, 70, 200, 10, 5), fill(STEEL_LIGHT)]),
        group([rect(120, 84, 96, 40, 16), fill(STEEL)]),
        group([ellipse(120, 84, 30, 20), fill(GLOW)]),
        group([path([(84, 104), (74, 140)], closed=False), path([(156, 104), (166, 140)], closed=False),
               stroke(STEEL, 6)]),
        group([ellipse(30, 60, 70, 10), fill(INK, 70)], pivot=(30, 60), scale=spin),
        group([ellipse(210, 60, 70, 10), fill(INK, 70)], pivot=(210, 60), scale=spin),
        group([rect(30, 64, 8, 14, 2), rect(210, 64, 8, 14, 2), fill(STEEL)]),
    ], pivot=(120, 70), position=bob)
    del body
    # Named as an older editor named its machines: the player's search finds it.
    write(root, "creating_vm/1-drone", a, [("Default", [("drone", "boolean", "drone", True)])])


def unboxing(root):
    a = scene("unboxing", 300, 400, [("unboxing", "boolean", False)], frames=60)
    left = a.prop(0)
    right = a.prop(0)
    rise = a.prop([150, 290, 0])
    left.key("unboxing", (15, -130), (59, -130))
    right.key("unboxing", (15, 130), (59, 130))
    rise.key("unboxing", (20, [150, 290, 0]), (45, [150, 170, 0]), (59, [150, 170, 0]))
    sparkle = a.prop(0)
    sparkle.key("unboxing", (40, 0), (48, 100), (59, 100))
    a.layer("server", [server(a, 150, 0, lights=sparkle)], pivot=(150, 0), position=rise)
    a.layer("box", [group([rect(150, 290, 200, 150, 6), fill(CARD)]),
                    group([rect(150, 228, 200, 24, 2), fill(CARD_DARK)])])
    a.layer("left flap", [group([rect(100, 212, 100, 20, 4), fill(CARD)])], pivot=(50, 216), rotation=left)
    a.layer("right flap", [group([rect(200, 212, 100, 20, 4), fill(CARD)])], pivot=(250, 216), rotation=right)
    a.layer("stars", [group([star(70, 120, 18, 7), star(236, 96, 14, 6), star(210, 150, 10, 4), fill(AMBER)])],
            opacity=sparkle)
    write(root, "creating_vm/2-unboxing", a, [(SM1, [("unboxing", "boolean", "unboxing", False)])])


def spark(root):
    a = scene("spark", 400, 300, [("spark", "boolean", True)])
    burst = a.prop([0, 0])
    burst.key("spark", (12, [130, 130]), (24, [60, 60]), (36, [130, 130]), (48, [60, 60]))
    glow = a.prop(40)
    glow.key("spark", (10, 100), (50, 100))
    a.layer("server", [server(a, 200, 170, lights=glow)])
    a.layer("sparks", [group([star(200, 70, 34, 12, 8), fill(AMBER)], pivot=(200, 70), scale=burst),
                       group([star(110, 110, 18, 7), star(292, 104, 22, 8), fill("#FFE08A")],
                             pivot=(200, 100), scale=burst)])
    write(root, "creating_vm/3-spark", a, [(SM1, [("spark", "boolean", "spark", True)])])


def magnifying(root):
    a = scene("magnifying", 400, 300, [("glassMagni", "boolean", True)])
    move = a.prop([290, 110, 0])
    move.key("glassMagni", (15, [150, 150, 0]), (30, [250, 210, 0]), (45, [180, 120, 0]))
    a.layer("server", [server(a, 200, 160)])
    a.layer("glass", [group([ellipse(0, 0, 90, 90), fill("#CFE8FF", 35)]),
                      group([ellipse(0, 0, 90, 90), stroke(INK, 10)]),
                      group([path([(32, 32), (72, 72)], closed=False), stroke(CARD_DARK, 16)])],
            position=move)
    # Named "Main": the player looks for it after "State Machine 1".
    write(root, "creating_vm/4-magnifying__glass", a, [("Main", [("glassMagni", "boolean", "glassMagni", True)])])


def building_pc(root):
    a = scene("buildingpc", 400, 300, [("buildingPC", "boolean", False)], frames=75)
    parts = []
    for i, (x, y) in enumerate(((200, 110), (200, 150), (200, 190))):
        p = a.prop([x - 220 if i % 2 == 0 else x + 220, y, 0])
        p.key("buildingPC", (10 + 15 * i, [x - 220 if i % 2 == 0 else x + 220, y, 0]),
              (25 + 15 * i, [x, y, 0]), (74, [x, y, 0]))
        parts.append((p, x, y))
    a.layer("case", [group([rect(200, 150, 150, 190, 14), stroke(STEEL, 8)])])
    for i, (p, x, y) in enumerate(parts):
        a.layer(f"part {i}", [group([rect(x, y, 120, 28, 6), fill(STEEL_LIGHT if i != 1 else GLOW)])],
                pivot=(x, y), position=p)
    write(root, "creating_vm/5-buildingpc", a, [(SM1, [("buildingPC", "boolean", "buildingPC", False)])])


def checking(root):
    t = Timeline()
    t.segment("idle", 60)
    t.segment("pucker", 60)
    a = Animation("checking", 512, 512, t)
    a.layer("monitor", [group(monitor(a, 0, 0, [group([path([(-60, 0), (-20, 30), (60, -34)], closed=False),
                                                         stroke(GLOW, 12)])]))],
            position=[400, 150, 0], scale=70)
    m = Mascot(a)
    m.idle()
    m.smile.hold("pucker", 0)
    m.pucker.hold("pucker", 100)
    m.pupils.key("pucker", (8, [12, -10]), (52, [12, -10]))
    m.head_rot.key("pucker", (10, 8), (50, 8))
    m.right_arm.key("pucker", (10, -120), (20, -100), (30, -120), (40, -100), (50, -120))
    write(root, "creating_vm/6-checking_the_computer", a, [(SM1, [("pucker", "boolean", "pucker", True)])])


def pc_animation(root):
    a = scene("pcAnimation", 400, 300, [("pcAnimation", "number", True)])
    lines = []
    scroll = a.prop([0, 0])
    # One line up: the line that leaves the screen goes under the frame, never above the monitor.
    scroll.key("pcAnimation", (59, [0, -24]))
    for i in range(6):
        width = (150, 110, 170, 90, 140, 120)[i]
        lines.append(rect(120 + width / 2, 110 + 24 * i, width, 10, 5))
    a.layer("pc", [group(monitor(a, 200, 150))])
    a.layer("code", [group(lines + [fill(GLOW)], position=scroll)], opacity=a.prop(100))
    a.layer("frame", [group([rect(200, 86, 196, 24, 0), rect(200, 226, 196, 24, 0), fill(STEEL)])])
    write(root, "creating_vm/6a-pcAnimation", a, [(SM1, [("pcAnimation", "number", "pcAnimation", True)])])


def pc_ready(root):
    a = scene("pc_pronto", 400, 300, [("reflection", "boolean", True)])
    shine = a.prop([60, 150, 0])
    shine.key("reflection", (30, [340, 150, 0]), (31, [60, 150, 0]))
    check = a.prop([0, 0])
    check.key("reflection", (10, [110, 110]), (16, [100, 100]), (59, [100, 100]))
    a.layer("pc", [group(monitor(a, 200, 150))])
    a.layer("check", [group([path([(160, 150), (190, 180), (246, 118)], closed=False), stroke(GREEN, 16)],
                            pivot=(200, 150), scale=check)])
    # The check stays when the reflection is over: the server is ready. The shine shows only
    # while it sweeps.
    check.hold("idle", [100, 100])
    a.layer("shine", [group([path([(-10, -60), (20, -60), (-10, 60), (-40, 60)]), fill("#FFFFFF", 45)])],
            position=shine, opacity=a.prop(0).key("reflection", (1, 100), (29, 100), (30, 0)))
    write(root, "creating_vm/7-pc_pronto", a, [(SM1, [("reflection", "boolean", "reflection", True)])])


# connection ------------------------------------------------------------------------------------

def explosion(root):
    a = scene("explosion", 400, 300, [("explosion", "trigger", False)])
    blast = a.prop([0, 0])
    blast.key("explosion", (14, [150, 150]), (40, [170, 170]), (59, [0, 0]))
    fade = a.prop(100)
    fade.key("explosion", (12, 0), (59, 0))
    a.layer("tnt", [group(tnt(200, 190))], opacity=fade)
    a.layer("blast", [group([star(200, 160, 120, 60, 10), fill(AMBER)], pivot=(200, 160), scale=blast),
                      group([star(200, 160, 70, 34, 8), fill("#FFE08A")], pivot=(200, 160), scale=blast)])
    write(root, "connection/explosion", a, [(SM1, [("explosion", "trigger", "explosion", False)])])


def linked(root, name, input_name, broken):
    a = scene(name, 400, 300, [(input_name, "boolean", True)])
    # The cable runs from the server up to the cloud (the internet), whole or broken.
    start, end = (146, 200), (232, 152)
    mid_a, mid_b = (181, 180), (197, 171)
    pulse = a.prop([start[0], start[1], 0])
    colour = RED if broken else GREEN
    if broken:
        pulse.key(input_name, (30, [mid_a[0], mid_a[1], 0]), (59, [start[0], start[1], 0]))
    else:
        pulse.key(input_name, (59, [end[0], end[1], 0]))
    shake = a.prop(0)
    if broken:
        shake.key(input_name, *[(f, 6 if i % 2 else -6) for i, f in enumerate(range(4, 60, 8))])
    a.layer("cloud", [cloud(290, 110)])
    a.layer("tnt", [group(tnt(290, 120))], pivot=(290, 120), rotation=shake)
    a.layer("server", [server(a, 110, 200, scale=60)])
    link = [path([start, end], closed=False)] if not broken else \
        [path([start, mid_a], closed=False), path([mid_b, end], closed=False)]
    a.layer("link", [group(link + [stroke(colour, 8)])])
    a.layer("pulse", [group([ellipse(0, 0, 22, 22), fill(colour)])], position=pulse,
            opacity=a.prop(0).hold(input_name, 100))
    write(root, "connection/" + name, a, [(SM1, [(input_name, "boolean", input_name, True)])])


def meditate(root):
    t = Timeline()
    # The idle meditates too: the pose stays while the card shows, after its input is off.
    t.segment("idle", 90)
    t.segment("meditate", 90)
    a = Animation("meditate", 512, 512, t)
    m = Mascot(a)
    for segment in ("idle", "meditate"):
        m.lid.hold(segment, [100, 100])
        m.lid_line.hold(segment, 100)
        m.left_arm.hold(segment, 70)
        m.right_arm.hold(segment, -70)
        m.body_pos.key(segment, (22, [256, 440, 0]), (45, [256, 424, 0]), (68, [256, 440, 0]))
    write(root, "connection/zelvo-meditate", a, [(SM1, [("meditate", "boolean", "meditate", True)])])


def plug(root, name, input_name, connecting):
    a = scene(name, 400, 300, [(input_name, "boolean", True)])
    left = a.prop([150, 150, 0])
    right = a.prop([250, 150, 0])
    if connecting:
        left.key(input_name, (10, [110, 150, 0]), (40, [176, 150, 0]), (59, [176, 150, 0]))
        right.key(input_name, (10, [290, 150, 0]), (40, [224, 150, 0]), (59, [224, 150, 0]))
    else:
        left.key(input_name, (10, [176, 150, 0]), (40, [100, 150, 0]), (59, [100, 150, 0]))
        right.key(input_name, (10, [224, 150, 0]), (40, [300, 150, 0]), (59, [300, 150, 0]))
    turn = a.prop(0)
    turn.key(input_name, (59, 360 if connecting else -360))
    a.layer("arrows", [group([path([(200, 60), (250, 80)], closed=False), path([(200, 240), (150, 220)], closed=False),
                              stroke(AMBER if connecting else RED, 8)], pivot=(200, 150), rotation=turn)],
            opacity=a.prop(0).hold(input_name, 100))
    a.layer("plug", [group([rect(-30, 0, 60, 50, 10), fill(STEEL)]),
                     group([rect(8, -12, 20, 8, 2), rect(8, 12, 20, 8, 2), fill(STEEL_LIGHT)]),
                     group([path([(-60, 0), (-160, 0)], closed=False), stroke(STEEL_LIGHT, 8)])], position=left)
    a.layer("socket", [group([rect(30, 0, 60, 50, 10), fill(STEEL)]),
                       group([path([(60, 0), (160, 0)], closed=False), stroke(STEEL_LIGHT, 8)])], position=right)
    write(root, "connection/" + name, a, [(SM1, [(input_name, "boolean", input_name, True)])])


def write_all(root):
    drone(root)
    unboxing(root)
    spark(root)
    magnifying(root)
    building_pc(root)
    checking(root)
    pc_animation(root)
    pc_ready(root)
    explosion(root)
    linked(root, "serverConnectedTNT", "cloudTNT", broken=False)
    meditate(root)
    linked(root, "serverDisconnectedTNT", "cloudTNTInternet", broken=True)
    plug(root, "disconnectingServer", "disconnecting", connecting=False)
    plug(root, "reconnectingServer", "reconnecting", connecting=True)
