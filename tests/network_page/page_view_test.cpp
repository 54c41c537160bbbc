// The network page offscreen.
