// What tcptool's clients send: each arrival labelled with its slot and peer and added to
// the receive box (which starts over past its limit), the box shown, and the bytes
// decoded for display and encoded again as a reply typed from them would be.
#include "FuzzBytes.h"

#include <ServerTexts.h>
#include <TextBox.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    tcptool::TextBox receiveBox(tcptool::text::ReceiveStart());
    while (!input.empty()) {
        const int slot = input.byte() % 16;
        const QByteArray arrival = input.chunk();
        receiveBox.appendLine(tcptool::receivedLabel(slot, QStringLiteral("192.168.0.7"), 50123),
                              arrival);
        tcptool::encodeForSending(tcptool::decodeForDisplay(arrival));
        if (input.byte() & 1)
            receiveBox.displayText();
    }
    receiveBox.text();
    return 0;
}
