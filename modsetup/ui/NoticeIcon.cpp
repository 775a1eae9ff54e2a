/*
 * Carries the notification icon over to a QSystemTrayIcon and reports a plain click on it as
 * leftPressed; double-clicks, middle clicks and context-menu requests are dropped.
 */
#include "NoticeIcon.h"

#include <QSystemTrayIcon>

namespace modsetup {

SystemNoticeIcon::SystemNoticeIcon(QObject* parent)
    : NoticeIcon(parent), tray(std::make_unique<QSystemTrayIcon>()) {
    connect(tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    emit leftPressed();
            });
}

// Defined here because deleting the tray icon needs the full QSystemTrayIcon type, which the
// header only forward-declares.
SystemNoticeIcon::~SystemNoticeIcon() = default;

bool SystemNoticeIcon::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemNoticeIcon::add(const QIcon& icon, const QString& tip) {
    tray->setIcon(icon);
    tray->setToolTip(tip);
    tray->show();
}

void SystemNoticeIcon::remove() {
    tray->hide();
}

bool SystemNoticeIcon::shown() const {
    return tray->isVisible();
}

} // namespace modsetup
