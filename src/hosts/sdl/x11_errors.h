// X11's error reports while the window runs.
#pragma once

// Called before SDL starts, so that SDL's own handler passes errors on to
// this one and puts it back when it shuts down (requests still in flight when
// the window closes are answered then); harmless off X11. An X request aimed
// at a window that another program has just destroyed (the window manager's
// frame while it closes ours, a short-lived client) fails with BadWindow;
// Xlib's default answer to any error is to end the process with status 1,
// which would turn a student's click on the close button into a failure. Such
// errors are ignored; every other error still goes to Xlib's own handler.
void TolerateWindowsThatWentAway();
