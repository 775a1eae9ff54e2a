// The setup window on a virtual LAN (the PC is 192.168.0.100) with its files in a
// temporary program folder, a recording desktop, a notification icon the test controls
// and a clock the test sets.
#pragma once

#include "FakeDesktop.h"
#include "Form1.h"
#include "FormControls.h"
#include "LanExchange.h"
#include "SerialPort.h"
#include "UdpSocket.h"
#include "VirtualLan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The tray state lives in plain members that a test reads and sets directly. available() reads
// trayAvailable at the moment of the call, so a test can take the tray away after the window was
// opened.
class FakeNoticeIcon final : public modsetup::NoticeIcon {
public:
    bool available() const override { return trayAvailable; }
    void add(const QIcon&, const QString& text) override {
        isShown = true;
        tip = text;
    }
    void remove() override { isShown = false; }
    bool shown() const override { return isShown; }
    // Emits the signal without looking at isShown, so a test must check shown() itself if it
    // matters that the icon is there.
    void pressLeft() { emit leftPressed(); }

    bool trayAvailable = true;
    bool isShown = false;
    QString tip;
};

// A few keys with distinct texts in both languages; every other key shows itself.
inline const char TestLangFile[] = "\xEF\xBB\xBF"
                                   "; test texts\r\n"
                                   "lang_appname|设置|Setup \r\n"
                                   "lang_notice|提示|Notice\r\n"
                                   "lang_Command_default_t|已载入默认|Defaults loaded\r\n"
                                   "lang_Command_saveset_t|已保存|Saved\r\n"
                                   "lang_Command_search|通过网络搜索|Search LAN\r\n"
                                   "lang_english|English(&L)|中文(&L)\r\n"
                                   "lang_help|帮助|Help///second line\r\n"
                                   "lang_help_click|说明|Click help\r\n"
                                   "lang_infor_updated|已更新|Updated\r\n"
                                   "lang_List1_AddItem|表头|Header\r\n"
                                   "lang_website|http://www.example.com/update|"
                                   "http://www.example.com/update\r\n"
                                   "lang_version|版本 |Version \r\n";

struct WindowFixture {
    // Both files are on disk before open() runs, because loadlang and the window read them there.
    // LANG=2 picks the last text column of TestLangFile, so a test starts in English unless it
    // passes other settings.
    explicit WindowFixture(const QByteArray& settingIni = "[TCPIP]\r\nLANG=2\r\n") {
        writeFile(QStringLiteral("lang.txt"), TestLangFile);
        writeFile(QStringLiteral("setting.ini"), settingIni);
    }

    // A failing QVERIFY here leaves this function alone: the test is marked as failed, but the
    // caller goes on.
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a search in it finds nothing and a count
    // gives 0.
    QByteArray readFile(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Opens the window; comDevice: the COM device pattern (default: a path that does not
    // exist, so serial commands end in the invalid-port line).
    modsetup::Form1& open(const QString& comDevice = QString()) {
        // The icon is handed to the window below; notice is a plain pointer to it and must not be
        // used once that window is gone.
        auto icon = std::make_unique<FakeNoticeIcon>();
        notice = icon.get();
        // lang.txt is read again at each call, so a test may replace it beforehand. On a second
        // call the new window is built before the assignment destroys the old one.
        form = std::make_unique<modsetup::Form1>(modsetup::Form1::Services{
            .network = pc,
            .serialPort = *serialPort,
            .programDir = dir.path(),
            .lang = *modsetup::loadlang(dir.path()),
            .noticeIcon = std::move(icon),
            .clock = [this] { return now; },
            .logoFile = QString(),
            .comDevice = comDevice.isEmpty() ? path(QStringLiteral("no-such-tty%1")) : comDevice,
            .notCopied = {},
        });
        return *form;
    }

    template <class T> T* child(const QString& name) const {
        T* found = form->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    QLineEdit* edit(const QString& name) const { return child<QLineEdit>(name); }
    QPushButton* button(const QString& name) const { return child<QPushButton>(name); }
    QListWidget* list() const { return child<QListWidget>(modsetup::control::List1); }
    QString log() const {
        return child<QPlainTextEdit>(modsetup::control::Text_log)->toPlainText();
    }
    void trigger(const QString& action) const { child<QAction>(action)->trigger(); }

    // Types text into a box after emptying it, key by key, as a user does.
    void type(const QString& name, const QString& text) const {
        // Key clicks pass through the box's validator, which setText would bypass.
        QLineEdit* box = edit(name);
        box->clear();
        QTest::keyClicks(box, text);
    }

    // Clicks a row of List1 (double: a double-click).
    void clickRow(int row, bool twice = false) const {
        QListWidget* rows = list();
        const QPoint at = rows->visualItemRect(rows->item(row)).center();
        // Item views take their mouse events on the viewport, and visualItemRect gives viewport
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    }

    int resetLogDashLines() const {
        // The line end is part of the pattern, so a dashed line counts once even if it has more
        // than 52 dashes.
        return static_cast<int>(
            readFile(QStringLiteral("log.txt")).count(QByteArray(52, '-') + "\r\n"));
    }

    // Members are destroyed in reverse order: form goes first, while the network, the serial port
    // and the folder it was given still exist. pc refers into lan and so must follow it.
    platform::FakeDesktop desktop;
    QTemporaryDir dir;
    platform::VirtualLan lan;
    platform::UdpNetwork& pc = lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.100")));
    std::unique_ptr<platform::SerialPort> serialPort = platform::createSerialPort();
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(12, 0, 0));
    FakeNoticeIcon* notice = nullptr;
    std::unique_ptr<modsetup::Form1> form;
};
