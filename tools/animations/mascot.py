"""Zelvo, the application's turtle, and its poses. One drawing for every mascot file."""

from lottie import ellipse, fill, group, path, rect, stroke

SHELL_RIM = "#1F7A50"
SHELL = "#2E9E6B"
PLATE = "#37B87C"
BELLY = "#F3E3B5"
BELLY_LINE = "#D9C48C"
SKIN = "#9BD36A"
SKIN_LINE = "#5E9A3B"
PUPIL = "#1E192C"
MOUTH = "#5A2A2A"
TONGUE = "#FF6F7D"
CHEEK = "#FF9AA2"
NODE = "#F2A541"


class Mascot:
    """Draws the turtle into an animation; its props are keyed by the files' segments."""

    def __init__(self, a, shadow=True):
        self.a = a
        p = a.prop
        self.body_pos = p([256, 480, 0])
        self.body_scale = p([100, 100, 100])
        self.body_rot = p(0)
        self.head_rot = p(0)
        self.head_pos = p([256, 250, 0])
        self.left_arm = p(18)     # degrees; more lifts the arm on the left of the picture
        self.right_arm = p(-18)   # less lifts the arm on the right
        self.lid = p([100, 0])    # eyelids: 0 open, 100 closed
        self.pupils = p([0, 0])
        self.eyes = p(100)
        self.happy = p(0)
        self.smile = p(100)
        self.laugh = p(0)
        self.laugh_scale = p([100, 100])
        self.pucker = p(0)
        self.zzz = p(0)
        self.zzz_pos = p([0, 0])
        self._draw(shadow)

    def _draw(self, shadow):
        a = self.a
        if shadow:
            a.layer("shadow", [group([ellipse(256, 494, 250, 26), fill("#000000", 22)])])
        body = a.layer("body", None, pivot=(256, 480), position=self.body_pos, scale=self.body_scale,
                       rotation=self.body_rot)
        a.layer("legs", [group([ellipse(196, 466, 74, 52), ellipse(316, 466, 74, 52), fill(SKIN),
                                stroke(SKIN_LINE, 5)])], pivot=(256, 480), parent=body)
        plates = [path([(256, 240), (300, 262), (300, 300), (256, 322), (212, 300), (212, 262)]),
                  path([(160, 300), (198, 312), (196, 360), (150, 372), (128, 340)]),
                  path([(352, 300), (314, 312), (316, 360), (362, 372), (384, 340)])]
        a.layer("shell", [
            group([ellipse(256, 345, 304, 300), fill(SHELL_RIM)]),
            group([ellipse(256, 342, 284, 280), fill(SHELL)]),
            group(plates + [fill(PLATE)]),
            group([ellipse(256, 362, 196, 220), fill(BELLY)]),
            group([path([(182, 330), (256, 342), (330, 330)], closed=False, smooth=0.25),
                   path([(176, 390), (256, 402), (336, 390)], closed=False, smooth=0.25),
                   stroke(BELLY_LINE, 5)]),
            # the mesh on the belly: three nodes and their links
            group([path([(226, 352), (286, 352), (256, 396)]), stroke(SHELL, 5)]),
            group([ellipse(226, 352, 20, 20), ellipse(286, 352, 20, 20), ellipse(256, 396, 20, 20),
                   fill(NODE)]),
        ], pivot=(256, 480), parent=body)
        head = a.layer("head", [
            group([ellipse(256, 168, 204, 184), fill(SKIN), stroke(SKIN_LINE, 6)]),
            group([ellipse(194, 204, 36, 20), ellipse(318, 204, 36, 20), fill(CHEEK, 60)]),
        ], pivot=(256, 250), position=self.head_pos, rotation=self.head_rot, parent=body)
        a.layer("eyes", [
            group([ellipse(216, 158, 52, 60), ellipse(296, 158, 52, 60), fill("#FFFFFF")]),
            group([ellipse(216, 164, 26, 32), ellipse(296, 164, 26, 32), fill(PUPIL),
                   ], position=self.pupils, name="pupils"),
            group([ellipse(222, 154, 9, 9), ellipse(302, 154, 9, 9), fill("#FFFFFF")],
                  position=self.pupils, name="glints"),
        ], pivot=(256, 250), opacity=self.eyes, parent=head)
        a.layer("eyelids", [
            group([ellipse(216, 158, 58, 66), fill(SKIN)], pivot=(216, 124), scale=self.lid),
            group([ellipse(296, 158, 58, 66), fill(SKIN)], pivot=(296, 124), scale=self.lid),
            group([path([(190, 158), (216, 166), (242, 158)], closed=False, smooth=0.3),
                   path([(270, 158), (296, 166), (322, 158)], closed=False, smooth=0.3),
                   stroke(SKIN_LINE, 5)], opacity=self._lid_line()),
        ], pivot=(256, 250), parent=head)
        a.layer("happy eyes", [group([
            path([(194, 168), (216, 144), (238, 168)], closed=False, smooth=0.3),
            path([(274, 168), (296, 144), (318, 168)], closed=False, smooth=0.3),
            stroke(PUPIL, 8)])], pivot=(256, 250), opacity=self.happy, parent=head)
        a.layer("smile", [group([path([(222, 210), (256, 230), (290, 210)], closed=False, smooth=0.3),
                                 stroke(MOUTH, 6)])], pivot=(256, 250), opacity=self.smile, parent=head)
        a.layer("laugh", [group([
            group([ellipse(256, 222, 70, 50), fill(MOUTH)]),
            group([ellipse(256, 236, 36, 18), fill(TONGUE)]),
        ], pivot=(256, 205), scale=self.laugh_scale)], pivot=(256, 250), opacity=self.laugh, parent=head)
        a.layer("pucker", [group([ellipse(256, 220, 22, 20), stroke(MOUTH, 6), ])],
                pivot=(256, 250), opacity=self.pucker, parent=head)
        for name, x, rotation in (("left arm", 116, self.left_arm), ("right arm", 396, self.right_arm)):
            a.layer(name, [group([rect(x, 352, 48, 112, 24), fill(SKIN), stroke(SKIN_LINE, 5)])],
                    pivot=(x, 304), rotation=rotation, parent=body)
        zs = []
        for cx, cy, size in ((352, 96, 30), (392, 62, 24), (424, 34, 18)):
            h = size / 2
            zs.append(path([(cx - h, cy - h), (cx + h, cy - h), (cx - h, cy + h), (cx + h, cy + h)],
                           closed=False))
        a.layer("zzz", [group(zs + [stroke("#CFE8FF", 6)], position=self.zzz_pos)], opacity=self.zzz)

    def _lid_line(self):
        # The closed-eye line shows only while the lids are shut (sleep, meditation).
        self.lid_line = self.a.prop(0)
        return self.lid_line

    # Poses used by several files -----------------------------------------------------------

    def idle(self, segment="idle"):
        n = self._length(segment)
        self.body_scale.key(segment, (n // 2, [101, 102, 100]))
        self.lid.key(segment, (n - 14, [100, 0]), (n - 10, [100, 100]), (n - 6, [100, 0]))
        # While the lids are shut the closed-eye line shows, so no frame has a blank face.
        self.lid_line.key(segment, (n - 12, 0), (n - 11, 100), (n - 9, 100), (n - 8, 0))

    def _length(self, segment):
        start, end = self.a.timeline.segments[segment]
        return end - start
