/*
 * Builds the server window and runs the server from its event loop. A connection request claims a
 * slot, whose number indexes Sock, the slot table and the relay policy and is stored in the
 * client's list row. Arriving bytes go to the receive box, the record and the log file if one is
 * open, then to the clients the relay policy picks. Sends and closes end in applyBackPressure,
 * which turns reading from the clients off or on together. Clients leave through sock_Close
 * whatever the cause, and text changes only mark a box for a timer to repaint.
 */
#include "Form1.h"

#include "ControlNames.h"
#include "Desktop.h"
#include "FontWarmUp.h"
#include "HexText.h"
#include "PortHolder.h"
#include "ServerTexts.h"
#include "TcpSocket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace tcptool {
namespace {

// The form was laid out in twips at 15 per pixel.
QRect fromTwips(int left, int top, int width, int height) {
    // Integer division drops any remainder; the window's 10725 by 5625 twips become 715 by 375
    // pixels.
    return {left / 15, top / 15, width / 15, height / 15};
}

// The form is the parent and deletes the control, so the class keeps plain pointers. The object
// name is what the tests find the control by.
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
    // Both scroll values are read before setPlainText, which replaces the document and moves the
    // scroll bar.
    QScrollBar* bar = edit->verticalScrollBar();
    const bool followsTheEnd = bar->value() >= bar->maximum();
    const int kept = bar->value();
    edit->setPlainText(box.displayText());
    bar->setValue(followsTheEnd ? bar->maximum() : kept);
}

// A client's line with its byte counters on a second line below it. A line separator, not
// a newline: the style breaks the text there instead of running both into one line.
class ClientLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills option->text from the item first; the counters are added to this copy
    // only, so the item's own text stays the bare client line.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString counters = index.data(CountersRole).toString();
        if (!counters.isEmpty())
            option->text += QChar(QChar::LineSeparator) + counters;
    }
};

// The options column below the send button, one control under the other.
constexpr int OptionsLeft = 585;
constexpr int OptionsWidth = 120;
// The column spans x 585 to 705 in a window 715 wide. The last row, at 346 with height 24, ends at
// 370 of 375, so another row does not fit below it.
QRect optionRow(int top, int height) {
    return {OptionsLeft, top, OptionsWidth, height};
}

} // namespace

void preferPlainEventDispatcher() {
    qputenv("QT_NO_GLIB", "1");
}

// relay_ is built from options_, which is ready because the class declares it first. The controls
// get their initial values before connectControls, so none of the handlers runs during setup, and
// applyTexts needs both Listener and List1 to exist.
Form1::Form1(ServerOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), relay_(options_.relay),
      receiveText_(text::ReceiveStart()), logText_(text::LogStart()) {
    setObjectName(control::Form1);
    setFixedSize(fromTwips(0, 0, 10725, 5625).size());
    createControls();
    createOptionControls();
    connectControls();
    applyTexts();
    Form_Load();
}

Form1::~Form1() = default;

void Form1::createControls() {
    Label1 = place<QLabel>(this, control::Label1, fromTwips(240, 240, 975, 495));
    TextPort = place<QLineEdit>(this, control::TextPort, fromTwips(1320, 240, 1575, 615));
    TextPort->setText(text::DefaultPort);
    Label1->setBuddy(TextPort);
    Command1 = place<QPushButton>(this, control::Command1, fromTwips(3480, 240, 1575, 735));
    TextReceive =
        displayBox(this, control::TextReceive, fromTwips(240, 1320, 4935, 1800), receiveText_);
    // Below the receive box (a little shorter for it) rather than over it, where it hid
    // received text.
    Check1 = place<QCheckBox>(this, control::Check1, fromTwips(240, 3180, 2700, 390));
    Check1->setChecked(true);
    TextLog = displayBox(this, control::TextLog, fromTwips(240, 3600, 4935, 1455), logText_);
    // The list, the send box and the column below it sit further left and are wider than
    // they first were, so that a client's line and the default send text show whole.
    Label2 = place<QLabel>(this, control::Label2, fromTwips(5400, 240, 2055, 255));
    List1 = place<QListWidget>(this, control::List1, fromTwips(5400, 600, 3225, 4740));
    List1->setItemDelegate(new ClientLineDelegate(List1));
    // Each client's two lines on a band of their own, so counters go with their address.
    List1->setAlternatingRowColors(true);
    Label2->setBuddy(List1);
    TextSend = place<QLineEdit>(this, control::TextSend, fromTwips(8775, 360, 1800, 615));
    TextSend->setText(text::DefaultSendText);
    TextSend->setCursorPosition(0);
    Command2 = place<QPushButton>(this, control::Command2, fromTwips(8775, 1320, 1800, 615));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(control::Timer1);
    Timer1->setInterval(options_.idleTickMs);
    // Single shot: scheduleDisplay starts it on the first change, and it stays idle while nothing
    // changes.
    displayTimer_ = new QTimer(this);
    displayTimer_->setSingleShot(true);
    displayTimer_->setInterval(options_.displayBatchMs);
    // The clamp below keeps the check between 1 ms and 1 s: a stall time of 5 ms divides to 0 and
    // is raised to 1, while 30000 ms divides to 3000 and is cut to 1000.
    stallTimer_ = new QTimer(this);
    // A tenth of the stall time, so a stalled client goes at most that much late.
    stallTimer_->setInterval(std::clamp(options_.relay.stallTimeoutMs / 10, 1, 1000));
    m_countersTimer = new QTimer(this);
    m_countersTimer->setInterval(options_.countersMs);
    // With no interval set it fires on each pass of the event loop, so a save advances piece by
    // piece while sockets and window are still served.
    m_saveTimer = new QTimer(this);
    Listener = new platform::TcpListener(this);
    Listener->setObjectName(control::Listener);
}

void Form1::createOptionControls() {
    m_sendAll = place<QPushButton>(this, control::CommandSendAll, optionRow(134, 28));
    m_hexSend = place<QCheckBox>(this, control::CheckHexSend, optionRow(166, 22));
    m_hexView = place<QCheckBox>(this, control::CheckHexView, optionRow(190, 22));
    m_times = place<QCheckBox>(this, control::CheckTime, optionRow(214, 22));
    m_save = place<QPushButton>(this, control::CommandSave, optionRow(240, 26));
    m_clear = place<QPushButton>(this, control::CommandClear, optionRow(270, 26));
    m_logFile = place<QCheckBox>(this, control::CheckLogFile, optionRow(300, 22));
    m_raw = place<QCheckBox>(this, control::CheckRaw, optionRow(322, 22));
    m_language = place<QComboBox>(this, control::ComboLanguage, optionRow(346, 24));
    // The language travels as item data, so the handler does not depend on the order of the
    // entries.
    m_language->addItem(text::LanguageChinese(), static_cast<int>(Language::Chinese));
    m_language->addItem(text::LanguageEnglish(), static_cast<int>(Language::English));
    m_language->setCurrentIndex(m_language->findData(static_cast<int>(language())));
}

void Form1::connectControls() {
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_sendAll, &QPushButton::clicked, this, &Form1::sendToAll);
    connect(m_save, &QPushButton::clicked, this, &Form1::saveReceived);
    connect(m_clear, &QPushButton::clicked, this, &Form1::clearReceived);
    // clicked, not toggled: setChecked does not emit it, so setLogFile and keepReceived can
    // correct the box without starting setLogFile again.
    connect(m_logFile, &QCheckBox::clicked, this, &Form1::setLogFile);
    // A change of the raw option takes effect at once by opening the current log file again in the
    // new mode; with no log open it is read at the next opening.
    connect(m_raw, &QCheckBox::clicked, this, [this] {
        if (logFile_.isOpen())
            setLogFile(true);
    });
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] {
        setLanguage(static_cast<Language>(m_language->currentData().toInt()));
        applyTexts();
    });
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(displayTimer_, &QTimer::timeout, this, &Form1::showPendingText);
    connect(stallTimer_, &QTimer::timeout, this, &Form1::dropStalledClients);
    connect(m_countersTimer, &QTimer::timeout, this, &Form1::refreshCounters);
    connect(m_saveTimer, &QTimer::timeout, this, &Form1::continueSave);
    connect(Listener, &platform::TcpListener::connectionRequest, this,
            &Form1::Listener_ConnectionRequest);
    // These three run for the window's whole life, listening or not. The display and save timers
    // are started on demand.
    Timer1->start();
    stallTimer_->start();
    m_countersTimer->start();
}

// Runs at startup and after each language change. The listen button's caption follows the
// listener's state, so a change while listening keeps the stop caption. Lines already in the two
// text boxes are left as they were written.
void Form1::applyTexts() {
    setWindowTitle(text::Caption());
    Label1->setText(text::PortLabel());
    Command1->setText(Listener->isListening() ? text::StopButton() : text::ListenButton());
    Check1->setText(text::RelayCheck());
    Label2->setText(text::ClientListLabel());
    Command2->setText(text::SendButton());
    m_sendAll->setText(text::SendAllButton());
    m_hexSend->setText(text::HexSendCheck());
    m_hexView->setText(text::HexViewCheck());
    m_times->setText(text::TimeCheck());
    m_save->setText(text::SaveButton());
    m_clear->setText(text::ClearButton());
    m_logFile->setText(text::LogFileCheck());
    m_raw->setText(text::RawCheck());
    refreshCounters();
}

// Prepares the first sockets; Listener_ConnectionRequest creates further ones when a higher slot
// is needed.
void Form1::Form_Load() {
    while (socketCount() < SlotTable::StartSlots)
        createSocket();
}

quint16 Form1::listeningPort() const {
    return Listener->localPort();
}

// The button toggles, so it is clicked only when not listening; otherwise the click would stop the
// server. Going through the button gives the same checks and messages as a user's click.
bool Form1::listenOn(quint16 port) {
    TextPort->setText(QString::number(port));
    if (!Listener->isListening())
        Command1->click();
    return Listener->isListening();
}

// The new socket's slot is its index in Sock. The handlers capture that number by value, which
// stays right because sockets are not removed from Sock or reordered: a closed one waits there for
// the slot's next client.
platform::TcpSocket& Form1::createSocket() {
    const int slot = socketCount();
    auto* socket = new platform::TcpSocket(this);
    socket->setObjectName(control::SockName(slot));
    connect(socket, &platform::TcpSocket::dataArrival, this,
            [this, slot] { Sock_DataArrival(slot); });
    connect(socket, &platform::TcpSocket::peerClosed, this, [this, slot] { sock_Close(slot); });
    // When a queue has drained to the low mark, the pause is judged again; without this, reading
    // could stay off until some other send or close.
    connect(socket, &platform::TcpSocket::drained, this, &Form1::applyBackPressure);
    socket->setDrainMark(options_.relay.lowWater);
    Sock.push_back(socket);
    return *socket;
}

void Form1::Command1_Click() {
    if (Listener->isListening())
        stopListening();
    else
        startListening();
}

void Form1::startListening() {
    QString reason;
    const auto port = parseListenPort(TextPort->text(), &reason);
    if (!port) {
        platform::desktop().showMessage(this, text::Caption(), reason);
        return;
    }
    int error = 0;
    if (!Listener->listen(*port, &error, options_.loopbackOnly)) {
        platform::desktop().showMessage(
            this, text::Caption(),
            listenFailedMessage(*port, error, platform::tcpPortHolder(*port)));
        return;
    }
    // The port box stays locked while listening, so it shows the port in use; stopListening
    // unlocks it.
    TextPort->setEnabled(false);
    Command1->setText(text::StopButton());
    // Now, before the first client can send: the fonts for its data load once, here.
    if (!std::exchange(m_fontsWarmed, true))
        warmUpFallbackFonts(TextReceive->font());
}

void Form1::stopListening() {
    // The listener closes first, so no new client can take a slot while the others are being
    // closed. Their closing lines come before the stopped line in the log.
    Listener->close();
    for (int slot = 0; slot <= slots_.highestIndex(); ++slot) {
        if (!slots_.isFree(slot))
            sock_Close(slot);
    }
    logs(text::StoppedListening());
    TextPort->setEnabled(true);
    Command1->setText(text::ListenButton());
}

void Form1::Listener_ConnectionRequest(qintptr requestId) {
    logs(requestLogLine(requestId));
    const auto slot = slots_.FindFreeSocket();
    if (!slot) {
        // With no slot free, the request is turned away here and nothing is left to undo, as no
        // slot or list row was taken.
        platform::TcpListener::refuse(requestId);
        logs(text::Refused);
        return;
    }
    // Slots beyond the prepared sockets get one on first use. One call is enough only if the slot
    // is at most one past the end: with four sockets, slot 4 creates Sock4.
    if (*slot >= socketCount())
        createSocket();
    // Occupied before accept, so that a failed accept can be undone by sock_Close like any other
    // close, releasing the slot.
    slots_.occupy(*slot);
    platform::TcpSocket& socket = *Sock[*slot];
    if (!socket.accept(requestId)) {
        sock_Close(*slot);
        return;
    }
    // A client that joins during a pause starts paused too; otherwise its data would feed queues
    // that are already too long.
    socket.setReading(!relay_.readingPaused());
    auto* line = new QListWidgetItem(clientListLine(socket.remoteHostIP(), socket.remotePort()));
    // Rows are in order of arrival and slots are reused, so a row number says nothing about the
    // slot; sending, closing and the counters read it from here.
    line->setData(Qt::UserRole, *slot);
    showCounters(*line, 0, 0);
    List1->addItem(line);
    logs(acceptLogLine(*slot));
}

void Form1::Sock_DataArrival(int slot) {
    platform::TcpSocket& socket = *Sock[slot];
    // Read before the slot is checked, so bytes that arrive for a slot already released are taken
    // from the socket and dropped.
    const QByteArray data = socket.readAll();
    if (data.isEmpty() || slots_.isFree(slot))
        return;
    // Arriving data restarts the idle count; data sent or relayed to a client does not, so one
    // that only listens is dropped as silent.
    slots_.resetIdle(slot);
    slots_.countReceived(slot, data.size());
    // One time and one label serve the box, the record and the log file, so an arrival can be
    // matched between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QString label = receivedLabel(slot, socket.remoteHostIP(), socket.remotePort());
    receiveText_.appendLine(linePrefix(now) + label, data, m_hexView->isChecked());
    TextReceive_Change();
    keepReceived(now, label, data);
    // The queues are measured afresh for each arrival, so the policy decides on what the earlier
    // sends have left waiting.
    const QList<int> targets = RelayPolicy::targets(slot, queues(), Check1->isChecked());
    for (const int target : targets)
        Sock[target]->send(data);
    if (!targets.isEmpty())
        applyBackPressure();
}

QString Form1::linePrefix(const QDateTime& time) const {
    return m_times->isChecked() ? timeStamp(time) : QString();
}

void Form1::keepReceived(const QDateTime& time, const QString& label, const QByteArray& data) {
    if (record_.add(time, label, data) == ReceiveRecord::Added::BecameFull)
        logs(recordFullMessage(record_.limit()));
    QString reason;
    if (logFile_.isOpen() && !logFile_.append(time, label, data, &reason)) {
        m_logFile->setChecked(false);
        reportFileFailure(logFile_.path(), reason);
    }
}

// Empties the box and the record that a save would write. An open log file and the log box keep
// their contents.
void Form1::clearReceived() {
    receiveText_ = TextBox(text::ReceiveStart());
    record_.clear();
    TextReceive_Change();
}

void Form1::saveReceived() {
    const auto path = chooseFile(text::SaveTitle());
    if (!path)
        return;
    // The save starts after the dialog has closed, so data that arrived while it was open is in
    // the record. Until the save ends, the disabled buttons keep a second save from replacing
    // m_saving and Clear from emptying the record during the copy.
    m_saving = record_.startSave(*path);
    m_save->setEnabled(false);
    m_clear->setEnabled(false);
    m_saveTimer->start();
}

void Form1::continueSave() {
    // step() returns true while there is more to do; false means the copy has ended, well or
    // badly, and succeeded() tells which.
    if (m_saving->step()) {
        m_save->setText(QStringLiteral("%1%").arg(m_saving->percent()));
        return;
    }
    // Stopped before anything else: another tick after m_saving is reset would use a null pointer,
    // and one during a failure message would enter this method again.
    m_saveTimer->stop();
    if (m_saving->succeeded())
        logs(savedMessage(m_saving->size(), m_saving->target()));
    else
        reportFileFailure(m_saving->target(), m_saving->error());
    m_saving.reset();
    m_save->setText(text::SaveButton());
    m_save->setEnabled(true);
    m_clear->setEnabled(true);
}

void Form1::setLogFile(bool on) {
    if (!on) {
        logFile_.close();
        return;
    }
    // An open log means the call came from the raw option, so its path is kept and no dialog
    // appears.
    const auto path =
        logFile_.isOpen() ? std::optional(logFile_.path()) : chooseFile(text::LogFileTitle());
    QString reason;
    const bool opened = path && logFile_.open(*path, m_raw->isChecked(), &reason);
    // The click has already ticked the box; this sets it to what really happened. A cancelled
    // dialog leaves path empty, so the box is unticked without a message.
    m_logFile->setChecked(opened);
    if (path && !opened)
        reportFileFailure(*path, reason);
}

void Form1::reportFileFailure(const QString& path, const QString& reason) {
    platform::desktop().showMessage(this, text::Caption(), fileFailedMessage(path, reason));
}

std::optional<QString> Form1::chooseFile(const QString& title) {
    if (options_.chooseFile)
        return options_.chooseFile(this, title);
    const QString path = QFileDialog::getSaveFileName(this, title);
    // The dialog returns an empty path when cancelled, which becomes nullopt just as
    // options_.chooseFile reports it.
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

void Form1::sendToSlot(int slot, const QByteArray& data) {
    Sock[slot]->send(data);
    applyBackPressure();
}

// One entry per socket, unconnected ones included, so that an entry's index is the slot number the
// policy hands back.
std::vector<RelayPolicy::Queue> Form1::queues() const {
    std::vector<RelayPolicy::Queue> result;
    result.reserve(Sock.size());
    for (const platform::TcpSocket* socket : Sock)
        result.push_back({socket->state() == platform::TcpState::Connected, socket->bytesQueued(),
                          socket->bytesTaken()});
    return result;
}

// One overlong queue pauses reading from all clients, since relayed data from any of them could
// lengthen it. Unread data then fills the kernel's buffers and TCP slows the senders. It must run
// after whatever changes a queue: a send, a drain or a close.
void Form1::applyBackPressure() {
    const bool reading = !relay_.pauseReading(queues());
    for (platform::TcpSocket* socket : Sock) {
        if (socket->isReading() != reading)
            socket->setReading(reading);
    }
}

void Form1::dropStalledClients() {
    // The time is in milliseconds from a monotonic clock, so setting the system clock neither
    // drops clients nor spares them. The reason is logged before sock_Close adds its own line.
    const QList<int> stalled = relay_.stalled(queues(), QDeadlineTimer::current().deadline());
    for (const int slot : stalled) {
        logs(stallLogLine(slot, options_.relay.stallTimeoutMs));
        sock_Close(slot);
    }
}

// May be called for a slot in any state: a closed socket is not closed again, and a slot already
// free ends the call before the log and the list are touched.
void Form1::sock_Close(int slot) {
    platform::TcpSocket& socket = *Sock[slot];
    if (socket.state() != platform::TcpState::Closed)
        socket.close();
    // The slot's next client must not inherit this one's stall history. Reading is then judged
    // again, as this client's queue may have been what held the others up.
    relay_.forget(slot);
    applyBackPressure();
    if (!slots_.release(slot))
        return;
    logs(closeLogLine(slot));
    // Rows are walked from the end because takeItem moves the later ones up. It also hands over
    // ownership, hence the delete.
    for (int row = List1->count() - 1; row >= 0; --row) {
        if (List1->item(row)->data(Qt::UserRole).toInt() == slot)
            delete List1->takeItem(row);
    }
}

std::optional<QByteArray> Form1::sendPayload() {
    if (!m_hexSend->isChecked())
        return encodeForSending(TextSend->text());
    const HexParse parsed = parseHex(TextSend->text());
    // A badPosition of 0 means that the whole text parsed; any other value is the place the
    // message points to.
    if (parsed.badPosition == 0)
        return parsed.bytes;
    platform::desktop().showMessage(this, text::Caption(),
                                    badHexMessage(TextSend->text(), parsed.badPosition));
    return std::nullopt;
}

void Form1::Command2_Click() {
    if (List1->count() == 0) {
        platform::desktop().showMessage(this, text::Caption(), text::NoClient());
        return;
    }
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty()) {
        platform::desktop().showMessage(this, text::Caption(), text::NoSelection());
        return;
    }
    // Only the first selected row counts; the list keeps Qt's default of one selected row.
    const int slot = selected.first()->data(Qt::UserRole).toInt();
    const auto payload = sendPayload();
    if (payload && Sock[slot]->state() == platform::TcpState::Connected)
        sendToSlot(slot, *payload);
}

void Form1::sendToAll() {
    if (List1->count() == 0) {
        platform::desktop().showMessage(this, text::Caption(), text::NoClient());
        return;
    }
    // Parsed once for all clients, so invalid hex text gives one message and nothing is sent to
    // anyone.
    const auto payload = sendPayload();
    if (!payload)
        return;
    for (int slot = 0; slot < socketCount(); ++slot) {
        if (Sock[slot]->state() == platform::TcpState::Connected)
            Sock[slot]->send(*payload);
    }
    applyBackPressure();
}

void Form1::Timer1_Timer() {
    // With the default tick of 5000 ms and the limit of 60 ticks, a silent client goes after a
    // little more than 300 seconds.
    for (const int slot : slots_.tick()) {
        Sock[slot]->close();
        sock_Close(slot);
    }
}

void Form1::refreshCounters() {
    for (int row = 0; row < List1->count(); ++row) {
        QListWidgetItem* line = List1->item(row);
        const int slot = line->data(Qt::UserRole).toInt();
        // Received bytes are counted per slot in the slot table, sent bytes by the socket as they
        // are taken, so data still queued is not shown as sent.
        showCounters(*line, slots_.received(slot), Sock[slot]->bytesTaken());
    }
}

// An item repaints only when a value changes, so setting the same counters again is free.
void Form1::showCounters(QListWidgetItem& line, qint64 received, qint64 sent) {
    line.setData(CountersRole, clientCountersLine(received, sent));
    line.setToolTip(line.text() + QChar(u'\n') + clientCountersInBytes(received, sent));
}

void Form1::logs(const QString& line) {
    // The text is stored at once and only the display waits, so no line is lost between repaints.
    logText_.appendLine(linePrefix(QDateTime::currentDateTime()) + line);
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
    // A running timer is not restarted: under steady traffic each arrival would push the repaint
    // further off. At the default 50 ms, a hundred arrivals within one interval cost one repaint.
    if (!displayTimer_->isActive())
        displayTimer_->start();
}

void Form1::showPendingText() {
    // An unchanged box is skipped, as setting its text lays out the whole document again and
    // clears any selection the user has made.
    if (receiveChanged_)
        showText(TextReceive, receiveText_);
    if (logChanged_)
        showText(TextLog, logText_);
    receiveChanged_ = logChanged_ = false;
}

} // namespace tcptool
