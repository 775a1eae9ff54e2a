// The server window driven by its controls, with real clients on loopback.
#include "ControlNames.h"
#include "DemoClients.h"
#include "FakeDesktop.h"
#include "Form1.h"
#include "HexText.h"
#include "ScreenFit.h"
#include "ServerTexts.h"
#include "WindowPlace.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace tcptool;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRV_UNDER_ADDRESS_SANITIZER
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QRV_UNDER_ADDRESS_SANITIZER
#endif

#ifdef QRV_UNDER_ADDRESS_SANITIZER
// The relay test bounds the memory the window holds. AddressSanitizer keeps freed blocks
// (up to 256 MiB) to catch late uses, and that quarantine would count as growth; a small
// one still catches them.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer looks this function up by name as it starts, hence the C linkage. The 8 MB
    // are small against the 64 MiB of growth that the relay test allows.
    return "quarantine_size_mb=8";
}
#endif

namespace {

// Binding to port 0 lets the system pick a free port. The probe is destroyed on return, which
// frees the number for the window to use right after.
quint16 unusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whole words of random bytes.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The size is the seed, so the same size gives the same bytes on every run and a failure can
    // be repeated.
    QRandomGenerator generator(static_cast<quint32>(size));
    // Fills size / 4 words. A size that is not a multiple of 4 would leave its last bytes unset;
    // the callers pass 100000000 and 262144, which both divide evenly.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / sizeof(quint32));
    return bytes;
}

// Kilobytes from a line of /proc/self/status, in bytes.
qint64 statusBytes(const char* field) {
    // The kernel makes up this file as it is read, so each call sees the values of the moment.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The field is given with its colon. A line such as "VmHWM:   2048 kB" is cut to "2048
        // kB", its first word is 2048, and times 1024 that gives bytes.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// VmHWM is the highest resident memory since the start of the process or since the last reset, so
// a short peak between two calls is not missed.
qint64 peakMemory() {
    return statusBytes("VmHWM:");
}

// Starts a new peak at today's resident memory, which is returned.
qint64 resetPeakMemory() {
    // Writing 5 to clear_refs sets the recorded peak back to the present resident size. Without
    // it, a test that needed a lot of memory earlier would hide the growth measured later.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusBytes("VmRSS:");
}

// A blocking loopback client that sends or reads on a thread of its own, so a fast sender
// is not held back by the window's event loop. What it reads is checked against the block
// the sender repeats.
class RawClient {
public:
    // 256 KiB. The reading thread's buffer has this size, so a block passed to startReading() must
    // not be larger.
    static constexpr qsizetype BlockSize = qsizetype{256} * 1024;

    // Connects in the constructor and blocks until that is done. A receive buffer of 0 leaves the
    // system's default size in place.
    explicit RawClient(quint16 port, int receiveBufferBytes = 0)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        // Set before connecting, because the buffer size takes part in the window that TCP agrees
        // on during the handshake.
        if (receiveBufferBytes > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes,
                         sizeof receiveBufferBytes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connection only gives a warning. The transfer then ends early, and the test
        // notices it by the bytes that are missing.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            qWarning("cannot connect to port %u", port);
    }
    ~RawClient() {
        ::shutdown(m_fd, SHUT_RDWR);
        // The shutdown before this wakes a thread that is waiting in poll, send or recv, so the
        // join does not have to wait for a timeout. The descriptor is closed only after the join,
        // since the thread uses it until then. A client that was never started has no thread to
        // join.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Start only one transfer per object: assigning to m_thread while it still holds a thread ends
    // the program. The block is captured by value, so it lives as long as the thread does.
    void startSending(const QByteArray& block, qint64 total) {
        m_thread = std::thread([this, block, total] {
            for (qint64 sent = 0; sent < total && waitFor(POLLOUT);) {
                // send() may take less than asked, so the next call continues in the middle of the
                // block. After 300000 bytes, for instance, the offset is 300000 - 262144 = 37856.
                const qsizetype offset = sent % block.size();
                // MSG_NOSIGNAL makes a connection that the other side has closed return an error
                // here, instead of raising SIGPIPE and ending the test process.
                const ssize_t n =
                    ::send(m_fd, block.constData() + offset, block.size() - offset, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            // Set when the loop ends for any reason, also after an error or a timeout. It says
            // that the thread is through, not that everything was sent.
            m_done = true;
        });
    }

    // pauseMs after every block read makes a reader slower than the sender.
    void startReading(const QByteArray& block, qint64 total, int pauseMs) {
        m_thread = std::thread([this, block, total, pauseMs] {
            std::vector<char> buffer(BlockSize);
            qint64 received = 0;
            while (received < total && waitFor(POLLIN)) {
                // Asking only for the rest of the current block keeps each read within one
                // repetition, so a single memcmp can check it and received meets each multiple of
                // the block size exactly.
                const qsizetype offset = received % block.size();
                const ssize_t n = ::recv(m_fd, buffer.data(), block.size() - offset, 0);
                if (n <= 0)
                    break;
                // The first wrong byte ends the reading, and m_intact stays at the count before
                // this read.
                if (std::memcmp(buffer.data(), block.constData() + offset, n) != 0)
                    break;
                received += n;
                m_intact = received;
                // Works because no read crosses a block end. With 5 ms per block, the 384 blocks
                // of the relay test take at least 1.92 seconds in pauses alone.
                if (pauseMs > 0 && received % block.size() == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            m_done = true;
        });
    }

    bool done() const { return m_done; }
    // Counts the bytes that arrived in order and matched the block. Compare it with the total,
    // since done() alone does not mean success.
    qint64 intactBytes() const { return m_intact; }

private:
    // Waits at most 20 seconds, so a stuck transfer ends its thread. An error or a hang-up also
    // counts as ready, and the send or recv that follows then reports it.
    bool waitFor(short events) {
        pollfd entry{m_fd, events, 0};
        return ::poll(&entry, 1, 20000) > 0;
    }

    int m_fd;
    std::thread m_thread;
    // Atomic because the transfer thread writes them while the test's thread reads them without a
    // lock.
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_intact{0};
};

// A file that cannot be opened reads as empty, so the comparison in the calling test fails instead
// of the helper.
QByteArray readFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The blocks of a file of readable records, each a header line ending in "N B", the
// bytes and CR LF.
QList<QByteArray> recordedBlocks(const QString& path) {
    const QByteArray all = readFile(path);
    QList<QByteArray> blocks;
    // The cap of 10000 blocks, together with the end of the data, bounds the loop even when a file
    // is damaged.
    for (qsizetype at = 0; at < all.size() && blocks.size() < 10000;) {
        const qsizetype end = all.indexOf("\r\n", at);
        if (end < 0)
            break;
        const QByteArray header = all.mid(at, end - at);
        // Takes what follows the last ": " of the header. For "[...] 0: a: 1: 3 B" that is "3 B",
        // and its first word gives the size 3; the colons in the time have no blank after them.
        const qsizetype size =
            header.mid(header.lastIndexOf(": ") + 2).split(' ').first().toLongLong();
        // The bytes are taken by their count and not up to the next line end, so a block that
        // contains CR LF itself stays in one piece.
        blocks << all.mid(end + 2, size);
        // Skips the header's line end, the bytes and the CR LF that closes the block.
        at = end + 2 + size + 2;
    }
    return blocks;
}

// Descriptors open in this process, without the event descriptors of Qt's pooled threads,
// which start when painting first needs them and stay for a while.
int openDescriptors() {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int count = 0;
    // Sockets and pipes appear here as links to names that are not files, and QDir lists those
    // only with the System filter. The descriptor used for reading the folder itself is open in
    // each count, so two counts can be compared.
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!QFileInfo(fds.filePath(fd)).symLinkTarget().endsWith(QStringLiteral("[eventfd]")))
            ++count;
    }
    return count;
}

} // namespace

// Drives a real Form1 through its controls and talks to it over loopback connections. A test
// usually calls open(), then listen(), then acceptedClient() for each client, in that order,
// because each step needs the one before. The window and the QTcpSocket clients share the test's
// thread, so nothing moves until an event loop runs; the QTRY macros and waitUntil() provide that.
// RawClient alone brings threads of its own. Messages to the user land in the fake desktop's list.
// After each row cleanup() removes the clients and the window, while the language stays as the
// test left it.
class Form1Test : public QObject {
    Q_OBJECT
private:
    // One desktop serves all tests and collects the messages that would otherwise open as dialogs
    // and stop the run.
    platform::FakeDesktop desktop;
    std::unique_ptr<Form1> form;
    // Held by pointer so that the references returned by connectClient() stay valid when the
    // vector grows. The order is that of connecting, which matches the slot numbers only as long
    // as no slot has been reused.
    std::vector<std::unique_ptr<QTcpSocket>> clients;

    // Finds a control by its object name and type. A wrong name or type stops here in a debug
    // build, not at the first use of the result.
    template <typename T> T* control(const char* name) {
        auto* found = form->findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(found);
        return found;
    }

    // Replaces any earlier window. Options have to be passed in here, since the form takes them in
    // its constructor.
    void open(const ServerOptions& options = {}) {
        form = std::make_unique<Form1>(options);
        form->show();
    }

    // Types an unused port and presses the button as a user would. A failed check in this helper
    // marks the test as failed but returns only from the helper.
    void listen() {
        control<QLineEdit>(control::TextPort)->setText(QString::number(unusedPort()));
        QTest::mouseClick(control<QPushButton>(control::Command1), Qt::LeftButton);
        QVERIFY(desktop.messages.isEmpty());
        QVERIFY(form->listeningPort() != 0);
    }

    QTcpSocket& connectClient() {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, form->listeningPort());
        // The system completes the connection from the listening queue, so this can succeed before
        // the window has accepted the client. Use acceptedClient() where the slot matters.
        client->waitForConnected(5000);
        clients.push_back(std::move(client));
        return *clients.back();
    }

    // Connects a client and waits until the window lists it.
    QTcpSocket& acceptedClient() {
        const int before = list()->count();
        QTcpSocket& client = connectClient();
        // The macro returns without a value when it fails, which a function that returns a
        // reference cannot do; the lambda gives it something to return from.
        [&] { QTRY_COMPARE(list()->count(), before + 1); }();
        return client;
    }

    QListWidget* list() { return control<QListWidget>(control::List1); }

    QStringList listLines() {
        QStringList lines;
        for (int row = 0; row < list()->count(); ++row)
            lines << list()->item(row)->text();
        return lines;
    }

    // The slot is stored with the row, because rows follow the order of arrival and a reused slot
    // can stand anywhere in the list.
    int slotOfRow(int row) { return list()->item(row)->data(Qt::UserRole).toInt(); }

    // The box starts with its title and an empty line, so the first line written by the program
    // has index 2.
    QStringList logLines() {
        return control<QPlainTextEdit>(control::TextLog)->toPlainText().split(u'\n');
    }

    QStringList receiveLines() {
        return control<QPlainTextEdit>(control::TextReceive)->toPlainText().split(u'\n');
    }

    // Goes through the combo box, which changes the language of the whole process and not just of
    // this window.
    void chooseLanguage(const QString& name) {
        auto* language = control<QComboBox>(control::ComboLanguage);
        language->setCurrentIndex(language->findText(name));
    }

    static void skipWithoutChineseFont() {
        // Without a font that has the characters, the measured widths of Chinese captions would
        // say nothing about the real ones.
        if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
            QSKIP("no font with Chinese characters (fonts-noto-cjk) is installed");
    }

    // The room a line edit's text has inside its frame and Qt's fixed inner margin.
    static int textWidth(const QLineEdit* edit) {
        constexpr int innerMargin = 2;
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        // Both sides count. With a frame of 2, for example, an edit of 120 pixels has 120 - 2 * (2
        // + 2) = 112 for its text.
        return edit->contentsRect().width() - 2 * (frame + innerMargin);
    }

    // The space a list item keeps on each side of its text.
    int itemTextMargin() {
        return list()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list()) + 1;
    }

    // Whether anything other than the background is painted in the box.
    static bool inkBetween(const QImage& image, int left, int top, int right, int bottom) {
        // The lower right pixel of the box serves as the background colour, so the box must be
        // chosen with that corner empty. The bounds belong to the box on all four sides.
        const QRgb background = image.pixel(right, bottom);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (image.pixel(x, y) != background)
                    return true;
            }
        }
        return false;
    }

    // The client's local port is the port that the window sees as the remote one, which is why the
    // two lines can be compared.
    static QString listLineOf(const QTcpSocket& client) {
        return clientListLine(QStringLiteral("127.0.0.1"), client.localPort());
    }

    // Runs the event loop in short steps until done() holds; false after the time given.
    template <typename Done> static bool waitUntil(Done done, int timeoutMs = 10000) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.hasExpired(timeoutMs))
                return false;
            // Handles events while it waits. Sleeping instead would stop the window, which runs on
            // this same thread, and with it the thing being waited for.
            QTest::qWait(1);
        }
        return true;
    }

    static QByteArray readUntil(QTcpSocket& client, qsizetype size) {
        QByteArray received;
        // The condition is tried again and again, and each try adds what has arrived since, so a
        // message split over several reads is put together. On a timeout the shorter result is
        // returned for the caller to compare.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((received += client.readAll()).size() >= size, 30000); }();
        return received;
    }

private slots:
    // The texts compared below are the Chinese ones the window has always shown.
    void initTestCase() { setLanguage(Language::Chinese); }

    // Runs before every row. The desktop outlives the tests, so messages from the row before have
    // to be cleared.
    void init() {
        platform::setDesktop(&desktop);
        desktop.messages.clear();
    }

    // Runs after failed tests too. The desktop is taken away last, so that whatever the window
    // still reports while it closes goes to the fake one.
    void cleanup() {
        clients.clear();
        form.reset();
        platform::setDesktop(nullptr);
    }

    void showsItsControls() {
        open();
        QCOMPARE(form->windowTitle(), QStringLiteral("TCP Server"));
        QCOMPARE(control<QLineEdit>(control::TextPort)->text(), QStringLiteral("8899"));
        QCOMPARE(control<QPushButton>(control::Command1)->text(), QStringLiteral("监  听"));
        QCOMPARE(control<QPushButton>(control::Command2)->text(), QStringLiteral("发 送"));
        QCOMPARE(control<QLineEdit>(control::TextSend)->text(), QStringLiteral("Send TCP Server"));
        // The start text ends with a line break, which shows as the empty second line.
        QCOMPARE(receiveLines(), QStringList({QStringLiteral("消息显示区"), QString()}));
        QCOMPARE(logLines(), QStringList({QStringLiteral("日志区"), QString()}));
        QCOMPARE(form->size(), QSize(715, 375));
        // The buddy is the control that gets the focus when the label's shortcut is used.
        QCOMPARE(control<QLabel>(control::Label1)->buddy(), control<QLineEdit>(control::TextPort));
        QCOMPARE(control<QLabel>(control::Label2)->buddy(), list());
        // Two slots with a socket each exist before any client comes; the rest are added on
        // demand.
        QCOMPARE(form->slotTable().highestIndex(), 1);
        QCOMPARE(form->socketCount(), 2);
    }

    // Each place is x, y, width and height within the form of 715 by 375. The left column is
    // tight: the receive box ends at 88 + 120 = 208, the check box takes 212 to 238, and the log
    // box begins at 240.
    void controlsSitAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow(control::Label1) << control::Label1 << QRect(16, 16, 65, 33);
        QTest::newRow(control::TextPort) << control::TextPort << QRect(88, 16, 105, 41);
        QTest::newRow(control::Command1) << control::Command1 << QRect(232, 16, 105, 49);
        QTest::newRow(control::TextReceive) << control::TextReceive << QRect(16, 88, 329, 120);
        QTest::newRow(control::Check1) << control::Check1 << QRect(16, 212, 180, 26);
        QTest::newRow(control::TextLog) << control::TextLog << QRect(16, 240, 329, 97);
        QTest::newRow(control::Label2) << control::Label2 << QRect(360, 16, 137, 17);
        QTest::newRow(control::List1) << control::List1 << QRect(360, 40, 215, 316);
        QTest::newRow(control::TextSend) << control::TextSend << QRect(585, 24, 120, 41);
        QTest::newRow(control::Command2) << control::Command2 << QRect(585, 88, 120, 41);
    }

    void controlsSitAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        open();
        // Searched for as a plain QWidget, because the rows name controls of different types.
        auto* widget = form->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), place);
        QVERIFY(widget->isVisible());
    }

    void relayCheckCoversNoTextAndIsClickable() {
        open();
        auto* check = control<QCheckBox>(control::Check1);
        QVERIFY(check->isChecked());
        for (const char* box : {control::TextReceive, control::TextLog})
            QVERIFY2(!check->geometry().intersects(control<QPlainTextEdit>(box)->geometry()), box);
        // Smaller than its size hint, the check box would cut off its caption.
        QVERIFY(check->width() >= check->sizeHint().width());
        QVERIFY(check->height() >= check->sizeHint().height());
        // The click lands in the middle of the control, so it would fail if another widget lay
        // over it there.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!check->isChecked());
    }

    void boxShowsTheNewestLineUnlessScrolledUp_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("receive") << control::TextReceive;
        QTest::newRow("log") << control::TextLog;
    }

    // Lines come in; the box follows them until the user scrolls up, and follows again once
    // the user is back at the end.
    void boxShowsTheNewestLineUnlessScrolledUp() {
        QFETCH(QString, box);
        open();
        listen();
        QTcpSocket& talker = acceptedClient();
        auto* edit = control<QPlainTextEdit>(box.toLatin1().constData());
        // The bar belongs to the text box and stays the same object while lines are added.
        QScrollBar* bar = edit->verticalScrollBar();
        int lines = 0;
        const auto addLine = [&] {
            const QString last = edit->toPlainText();
            // Waiting after each write keeps the numbers apart. Written in one go, they could
            // arrive together and show as a single line.
            if (box == control::TextReceive)
                talker.write(QByteArray::number(++lines));
            else
                connectClient().disconnectFromHost();
            // Waits for any change of the text. In the log box, one client causes several lines,
            // and the first of them is enough to go on.
            [&] { QTRY_VERIFY(edit->toPlainText() != last); }();
        };
        for (int n = 0; n < 12; ++n)
            addLine();
        // Makes sure that the box really scrolls. If everything fitted, value and maximum would
        // both be 0 and the checks below would prove nothing.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Any place other than the end stands for a user reading older lines; new lines must leave
        // it where it is.
        bar->setValue(1);
        for (int n = 0; n < 3; ++n) {
            addLine();
            QCOMPARE(bar->value(), 1);
        }
        bar->setValue(bar->maximum());
        addLine();
        QCOMPARE(bar->value(), bar->maximum());
    }

    void firstClientTakesSlotZero() {
        open();
        listen();
        QTcpSocket& client = acceptedClient();
        QCOMPARE(listLines(), QStringList{listLineOf(client)});
        QCOMPARE(slotOfRow(0), 0);
        // Title, empty line, request and acceptance make four lines.
        QTRY_COMPARE(logLines().size(), 4);
        const QStringList log = logLines();
        QCOMPARE(log.mid(0, 2), QStringList({QStringLiteral("日志区"), QString()}));
        // The number of the request is not fixed, so any positive number without a leading zero
        // will do.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[1-9][0-9]*连接请求$")).match(log[2]).hasMatch(),
            qPrintable(log[2]));
        QCOMPARE(log[3], QStringLiteral("0接受请求"));
    }

    void tableGrowsForTheThirdClient() {
        open();
        listen();
        for (int n = 0; n < 3; ++n)
            acceptedClient();
        QCOMPARE(QList<int>({slotOfRow(0), slotOfRow(1), slotOfRow(2)}), QList<int>({0, 1, 2}));
        // The third client makes the table grow from two slots to three, and one socket is added
        // with it.
        QCOMPARE(form->slotTable().highestIndex(), 2);
        QCOMPARE(form->socketCount(), 3);
    }

    void freedSlotIsReusedLowestFirst() {
        open();
        listen();
        for (int n = 0; n < 3; ++n)
            acceptedClient();
        // One client leaves in the normal way and the other resets the connection; both ways must
        // free the slot and write the close line.
        clients[1]->disconnectFromHost();
        clients[0]->abort();
        QTRY_COMPARE(list()->count(), 1);
        QTRY_VERIFY(logLines().contains(QStringLiteral("0close")));
        QVERIFY(logLines().contains(QStringLiteral("1close")));
        QTcpSocket& next = acceptedClient();
        QCOMPARE(listLines().last(), listLineOf(next));
        // The new client is the second row but gets slot 0, the lower of the two free ones. The
        // table keeps its three slots.
        QCOMPARE(slotOfRow(1), 0);
        QCOMPARE(form->slotTable().highestIndex(), 2);
    }

    void seventeenthIsRefusedUntilOneLeaves() {
        open();
        listen();
        for (int n = 0; n < 16; ++n)
            acceptedClient();
        // Not acceptedClient(), since the window never lists this one and the helper would wait in
        // vain.
        QTcpSocket& refused = connectClient();
        QTRY_COMPARE(refused.state(), QAbstractSocket::UnconnectedState);
        // A refused client leaves its request line and then a line with just "0" in the log.
        QTRY_COMPARE(logLines().last(), QStringLiteral("0"));
        QVERIFY(logLines().at(logLines().size() - 2).endsWith(QStringLiteral("连接请求")));
        QCOMPARE(list()->count(), 16);

        const int leaving = 5;
        // Row and slot agree only as long as nobody has left, so this is checked before row 5 is
        // used as slot 5.
        QCOMPARE(slotOfRow(leaving), leaving);
        clients[leaving]->disconnectFromHost();
        QTRY_COMPARE(list()->count(), 15);
        QTcpSocket& later = acceptedClient();
        QCOMPARE(listLines().last(), listLineOf(later));
        // The newcomer is the last of sixteen rows and has the freed slot 5.
        QCOMPARE(slotOfRow(15), leaving);
        QTRY_COMPARE(logLines().last(), QStringLiteral("5接受请求"));
    }

    void relay_data() {
        QTest::addColumn<bool>("relayOn");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void relay() {
        QFETCH(bool, relayOn);
        open();
        listen();
        QTcpSocket& sender = acceptedClient();
        QTcpSocket& first = acceptedClient();
        QTcpSocket& second = acceptedClient();
        // The relay is on when the window opens, so one click turns it off.
        if (!relayOn)
            QTest::mouseClick(control<QCheckBox>(control::Check1), Qt::LeftButton);
        // Holds bytes that are not valid UTF-8, a zero byte and a line end, all of which must pass
        // unchanged. The length of 9 also takes in the zero byte that closes the literal.
        const QByteArray binary("A\0\xff\xfe\x80\r\nZ", 9);
        sender.write(binary);
        // The CR LF within the data splits the shown line in two, so the expected line is put
        // through the same conversion and only its last part is compared.
        QTRY_COMPARE(receiveLines().last(),
                     receivedLine(0, QStringLiteral("127.0.0.1"), sender.localPort(), binary)
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         .split(u'\n')
                         .last());
        if (relayOn) {
            QCOMPARE(readUntil(first, binary.size()), binary);
            QCOMPARE(readUntil(second, binary.size()), binary);
        }
        // Data sent by mistake would need a moment to arrive. Without the wait, the checks for
        // nothing received could pass too early.
        QTest::qWait(50);
        QCOMPARE(sender.bytesAvailable(), 0);
        if (!relayOn) {
            QCOMPARE(first.bytesAvailable(), 0);
            QCOMPARE(second.bytesAvailable(), 0);
        }
    }

    void hundredMegabytesInOneGoArriveIntact() {
        // The receiver shares the window's thread, so it falls far behind a sender this fast.
        open();
        listen();
        QTcpSocket& sender = acceptedClient();
        QTcpSocket& receiver = acceptedClient();
        const QByteArray payload = randomBytes(qsizetype{100} * 1000 * 1000);
        // Returns at once with everything in the socket's own buffer; the bytes leave while
        // readUntil() runs the event loop.
        sender.write(payload);
        QVERIFY(readUntil(receiver, payload.size()) == payload);
        // Being far behind is no reason for dropping: the receiver takes data all the time, so
        // both clients are still listed.
        QCOMPARE(list()->count(), 2);
        // An arrival over the box's limit replaces what was there, so the label has moved up to
        // the very first line.
        QTRY_VERIFY(receiveLines().first().startsWith(
            receivedLabel(0, QStringLiteral("127.0.0.1"), sender.localPort())));
    }

    void dataBeforeTheCloseIsShownAndClosedOnce() {
        open();
        listen();
        QTcpSocket& client = acceptedClient();
        client.write("tail");
        // The socket sends what is still waiting before it closes, so "tail" and the end of the
        // connection can reach the window almost together.
        client.disconnectFromHost();
        QTRY_COMPARE(list()->count(), 0);
        QTRY_VERIFY(receiveLines().last().endsWith(QStringLiteral(": tail")));
        QTRY_COMPARE(logLines().last(), QStringLiteral("0close"));
        // Leaves time for a second close line, which must not come.
        QTest::qWait(20);
        QCOMPARE(logLines().count(QStringLiteral("0close")), 1);
        QVERIFY(form->slotTable().isFree(0));
    }

    void silentClientIsDroppedAfterIdleTicks() {
        ServerOptions options;
        // At 10 ms a tick, the drop at the 61st tick comes after about 0.6 seconds.
        options.idleTickMs = 10;
        open(options);
        listen();
        QTcpSocket& talker = acceptedClient();
        QTcpSocket& silent = acceptedClient();
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, &talker, [&talker] { talker.write("."); });
        // One byte every 100 ms is one in about ten ticks, far below the sixty that are allowed.
        chatter.start(options.idleTickMs * 10);
        // What the talker sends is relayed to the silent client; that does not keep it.
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, 10000);
        // Shows that relayed data did reach the silent client, so only bytes coming from a client
        // reset its idle count.
        QVERIFY(silent.bytesAvailable() > 0);
        QCOMPARE(listLines(), QStringList{listLineOf(talker)});
        QVERIFY(form->slotTable().isFree(1));
        QTRY_VERIFY(logLines().contains(QStringLiteral("1close")));
        // The drop must run through the close path once, with a single line in the log.
        QCOMPARE(logLines().count(QStringLiteral("1close")), 1);
        QCOMPARE(talker.state(), QAbstractSocket::ConnectedState);
        QVERIFY(!logLines().contains(QStringLiteral("0close")));
    }

    // The two cases need different messages: with nobody connected there is nothing to select.
    void sendWithoutTarget_data() {
        QTest::addColumn<int>("clientCount");
        QTest::addColumn<QString>("message");
        QTest::newRow("no client") << 0 << text::NoClient();
        QTest::newRow("no selection") << 1 << text::NoSelection();
    }

    void sendWithoutTarget() {
        QFETCH(int, clientCount);
        QFETCH(QString, message);
        open();
        listen();
        for (int n = 0; n < clientCount; ++n)
            acceptedClient();
        QTest::mouseClick(control<QPushButton>(control::Command2), Qt::LeftButton);
        QCOMPARE(desktop.messages.size(), 1);
        QCOMPARE(desktop.messages.first().text, message);
    }

    void placeFileFailureIsShownOnceTheWindowShows_data() {
        QTest::addColumn<Language>("shownIn");
        QTest::addColumn<QString>("keptText");
        QTest::newRow("Chinese") << Language::Chinese << QStringLiteral("原文件已保留");
        QTest::newRow("English") << Language::English << QStringLiteral("The old file was kept");
    }

    // The place file on a full disk: the window opens all the same, and then says which
    // file was not written, why, and that the old one is still there.
    void placeFileFailureIsShownOnceTheWindowShows() {
        QFETCH(Language, shownIn);
        QFETCH(QString, keptText);
        setLanguage(shownIn);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("tcptool-window-place"));
        // Made here and not with open(), because open() shows the window at once and the test
        // needs the time before that.
        form = std::make_unique<Form1>();
        WindowPlacement placement(path);
        platform::setFileFaultForTesting(ENOSPC);
        placeWindow(*form, placement, QRect(0, 0, 1920, 1080));
        platform::setFileFaultForTesting(0);
        // Set back before the window shows. The English row still expects English text, so the
        // message has to be worded when the placing fails and not when it appears.
        setLanguage(Language::Chinese);
        // Nothing may be reported yet, since a message would come up before the window it belongs
        // to.
        QVERIFY(desktop.messages.isEmpty());

        form->show();
        QTRY_COMPARE(desktop.messages.size(), 1);
        const QString text = desktop.messages.first().text;
        QVERIFY2(text.contains(path), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        QVERIFY2(text.contains(keptText), qPrintable(text));
        QCOMPARE(desktop.messages.first().title, QStringLiteral("TCP Server"));
        // The failed write must not leave an empty or half-written file under the real name.
        QVERIFY(!QFile::exists(path));
    }

    void sendGoesToTheSelectedClient() {
        open();
        listen();
        QTcpSocket& first = acceptedClient();
        QTcpSocket& second = acceptedClient();
        // Row 1 is the second client. The text goes out as UTF-8, with no line end or zero byte
        // added.
        list()->setCurrentRow(1);
        control<QLineEdit>(control::TextSend)->setText(QStringLiteral("hello 你好"));
        QTest::mouseClick(control<QPushButton>(control::Command2), Qt::LeftButton);
        const QByteArray expected = QStringLiteral("hello 你好").toUtf8();
        QCOMPARE(readUntil(second, expected.size()), expected);
        QCOMPARE(first.bytesAvailable(), 0);
        QVERIFY(desktop.messages.isEmpty());
    }

    void longReceiveKeepsTheNewestLine() {
        open();
        listen();
        QTcpSocket& client = acceptedClient();
        const auto lineOf = [&](const QByteArray& data) {
            return receivedLine(0, QStringLiteral("127.0.0.1"), client.localPort(), data);
        };
        // Each line has 500 bytes and a label, so two of them pass the 1000 characters of the box
        // while one with a short line after it does not.
        const QByteArray first(500, 'a'), second(500, 'b');
        client.write(first);
        // Waiting for the first line keeps the two writes apart; together they could arrive as one
        // block.
        QTRY_COMPARE(receiveLines().last(), lineOf(first));
        client.write(second);
        // The second line has replaced the title and the first line. The short third one then fits
        // below it.
        QTRY_COMPARE(receiveLines(), QStringList{lineOf(second)});
        client.write("abc");
        QTRY_COMPARE(receiveLines(), QStringList({lineOf(second), lineOf("abc")}));
    }

    void badPort_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("letters") << "port";
        QTest::newRow("zero") << "0";
        QTest::newRow("too big") << "70000";
        QTest::newRow("empty") << "";
    }

    void badPort() {
        QFETCH(QString, port);
        open();
        control<QLineEdit>(control::TextPort)->setText(port);
        QTest::mouseClick(control<QPushButton>(control::Command1), Qt::LeftButton);
        QCOMPARE(desktop.messages.size(), 1);
        QVERIFY(desktop.messages.first().text.contains(QStringLiteral("1 到 65535")));
        // The button must stay usable, so that the user can correct the port and try again.
        QVERIFY(control<QPushButton>(control::Command1)->isEnabled());
    }

    void portInUseIsReported() {
        open();
        QTcpServer occupant;
        // Taken on all IPv4 addresses, so the window's own attempt on that port has to collide
        // with it.
        QVERIFY(occupant.listen(QHostAddress::AnyIPv4, 0));
        control<QLineEdit>(control::TextPort)->setText(QString::number(occupant.serverPort()));
        QTest::mouseClick(control<QPushButton>(control::Command1), Qt::LeftButton);
        QCOMPARE(desktop.messages.size(), 1);
        QVERIFY(desktop.messages.first().text.contains(QString::number(occupant.serverPort())));
        QVERIFY(control<QPushButton>(control::Command1)->isEnabled());
    }

    // One sender and fifteen readers of three kinds, all on their own threads: fast ones,
    // one slower than the sender, and one that never reads. Everything reaches every reader
    // that reads, memory stays bounded, and only the one that takes nothing is dropped.
    void relayHoldsTheSenderBackInsteadOfCuttingReadersOff() {
        ServerOptions options;
        // Shorter than the default of 30 seconds, to keep the test quick, but long enough for a
        // reader that merely pauses 5 ms per block.
        options.relay.stallTimeoutMs = 1500;
        open(options);
        listen();
        const quint16 port = form->listeningPort();
        const QByteArray block = randomBytes(RawClient::BlockSize);
        // 96 MiB, or 384 blocks, more than the growth of memory that is allowed at the end.
        constexpr qint64 Total = qint64{96} << 20;
        std::vector<std::unique_ptr<RawClient>> readers;
        RawClient sender(port);
        // Waiting after each connection fixes the slots: the sender has 0, the readers have 1 to
        // 14, and the stalled one has 15.
        QTRY_COMPARE(list()->count(), 1);
        for (int n = 0; n < 14; ++n) {
            readers.push_back(std::make_unique<RawClient>(port));
            QTRY_COMPARE(list()->count(), n + 2);
        }
        // Its thread is never started, so it reads nothing. The small receive buffer fills quickly
        // and the rest has to queue in the window.
        RawClient stalled(port, 4096);
        QTRY_COMPARE(list()->count(), 16);
        // Taken with all clients connected, so that the sockets themselves do not count as growth.
        const qint64 baseline = resetPeakMemory();
        // The readers are started before the sender. Only the first one pauses, for 5 ms after
        // each block.
        for (std::size_t n = 0; n < readers.size(); ++n)
            readers[n]->startReading(block, Total, n == 0 ? 5 : 0);
        sender.startSending(block, Total);
        // The window relays on this thread, so the wait has to run its event loop.
        QVERIFY(waitUntil(
            [&] {
                return std::all_of(readers.begin(), readers.end(),
                                   [](const auto& reader) { return reader->done(); });
            },
            60000));
        // A reader is also done after an error, so the number of matching bytes decides.
        for (const auto& reader : readers)
            QCOMPARE(reader->intactBytes(), Total);
        QVERIFY(sender.done());
        // The slot with the stall is named once in the log and closed once; the sender and the
        // fourteen readers remain.
        QCOMPARE(logLines().count(stallLogLine(15, options.relay.stallTimeoutMs)), 1);
        QCOMPARE(logLines().count(QStringLiteral("15close")), 1);
        QCOMPARE(list()->count(), 15);
        const qint64 peakGrowth = peakMemory() - baseline;
        // With a bound of 64 MiB, the window cannot have kept the whole stream of 96 MiB even
        // once, so it must have stopped reading from the sender. The readers' own buffers, 14
        // times 256 KiB or 3.5 MiB, are part of the growth too.
        QVERIFY2(peakGrowth < qint64{64} << 20, qPrintable(QString::number(peakGrowth)));
    }

    void hexSendArrivesAsBytes() {
        open();
        listen();
        QTcpSocket& client = acceptedClient();
        list()->setCurrentRow(0);
        control<QCheckBox>(control::CheckHexSend)->setChecked(true);
        control<QLineEdit>(control::TextSend)->setText(QStringLiteral("48 65 6C 6C 6F"));
        QTest::mouseClick(control<QPushButton>(control::Command2), Qt::LeftButton);
        // The fourteen typed characters become five bytes, and no text encoding is applied to
        // them.
        QCOMPARE(readUntil(client, 5), QByteArray("Hello"));
        QVERIFY(desktop.messages.isEmpty());
    }

    void badHexSendsNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("letter") << "48 6G 6C"
                                << "“G”";
        QTest::newRow("half a byte") << "48 6"
                                     << "";
        QTest::newRow("separator") << "48,65"
                                   << "“,”";
    }

    void badHexSendsNothing() {
        QFETCH(QString, typed);
        QFETCH(QString, named);
        open();
        listen();
        QTcpSocket& client = acceptedClient();
        list()->setCurrentRow(0);
        control<QCheckBox>(control::CheckHexSend)->setChecked(true);
        control<QLineEdit>(control::TextSend)->setText(typed);
        // Both ways of sending parse the text, so each must refuse it and give a message of its
        // own.
        for (const char* button : {control::Command2, control::CommandSendAll})
            QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(desktop.messages.size(), 2);
        QVERIFY(desktop.messages.first().text.contains(named));
        // Gives bytes sent by mistake the time to arrive before the check for none.
        QTest::qWait(50);
        QCOMPARE(client.bytesAvailable(), 0);
    }

    void everyByteShowsInHex() {
        open();
        listen();
        // Switched on before the data comes, so that the block is written in hex from the start.
        control<QCheckBox>(control::CheckHexView)->setChecked(true);
        QTcpSocket& client = acceptedClient();
        QByteArray all(256, Qt::Uninitialized);
        for (int byte = 0; byte < 256; ++byte)
            all[byte] = static_cast<char>(byte);
        client.write(all);
        const QString label = receivedLabel(0, QStringLiteral("127.0.0.1"), client.localPort());
        QTRY_VERIFY(receiveLines().last().startsWith(label));
        // In hex no byte acts as a line end, so the block stays on one line although it contains
        // 0D and 0A.
        QCOMPARE(receiveLines().last(), label + hexView(all));
        QVERIFY(receiveLines().last().contains(QStringLiteral("7D 7E 7F 80 81")));
    }

    void timesStartEveryLineInOrder() {
        open();
        // Checked before listening, so the first lines of the log carry a time as well.
        control<QCheckBox>(control::CheckTime)->setChecked(true);
        listen();
        QTcpSocket& client = acceptedClient();
        for (int n = 0; n < 5; ++n) {
            client.write(QByteArray::number(n));
            [&] { QTRY_VERIFY(receiveLines().last().endsWith(QString::number(n))); }();
        }
        const QRegularExpression stamp(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d) "));
        // The first two lines of each box are the title and the empty one, which have no time.
        for (const QStringList& lines : {receiveLines().mid(2), logLines().mid(2)}) {
            QVERIFY(lines.size() >= 2);
            QString previous;
            for (const QString& line : lines) {
                const auto match = stamp.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                // The times have a fixed width with leading zeros, so comparing them as text gives
                // their order within a day. Equal times are fine, as several lines can fall in one
                // millisecond.
                QVERIFY(match.captured(1) >= previous);
                previous = match.captured(1);
            }
        }
    }

    // More than the box holds, so it trims; the saved file still has every block in order.
    void saveKeepsEveryBlockInOrder() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("received.txt"));
        ServerOptions options;
        // Stands in for the file dialog and returns the path at once. It refers to the local path,
        // which outlives the clicks that use it.
        options.chooseFile = [&](QWidget*, const QString&) { return std::optional(path); };
        open(options);
        listen();
        QTcpSocket& client = acceptedClient();
        QList<QByteArray> blocks;
        for (int n = 0; n < 30; ++n) {
            // The number at the end makes each block different and tells the wait below which one
            // has arrived: no number from 0 to 29 ends with the one before it.
            blocks << QByteArray(100, static_cast<char>('a' + n % 26)) + QByteArray::number(n);
            client.write(blocks.last());
            [&] { QTRY_VERIFY(receiveLines().last().endsWith(QString::number(n))); }();
        }
        // With the title gone the box has been trimmed, so the saved blocks cannot come from the
        // box.
        QVERIFY(!receiveLines().contains(QStringLiteral("消息显示区")));
        QTest::mouseClick(control<QPushButton>(control::CommandSave), Qt::LeftButton);
        // The save runs on after the click, and the log line with the path tells that it has
        // finished.
        QTRY_VERIFY(logLines().last().contains(path));
        QCOMPARE(recordedBlocks(path), blocks);
        const QString label = receivedLabel(0, QStringLiteral("127.0.0.1"), client.localPort());
        QVERIFY(readFile(path).contains(label.toUtf8()));

        // Clearing empties the record behind the box too, so the second save must hold the new
        // block alone.
        QTest::mouseClick(control<QPushButton>(control::CommandClear), Qt::LeftButton);
        client.write("after");
        QTRY_VERIFY(receiveLines().last().endsWith(QStringLiteral("after")));
        QTest::mouseClick(control<QPushButton>(control::CommandSave), Qt::LeftButton);
        // Asked repeatedly, since the log already names the path from the first save. A single
        // block also shows that the file was replaced and not added to.
        QTRY_COMPARE(recordedBlocks(path), QList<QByteArray>{"after"});
    }

    void logFileIsAppendedAcrossRestarts_data() {
        QTest::addColumn<bool>("raw");
        QTest::newRow("readable") << false;
        QTest::newRow("raw") << true;
    }

    void logFileIsAppendedAcrossRestarts() {
        QFETCH(bool, raw);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.bin"));
        ServerOptions options;
        options.chooseFile = [&](QWidget*, const QString&) { return std::optional(path); };
        // The first block has a zero byte and an invalid one, so its length of 7 is given. Both
        // must come back unchanged in either format.
        const QList<QByteArray> blocks{QByteArray("first\0\xff", 7), "second"};
        for (const QByteArray& block : blocks) {
            // Each round opens a new window on the same file, as a restart of the program would.
            // The second one must add to the file and not empty it.
            open(options);
            // The format is chosen before logging begins, so the whole file has one format.
            control<QCheckBox>(control::CheckRaw)->setChecked(raw);
            QTest::mouseClick(control<QCheckBox>(control::CheckLogFile), Qt::LeftButton);
            QVERIFY(control<QCheckBox>(control::CheckLogFile)->isChecked());
            listen();
            QTcpSocket& client = acceptedClient();
            client.write(block);
            // The block has to be received before the window goes away, or there would be nothing
            // to log.
            QTRY_VERIFY(receiveLines().last().startsWith(QStringLiteral("0: ")));
            clients.clear();
            form.reset();
        }
        // A raw file is just the blocks one after the other, with no borders left, so it is
        // compared as one piece. The readable one can be taken apart again.
        if (raw)
            QCOMPARE(readFile(path), blocks.join());
        else
            QCOMPARE(recordedBlocks(path), blocks);
    }

    void stopClosesEveryClientAndListensAgain() {
        open();
        listen();
        for (int n = 0; n < 3; ++n)
            acceptedClient();
        auto* button = control<QPushButton>(control::Command1);
        // The same button starts and stops, and its caption tells which comes next.
        QCOMPARE(button->text(), text::StopButton());
        // The port cannot be edited while listening, so the field keeps showing the port in use.
        QVERIFY(!control<QLineEdit>(control::TextPort)->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        for (const auto& client : clients)
            QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(list()->count(), 0);
        // Stopping writes the usual close line for each client and then one for the listening
        // itself.
        for (const char* line : {"0close", "1close", "2close", "停止监听"})
            QTRY_VERIFY2(logLines().contains(QString::fromUtf8(line)), line);
        QCOMPARE(button->text(), text::ListenButton());
        QCOMPARE(form->listeningPort(), 0);
        clients.clear();
        // Listens again in the same window, on another unused port; the list must begin empty and
        // the old clients must not return.
        listen();
        QTcpSocket& again = acceptedClient();
        QCOMPARE(listLines(), QStringList{listLineOf(again)});
    }

    void countersShowTheBytesOfEachClient() {
        ServerOptions options;
        options.countersMs = 20;
        open(options);
        listen();
        QTcpSocket& first = acceptedClient();
        QTcpSocket& second = acceptedClient();
        // With the relay on, the first client would also be sent the 56 bytes of the second, and
        // its count would be 61 instead of 5.
        QTest::mouseClick(control<QCheckBox>(control::Check1), Qt::LeftButton); // no relay
        first.write(QByteArray(1234, 'x'));
        second.write(QByteArray(56, 'y'));
        control<QLineEdit>(control::TextSend)->setText(QStringLiteral("hello"));
        QTest::mouseClick(control<QPushButton>(control::CommandSendAll), Qt::LeftButton);
        QCOMPARE(readUntil(first, 5), QByteArray("hello"));
        QCOMPARE(readUntil(second, 5), QByteArray("hello"));
        // The counters are refreshed by a timer, here every 20 ms, so they may lag a little behind
        // the data.
        QTRY_COMPARE(list()->item(0)->data(CountersRole).toString(), clientCountersLine(1234, 5));
        QTRY_COMPARE(list()->item(1)->data(CountersRole).toString(), clientCountersLine(56, 5));
        // The counters are kept under a role of their own, and the text of the row is still the
        // address alone.
        QCOMPARE(list()->item(0)->text(), listLineOf(first));
    }

    void captionsFitTheirControls_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("listening");
        // The Chinese rows come last, which leaves the process in Chinese for the tests that
        // follow. Keep that order when adding a language.
        for (const char* language : {"English", "中文"}) {
            QTest::addRow("%s", language) << QString::fromUtf8(language) << false;
            QTest::addRow("%s, listening", language) << QString::fromUtf8(language) << true;
        }
    }

    // Every button's and check box's caption, and the send box's first text, show whole at
    // the default font.
    void captionsFitTheirControls() {
        QFETCH(QString, language);
        QFETCH(bool, listening);
        skipWithoutChineseFont();
        open();
        chooseLanguage(language);
        // Listening changes the caption of the main button, so both states have to fit.
        if (listening)
            listen();
        const QList<QAbstractButton*> buttons = form->findChildren<QAbstractButton*>();
        // Without a lower bound, the loop below would pass when no button was found at all.
        QVERIFY(buttons.size() >= 11);
        for (const QAbstractButton* button : buttons) {
            // The size hint is the width that the caption needs with its frame or check mark.
            QVERIFY2(button->sizeHint().width() <= button->width(),
                     qPrintable(QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                                    .arg(button->objectName(), button->text())
                                    .arg(button->sizeHint().width())
                                    .arg(button->width())));
        }
        for (const char* name : {control::TextPort, control::TextSend}) {
            const auto* edit = control<QLineEdit>(name);
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= textWidth(edit), name);
        }
    }

    void clientLineShowsItsCounters_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        // Kept as the last row, so that Chinese is the language again after the test.
        QTest::newRow("Chinese") << QStringLiteral("中文");
    }

    // Below the address, in the list's width even once it scrolls, and in full in the
    // line's tooltip.
    void clientLineShowsItsCounters() {
        QFETCH(QString, language);
        skipWithoutChineseFont();
        ServerOptions options;
        options.countersMs = 20;
        open(options);
        chooseLanguage(language);
        listen();
        QTcpSocket& client = acceptedClient();
        client.write(QByteArray(19, 'x'));
        QTRY_COMPARE(list()->item(0)->data(CountersRole).toString(), clientCountersLine(19, 0));
        // The tooltip has the exact byte counts, where the row itself shows the short form.
        QCOMPARE(list()->item(0)->toolTip(),
                 listLineOf(client) + u'\n' + clientCountersInBytes(19, 0));

        const QFontMetrics metrics = list()->fontMetrics();
        const QRect line = list()->visualItemRect(list()->item(0));
        // Address and counters need at least two lines of text in one row.
        QVERIFY2(line.height() >= 2 * metrics.height(), "the counters need a line of their own");
        // Looks only at the part below the first text line. The address alone cannot make this
        // pass, because it is drawn above that part.
        QVERIFY2(inkBetween(list()->viewport()->grab().toImage(), line.left(),
                            line.top() + metrics.height(), line.right(), line.bottom()),
                 "nothing is drawn in the counters' line");
        const int scrollBar = list()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // With one client the list does not scroll yet, so the width of a scroll bar is taken off
        // by hand.
        const int room = list()->viewport()->width() - scrollBar - 2 * itemTextMargin();
        // The longest address line and long counters from different units: 1023 bytes, 102359
        // bytes, which is 99.96 KiB and just below the hundred where the tenth goes away, and
        // almost 1023 MiB.
        const QString widest[] = {
            clientListLine(QStringLiteral("255.255.255.255"), 65535),
            clientCountersLine(1023, 1023),
            clientCountersLine(102'359, 102'359),
            clientCountersLine(1023 * 1024 * 1024 - 1, 1023 * 1024 * 1024 - 1),
        };
        for (const QString& text : widest)
            QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(text));
    }

    void portInUseNamesTheProgram() {
        open();
        QTcpServer occupant;
        // The test itself holds the port, so the program to be named is this very process, whose
        // name and number are known.
        QVERIFY(occupant.listen(QHostAddress::AnyIPv4, 0));
        control<QLineEdit>(control::TextPort)->setText(QString::number(occupant.serverPort()));
        QTest::mouseClick(control<QPushButton>(control::Command1), Qt::LeftButton);
        QCOMPARE(desktop.messages.size(), 1);
        // Only the first 15 characters are compared, because Linux cuts a process name to that
        // length.
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY2(
            desktop.messages.first().text.contains(QStringLiteral("%1 (%2)")
                                                       .arg(program.left(15))
                                                       .arg(QCoreApplication::applicationPid())),
            qPrintable(desktop.messages.first().text));
    }

    void languageSwitchChangesTheTexts() {
        open();
        auto* language = control<QComboBox>(control::ComboLanguage);
        language->setCurrentIndex(language->findText(QStringLiteral("English")));
        QCOMPARE(control<QPushButton>(control::Command1)->text(), QStringLiteral("Listen"));
        QCOMPARE(control<QPushButton>(control::CommandSendAll)->text(),
                 QStringLiteral("Send to all"));
        QTest::mouseClick(control<QPushButton>(control::Command2), Qt::LeftButton);
        // Compared with the English half of the text itself, since the call form would follow the
        // language of the moment.
        QCOMPARE(desktop.messages.last().text, QString::fromUtf16(text::NoClient.english));
        // Switches back through the window, so captions and process are both Chinese again.
        language->setCurrentIndex(language->findText(QStringLiteral("中文")));
        QCOMPARE(control<QPushButton>(control::Command1)->text(), QStringLiteral("监  听"));
        // Needs the namespace, because the local variable of the same name hides the function.
        QCOMPARE(tcptool::language(), Language::Chinese);
    }

    // The demo's three clients connect, the sensor's readings show and are relayed to the
    // logger, which reports what it got; after their rounds they leave by themselves.
    void demoClientsTalkAndLeave() {
        ServerOptions options;
        options.loopbackOnly = true;
        open(options);
        listen();
        DemoClients demo(form->listeningPort(), 5);
        // The three connections exist as soon as the constructor returns, before the window has
        // listed them.
        QCOMPARE(demo.connectedCount(), 3);
        QTRY_COMPARE(list()->count(), 3);
        QTRY_VERIFY(receiveLines().join(u'\n').contains(QStringLiteral(": sensor: temperature")));
        // The logger can only have received something if the relay passed the sensor's readings
        // on.
        QTRY_VERIFY(demo.loggerReceived() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(list()->count() == 0, 20000);
        // The third client had slot 2; its close line shows that the clients left through the
        // normal path.
        QTRY_VERIFY(logLines().contains(QStringLiteral("2close")));
    }

    void windowFitsASmallScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("large screen") << QRect(0, 0, 1920, 1080) << false;
        // 800 by 476 still holds the form of 715 by 375, so no scroll area is needed. At 640 the
        // width is too small.
        QTest::newRow("half of 1600x1000 at scale 2") << QRect(0, 0, 800, 476) << false;
        QTest::newRow("small screen") << QRect(0, 30, 640, 450) << true;
    }

    void windowFitsASmallScreen() {
        QFETCH(QRect, available);
        QFETCH(bool, scrolls);
        // A plain pointer is kept for the checks, while ownership goes to fitToScreen() and comes
        // back in shown.
        auto* window = new Form1;
        const std::unique_ptr<QWidget> shown =
            fitToScreen(std::unique_ptr<QWidget>(window), available);
        auto* area = qobject_cast<QScrollArea*>(shown.get());
        QCOMPARE(area != nullptr, scrolls);
        if (!area) {
            // When the form fits, the same widget is handed back without anything around it.
            QCOMPARE(shown.get(), window);
            return;
        }
        QCOMPARE(window->parentWidget(), area->viewport());
        // The outer window must lie inside the usable area, which begins at y = 30 here.
        QVERIFY(available.contains(area->geometry()));
        // The form keeps its full size inside the scroll area, so its controls stay at their fixed
        // places.
        QCOMPARE(window->size(), QSize(715, 375));
    }

    void connectAndDropCyclesLeaveNothingBehind() {
        open();
        listen();
        // Taken while listening and before the first client, so the listening socket is in both
        // counts.
        const int descriptorsBefore = openDescriptors();
        // 63 rounds of 16 clients make 1008 connections.
        for (int cycle = 0; cycle < 1000; cycle += 16) {
            for (int n = 0; n < 8; ++n)
                acceptedClient();
            // These eight are closed without waiting for the window to list them, so a client may
            // be gone by the time it is accepted.
            for (int n = 0; n < 8; ++n)
                connectClient();
            for (std::size_t n = 0; n < clients.size(); ++n) {
                // Resets and orderly closes alternate among both kinds of client.
                if (n % 2)
                    clients[n]->abort();
                else
                    clients[n]->disconnectFromHost();
            }
            // All slots have to be free before the next round, which needs eight of them at once.
            QTRY_COMPARE(form->slotTable().inUseCount(), 0);
            clients.clear();
        }
        QTRY_COMPARE(list()->count(), 0);
        // Sockets are reused with their slots, so a thousand clients need no more than the sixteen
        // of the full table.
        QVERIFY(form->socketCount() <= 16);
        // The clients' own descriptors are closed by then, so any difference would be one that the
        // window kept for each connection.
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }
};

// Widgets need a full application object, unlike the core tests, so this main creates one with a
// display platform.
QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
