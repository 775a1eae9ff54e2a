// The icon in the desktop's notification area (tray) that stands for the hidden setup
// window. An interface so the window can be tested on desktops without a tray.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QSystemTrayIcon;

namespace modsetup {

class NoticeIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NoticeIcon() override = default;

    // False where the desktop has no notification area: the window then minimises as
    // usual instead of hiding.
    virtual bool available() const = 0;
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
    virtual bool shown() const = 0;

signals:
    // The left mouse button was pressed on the icon.
    void leftPressed();
};

// The desktop's own notification area (QSystemTrayIcon).
class SystemNoticeIcon final : public NoticeIcon {
    Q_OBJECT
public:
    explicit SystemNoticeIcon(QObject* parent = nullptr);
    ~SystemNoticeIcon() override;

    bool available() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void remove() override;
    bool shown() const override;

private:
    std::unique_ptr<QSystemTrayIcon> tray;
};

} // namespace modsetup
