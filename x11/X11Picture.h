// The picture on the X window, drawn from the core's saver model: the frame
// bits laid out and stepped by the core, the desktop around them, or the colour-depth
// message where the display cannot show them.
#pragma once

// True when the window can show the frame's colours (more than 8 bits per pixel, in a
// format the strip conversion knows); otherwise only the message is shown.
bool PictureShowsFrame(void);
// True while the window shows a message instead of the picture (the colour depth, a
// folder that cannot be read, a frame too large): then no step is taken and no capture
// written.
bool PictureShowsMessage(void);
// Lays the frame out for the window's current size: white frame bits with the first
// step's rows at the bottom, an image of the frame's size; then draws the whole window.
void SetupPicture(void);
// Draws what lies inside the rectangle (window coordinates).
void PaintPicture(int x, int y, int width, int height);
// The steps due (LinuxSaverHostTakeSteps): the frame bits move up, the server moves the
// shown rows up, and only the new strip is sent. Nothing without a stream (or frame
// bits); the host asks for none while a message shows.
void StepPicture(void);
// Frees the frame bits, the image and the stream.
void FreePicture(void);

