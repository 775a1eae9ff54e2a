// devcfg's socket input: each datagram classified as the main window does, search replies
// listed, configuration replies decoded into the panels' texts and encoded back as a
// following write would.
#include "FuzzBytes.h"

#include <untConfigRecord.h>
#include <untUDPRead.h>

namespace {

// Decodes the base record and the first port records and encodes each over its own bytes, so the
// image changes in place for later datagrams.
void writeBack(devcfg::ConfigImage& image, int ports) {
    devcfg::EncodeBaseRecord(devcfg::DecodeBaseRecord(image.data()), image.data());
    for (int port = 0; port < ports; ++port) {
        quint8* record = image.data() + devcfg::PortRecordOffset(port);
        const devcfg::PortSettings shown = devcfg::DecodePortRecord(record);
        devcfg::PortEnablingFor(shown.workModeIndex);
        // Settings that do not convert leave the port's record as it was.
        if (const auto values = devcfg::ConvertPortSettings(shown))
            devcfg::EncodePortRecord(*values, record);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    // Records and image live for the whole input, so each datagram meets the state left by those
    // before it.
    devcfg::DeviceRecordList records;
    devcfg::ConfigImage image{};
    while (!input.empty()) {
        const QByteArray datagram = input.chunk();
        const devcfg::Reply reply = devcfg::ClassifyReply(datagram);
        switch (reply.kind) {
        case devcfg::ReplyKind::CheckError:
            devcfg::CheckCodeText(reply.checkCode);
            break;
        case devcfg::ReplyKind::Search:
            // A record reported as added must be found at the last index; if not, the trap ends
            // the run as a crash.
            if (records.add(reply.search) && !records.record(records.count() - 1))
                __builtin_trap();
            break;
        case devcfg::ReplyKind::Config:
            devcfg::StoreConfigReply(image, datagram);
            // A datagram of the full image size has three port records written back, any other
            // configuration reply two.
            writeBack(image, datagram.size() == devcfg::ConfigImageSize ? 3 : 2);
            break;
        default:
            break;
        }
    }
    return 0;
}
