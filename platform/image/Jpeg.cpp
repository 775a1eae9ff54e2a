#include "Jpeg.h"

#include "SafeFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

// Far above what a 4096 x 4096 picture needs even at the best quality.
constexpr qint64 MaxFileBytes = qint64{64} * 1024 * 1024;

// The manager must stay the first member: libjpeg hands back only a pointer to it, and
// failDecoding casts that to the whole struct.
struct ErrorHandler {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failDecoding(j_common_ptr info) {
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    handler->manager.format_message(info, handler->message);
    std::longjmp(handler->jump, 1);
}

// Level -1 is a corrupt-data warning: the picture would be shown damaged, so it fails.
void onDecoderMessage(j_common_ptr info, int level) {
    if (level < 0)
        failDecoding(info);
}

// All libjpeg work happens here, where nothing with a destructor lives, because an error
// leaves through longjmp. The image belongs to the caller.
bool runDecoder(const QByteArray& data, QImage* image, ErrorHandler* handler) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&handler->manager);
    // These overrides must follow jpeg_std_error, which fills in the default handlers.
    handler->manager.error_exit = failDecoding;
    handler->manager.emit_message = onDecoderMessage;
    handler->message[0] = '\0';
    // The direct call returns 0 and decoding goes on; after a longjmp it returns 1 and the decoder
    // is released here.
    if (setjmp(handler->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads these bytes in place, so data must outlive the decoding.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // The size is known once the header is read. A side of 4096 passes and 4097 is refused.
    if (info.image_width > JDIMENSION(MaxJpegSide) || info.image_height > JDIMENSION(MaxJpegSide)) {
        std::snprintf(handler->message, sizeof handler->message,
                      "picture of %u x %u pixels is larger than %d x %d", info.image_width,
                      info.image_height, MaxJpegSide, MaxJpegSide);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, because reading it resets this choice. RGB output gives gray
    // pictures three bytes per pixel too, as Format_RGB888 needs.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    // The pixels take up to 4096 x 4096 x 3 = 50331648 bytes; a failed allocation shows as a null
    // image.
    if (image->isNull()) {
        std::snprintf(handler->message, sizeof handler->message, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline itself. Asking scanLine for each row respects
    // row padding: 79 pixels fill 237 bytes of a 240-byte row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& data, QString* error) {
    QImage image;
    ErrorHandler handler;
    if (runDecoder(data, &image, &handler))
        return image;
    if (error)
        *error = QString::fromLocal8Bit(handler.message);
    return {};
}

QImage loadJpegFile(const QString& path, QString* error) {
    FileFailure failure;
    const auto bytes = readRegularFile(path, MaxFileBytes + 1, &failure);
    QString problem = bytes ? QString() : failure.reason;
    if (bytes && bytes->size() > MaxFileBytes)
        problem = QStringLiteral("file too large for a picture");
    if (problem.isEmpty())
        return decodeJpeg(*bytes, error);
    if (error)
        *error = problem;
    return {};
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself; buffer and size are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and would overwrite a quality set
    // earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const; it only reads the row.
        JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // QByteArray copies the bytes, so the malloc buffer can be freed next.
    QByteArray encoded(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return encoded;
}

} // namespace platform
