#include "Form1.h"

#include "Desktop.h"
#include "ServerTexts.h"
#include "TcpSocket.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace tcptool {
namespace {

// The form was laid out in twips at 15 per pixel.
QRect fromTwips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

template <typename Control> Control* place(QWidget* form, const char* name, QRect geometry) {
    auto* control = new Control(form);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QPlainTextEdit* displayBox(QWidget* form, const char* name, QRect geometry, const TextBox& box) {
    auto* edit = place<QPlainTextEdit>(form, name, geometry);
    edit->setReadOnly(true);
    edit->setPlainText(box.displayText());
    return edit;
}

// Shows the newest line, unless the user has scrolled up to read: then the view stays.
void showText(QPlainTextEdit* edit, const TextBox& box) {
    QScrollBar* bar = edit->verticalScrollBar();
    const bool followsTheEnd = bar->value() >= bar->maximum();
    const int kept = bar->value();
    edit->setPlainText(box.displayText());
    bar->setValue(followsTheEnd ? bar->maximum() : kept);
}

} // namespace

void preferPlainEventDispatcher() {
    qputenv("QT_NO_GLIB", "1");
}

Form1::Form1(ServerOptions options, QWidget* parent)
    : QWidget(parent), options_(options), relay_(options.relay), receiveText_(text::ReceiveStart),
      logText_(text::LogStart) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(text::Caption);
    setFixedSize(fromTwips(0, 0, 10725, 5625).size());
    createControls();
    Form_Load();
}

Form1::~Form1() = default;

void Form1::createControls() {
    Label1 = place<QLabel>(this, "Label1", fromTwips(240, 240, 975, 495));
    Label1->setText(text::PortLabel);
    TextPort = place<QLineEdit>(this, "TextPort", fromTwips(1320, 240, 1575, 615));
    TextPort->setText(text::DefaultPort);
    Label1->setBuddy(TextPort);
    Command1 = place<QPushButton>(this, "Command1", fromTwips(3480, 240, 1575, 735));
    Command1->setText(text::ListenButton);
    TextReceive = displayBox(this, "TextReceive", fromTwips(240, 1320, 4935, 1800), receiveText_);
    // Below the receive box (a little shorter for it) rather than over it, where it hid
    // received text.
    Check1 = place<QCheckBox>(this, "Check1", fromTwips(240, 3180, 2700, 390));
    Check1->setText(text::RelayCheck);
    Check1->setChecked(true);
    TextLog = displayBox(this, "TextLog", fromTwips(240, 3600, 4935, 1455), logText_);
    Label2 = place<QLabel>(this, "Label2", fromTwips(6000, 240, 2055, 255));
    Label2->setText(text::ClientListLabel);
    List1 = place<QListWidget>(this, "List1", fromTwips(6000, 600, 2415, 4740));
    Label2->setBuddy(List1);
    TextSend = place<QLineEdit>(this, "TextSend", fromTwips(9000, 360, 1455, 615));
    TextSend->setText(text::DefaultSendText);
    TextSend->setCursorPosition(0);
    Command2 = place<QPushButton>(this, "Command2", fromTwips(9000, 1320, 1455, 615));
    Command2->setText(text::SendButton);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(options_.idleTickMs);
    displayTimer_ = new QTimer(this);
    displayTimer_->setSingleShot(true);
    displayTimer_->setInterval(options_.displayBatchMs);
    stallTimer_ = new QTimer(this);
    // A tenth of the stall time, so a stalled client goes at most that much late.
    stallTimer_->setInterval(std::clamp(options_.relay.stallTimeoutMs / 10, 1, 1000));
    Listener = new platform::TcpListener(this);
    Listener->setObjectName(QStringLiteral("Listener"));

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(displayTimer_, &QTimer::timeout, this, &Form1::showPendingText);
    connect(stallTimer_, &QTimer::timeout, this, &Form1::dropStalledClients);
    connect(Listener, &platform::TcpListener::connectionRequest, this,
            &Form1::Listener_ConnectionRequest);
    Timer1->start();
    stallTimer_->start();
}

void Form1::Form_Load() {
    while (socketCount() < SlotTable::StartSlots)
        createSocket();
}

quint16 Form1::listeningPort() const {
    return Listener->localPort();
}

platform::TcpSocket& Form1::createSocket() {
    const int slot = socketCount();
    auto* socket = new platform::TcpSocket(this);
    socket->setObjectName(QStringLiteral("Sock%1").arg(slot));
    connect(socket, &platform::TcpSocket::dataArrival, this,
            [this, slot] { Sock_DataArrival(slot); });
    connect(socket, &platform::TcpSocket::peerClosed, this, [this, slot] { sock_Close(slot); });
    connect(socket, &platform::TcpSocket::drained, this, &Form1::applyBackPressure);
    socket->setDrainMark(options_.relay.lowWater);
    Sock.push_back(socket);
    return *socket;
}

void Form1::Command1_Click() {
    QString reason;
    const auto port = parseListenPort(TextPort->text(), &reason);
    if (!port) {
        platform::desktop().showMessage(this, text::Caption, reason);
        return;
    }
    int error = 0;
    if (!Listener->listen(*port, &error)) {
        platform::desktop().showMessage(this, text::Caption, listenFailedMessage(*port, error));
        return;
    }
    Command1->setEnabled(false);
}

void Form1::Listener_ConnectionRequest(qintptr requestId) {
    logs(requestLogLine(requestId));
    const auto slot = slots_.FindFreeSocket();
    if (!slot) {
        platform::TcpListener::refuse(requestId);
        logs(text::Refused);
        return;
    }
    if (*slot >= socketCount())
        createSocket();
    slots_.occupy(*slot);
    platform::TcpSocket& socket = *Sock[*slot];
    if (!socket.accept(requestId)) {
        sock_Close(*slot);
        return;
    }
    socket.setReading(!relay_.readingPaused());
    auto* line = new QListWidgetItem(clientListLine(socket.remoteHostIP(), socket.remotePort()));
    line->setData(Qt::UserRole, *slot);
    List1->addItem(line);
    logs(acceptLogLine(*slot));
}

void Form1::Sock_DataArrival(int slot) {
    platform::TcpSocket& socket = *Sock[slot];
    const QByteArray data = socket.readAll();
    if (data.isEmpty() || slots_.isFree(slot))
        return;
    slots_.resetIdle(slot);
    receiveText_.appendLine(receivedLabel(slot, socket.remoteHostIP(), socket.remotePort()), data);
    TextReceive_Change();
    const QList<int> targets = RelayPolicy::targets(slot, queues(), Check1->isChecked());
    for (const int target : targets)
        Sock[target]->send(data);
    if (!targets.isEmpty())
        applyBackPressure();
}

void Form1::sendToSlot(int slot, const QByteArray& data) {
    Sock[slot]->send(data);
    applyBackPressure();
}

std::vector<RelayPolicy::Queue> Form1::queues() const {
    std::vector<RelayPolicy::Queue> result;
    result.reserve(Sock.size());
    for (const platform::TcpSocket* socket : Sock)
        result.push_back({socket->state() == platform::TcpState::Connected, socket->bytesQueued(),
                          socket->bytesTaken()});
    return result;
}

void Form1::applyBackPressure() {
    const bool reading = !relay_.pauseReading(queues());
    for (platform::TcpSocket* socket : Sock) {
        if (socket->isReading() != reading)
            socket->setReading(reading);
    }
}

void Form1::dropStalledClients() {
    const QList<int> stalled = relay_.stalled(queues(), QDeadlineTimer::current().deadline());
    for (const int slot : stalled) {
        logs(stallLogLine(slot, options_.relay.stallTimeoutMs));
        sock_Close(slot);
    }
}

void Form1::sock_Close(int slot) {
    platform::TcpSocket& socket = *Sock[slot];
    if (socket.state() != platform::TcpState::Closed)
        socket.close();
    relay_.forget(slot);
    applyBackPressure();
    if (!slots_.release(slot))
        return;
    logs(closeLogLine(slot));
    for (int row = List1->count() - 1; row >= 0; --row) {
        if (List1->item(row)->data(Qt::UserRole).toInt() == slot)
            delete List1->takeItem(row);
    }
}

void Form1::Command2_Click() {
    if (List1->count() == 0) {
        platform::desktop().showMessage(this, text::Caption, text::NoClient);
        return;
    }
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty()) {
        platform::desktop().showMessage(this, text::Caption, text::NoSelection);
        return;
    }
    const int slot = selected.first()->data(Qt::UserRole).toInt();
    if (Sock[slot]->state() == platform::TcpState::Connected)
        sendToSlot(slot, encodeForSending(TextSend->text()));
}

void Form1::Timer1_Timer() {
    for (const int slot : slots_.tick()) {
        Sock[slot]->close();
        sock_Close(slot);
    }
}

void Form1::logs(const QString& line) {
    logText_.appendLine(line);
    TextLog_Change();
}

void Form1::TextLog_Change() {
    logChanged_ = true;
    scheduleDisplay();
}

void Form1::TextReceive_Change() {
    receiveChanged_ = true;
    scheduleDisplay();
}

void Form1::scheduleDisplay() {
    if (!displayTimer_->isActive())
        displayTimer_->start();
}

void Form1::showPendingText() {
    if (receiveChanged_)
        showText(TextReceive, receiveText_);
    if (logChanged_)
        showText(TextLog, logText_);
    receiveChanged_ = logChanged_ = false;
}

} // namespace tcptool
