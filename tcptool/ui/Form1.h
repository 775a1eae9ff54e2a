// The TCP test server's window: listens on a port, takes up to 16 clients into slots,
// shows what each sends, sends a text to the selected client, relays between clients and
// drops clients that stay silent.
#pragma once

#include "RelayPolicy.h"
#include "SlotTable.h"
#include "TextBox.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class TcpListener;
class TcpSocket;
} // namespace platform

namespace tcptool {

struct ServerOptions {
    // One idle tick; a client silent for more than 60 ticks is dropped.
    int idleTickMs = 5000;
    // Queue marks for back-pressure and the stall time after which a client that takes
    // nothing is dropped.
    RelayPolicy::Limits relay;
    // The display boxes are repainted at most this often under traffic.
    int displayBatchMs = 50;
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

private:
    void createControls();
    void Form_Load();
    void Command1_Click();
    void Listener_ConnectionRequest(qintptr requestId);
    void Sock_DataArrival(int slot);
    void sock_Close(int slot);
    void Command2_Click();
    void Timer1_Timer();
    void logs(const QString& line);
    void TextLog_Change();
    void TextReceive_Change();

    platform::TcpSocket& createSocket();
    void sendToSlot(int slot, const QByteArray& data);
    std::vector<RelayPolicy::Queue> queues() const;
    // Reading from the clients off while a queue is too long, on again once all are short.
    void applyBackPressure();
    void dropStalledClients();
    void scheduleDisplay();
    void showPendingText();

    ServerOptions options_;
    SlotTable slots_;
    RelayPolicy relay_;
    TextBox receiveText_;
    TextBox logText_;
    bool receiveChanged_ = false;
    bool logChanged_ = false;

    QLabel* Label1;
    QLineEdit* TextPort;
    QPushButton* Command1;
    QPlainTextEdit* TextReceive;
    QCheckBox* Check1;
    QPlainTextEdit* TextLog;
    QLabel* Label2;
    QListWidget* List1;
    QLineEdit* TextSend;
    QPushButton* Command2;
    QTimer* Timer1;
    QTimer* displayTimer_;
    QTimer* stallTimer_;
    platform::TcpListener* Listener;
    std::vector<platform::TcpSocket*> Sock;
};

} // namespace tcptool
