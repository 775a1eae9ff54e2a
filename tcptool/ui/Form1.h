// The TCP test server's window: listens on a port, takes up to 16 clients into slots,
// shows what each sends, sends a text to the selected client or to all, relays between
// clients, drops clients that stay silent, and keeps what arrived for saving.
#pragma once

#include "ReceiveRecord.h"
#include "RelayPolicy.h"
#include "SlotTable.h"
#include "TextBox.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class TcpListener;
class TcpSocket;
} // namespace platform

namespace tcptool {

// The client list's role that holds a client's byte counters, shown below its line.
inline constexpr int CountersRole = Qt::UserRole + 1;

struct ServerOptions {
    // One idle tick; a client silent for more than 60 ticks is dropped.
    int idleTickMs = 5000;
    // Queue marks for back-pressure and the stall time after which a client that takes
    // nothing is dropped.
    RelayPolicy::Limits relay;
    // The display boxes are repainted at most this often under traffic.
    int displayBatchMs = 50;
    // The byte counters in the client list are refreshed this often.
    int countersMs = 500;
    // Listens on loopback only (the demo), not on every address.
    bool loopbackOnly = false;
    // Asks for a file to write (title given); nullopt when the user cancels. Empty: the
    // desktop's file dialog.
    std::function<std::optional<QString>(QWidget*, const QString&)> chooseFile;
};

// Call before the application object is created: Qt's own event dispatcher costs less per
// socket event than the GLib one, which the server needs nothing from.
void preferPlainEventDispatcher();

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(ServerOptions options = {}, QWidget* parent = nullptr);
    ~Form1() override;

    const SlotTable& slotTable() const { return slots_; }
    // Sockets created for slots so far (Sock(0) to Sock(n-1)).
    int socketCount() const { return static_cast<int>(Sock.size()); }
    quint16 listeningPort() const;
    // Types the port and clicks the listen button; true when it listens.
    bool listenOn(quint16 port);

private:
    void createControls();
    void createOptionControls();
    void connectControls();
    // Every caption in the current language.
    void applyTexts();
    void Form_Load();
    void Command1_Click();
    void startListening();
    void stopListening();
    void Listener_ConnectionRequest(qintptr requestId);
    void Sock_DataArrival(int slot);
    void sock_Close(int slot);
    void Command2_Click();
    void sendToAll();
    void Timer1_Timer();
    void logs(const QString& line);
    void TextLog_Change();
    void TextReceive_Change();

    platform::TcpSocket& createSocket();
    void sendToSlot(int slot, const QByteArray& data);
    // The send box's bytes; nullopt (after saying why) when the hex text is not valid.
    std::optional<QByteArray> sendPayload();
    std::vector<RelayPolicy::Queue> queues() const;
    // Reading from the clients off while a queue is too long, on again once all are short.
    void applyBackPressure();
    void dropStalledClients();
    // "15:59:29.123 " when times are on.
    QString linePrefix(const QDateTime& time) const;
    void keepReceived(const QDateTime& time, const QString& label, const QByteArray& data);
    void clearReceived();
    void saveReceived();
    // One piece of a save under way; the save button shows how far it is.
    void continueSave();
    void setLogFile(bool on);
    void reportFileFailure(const QString& path, const QString& reason);
    std::optional<QString> chooseFile(const QString& title);
    void refreshCounters();
    void showCounters(QListWidgetItem& line, qint64 received, qint64 sent);
    void scheduleDisplay();
    void showPendingText();

    ServerOptions options_;
    SlotTable slots_;
    RelayPolicy relay_;
    TextBox receiveText_;
    TextBox logText_;
    ReceiveRecord record_;
    LogFile logFile_;
    std::unique_ptr<RecordCopy> m_saving;
    bool m_fontsWarmed = false; // warmUpFallbackFonts ran
    bool receiveChanged_ = false;
    bool logChanged_ = false;

    QLabel* Label1;
    QLineEdit* TextPort;
    QPushButton* Command1; // listen on TextPort, or stop listening
    QPlainTextEdit* TextReceive;
    QCheckBox* Check1; // relay each client's data to the other clients
    QPlainTextEdit* TextLog;
    QLabel* Label2;
    QListWidget* List1;
    QLineEdit* TextSend;
    QPushButton* Command2; // send TextSend to the selected clients
    QPushButton* m_sendAll;
    QCheckBox* m_hexSend;
    QCheckBox* m_hexView;
    QCheckBox* m_times;
    QPushButton* m_save;
    QPushButton* m_clear;
    QCheckBox* m_logFile;
    QCheckBox* m_raw;
    QComboBox* m_language;
    QTimer* Timer1; // the idle tick: a client silent for more than 60 ticks is dropped
    QTimer* displayTimer_;
    QTimer* stallTimer_;
    QTimer* m_countersTimer;
    QTimer* m_saveTimer;
    platform::TcpListener* Listener;
    std::vector<platform::TcpSocket*> Sock;
};

} // namespace tcptool
