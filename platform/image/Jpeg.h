// JPEG pictures through libjpeg, with its error handling turned into return values so that
// a damaged or hostile file gives an error instead of ending the program.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Larger pictures are refused before any pixel memory is taken.
inline constexpr int MaxJpegSide = 4096;

// The picture, or a null image with *error (when given) saying why. Any corrupt-data
// warning of the decoder (a truncated file, for one) counts as an error.
QImage decodeJpeg(const QByteArray& data, QString* error = nullptr);

// As decodeJpeg, for a file; a file too large to hold such a picture is refused unread.
QImage loadJpegFile(const QString& path, QString* error = nullptr);

// Baseline JPEG of the picture at the given quality (1 to 100).
QByteArray encodeJpeg(const QImage& image, int quality);

} // namespace platform
