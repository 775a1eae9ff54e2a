// The About box's built-in picture, a JPEG drawn by aboutpicture_gen at build time.
#pragma once

namespace devcfg {

extern const unsigned char AboutPictureJpeg[];
extern const int AboutPictureJpegSize;

} // namespace devcfg
