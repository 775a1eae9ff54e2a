#include "ControlNames.h"

#include "frmUpgrade.h"

#include <Desktop.h>
#include <untLang.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>

namespace devcfg {

namespace {

constexpr int IPTextLength = 15;
constexpr int MACTextLength = 17;
constexpr int FormWidth = 342;

// The control is made without a parent; it gets one when a layout that belongs to a widget takes
// it in, and from then on that widget deletes it.
template <typename Control, typename... Args>
Control* named(const char* objectName, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(QString::fromLatin1(objectName));
    return control;
}

// Calling an empty std::function throws, so an unset callback gives a default value instead: an
// empty text, nullopt or an empty list.
template <typename Result> Result askOrEmpty(const std::function<Result()>& source) {
    return source ? source() : Result();
}

// The %2 of lang_Hint_UpPortBlocked: why the port cannot be bound.
QString blockedPortReason(const UpgradeExchange::BlockedPort& blocked) {
    if (blocked.permission())
        return GetLangText(QStringLiteral("lang_Hint_UpPortNoPermission"));
    if (blocked.error == EADDRINUSE)
        return GetLangText(QStringLiteral("lang_Hint_UpPortInUse"));
    return GetLangText(QStringLiteral("lang_Hint_UpPortSystemError")).arg(blocked.error);
}

} // namespace

Tfrm_Upgrade::Tfrm_Upgrade(platform::UdpNetwork& network, UpgradeSelection selection,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      selection(std::move(selection)), exchange(new UpgradeExchange(network, this)) {
    setObjectName(QString::fromLatin1(control::frm_Upgrade));
    buildControls();
    connect(btn_Browse, &QPushButton::clicked, this, &Tfrm_Upgrade::btn_BrowseClick);
    connect(btn_Program, &QPushButton::clicked, this, &Tfrm_Upgrade::btn_ProgramClick);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfrm_Upgrade::btn_ExitClick);
    connect(exchange, &UpgradeExchange::message, this, &Tfrm_Upgrade::report);
    connect(exchange, &UpgradeExchange::progressChanged, pb1, &QProgressBar::setValue);
    connect(exchange, &UpgradeExchange::runningChanged, this, &Tfrm_Upgrade::setRunning);
    connect(exchange, &UpgradeExchange::portBlocked, this, &Tfrm_Upgrade::showBlockedPort);
    ApplyUpgradeTexts(this);
}

void Tfrm_Upgrade::buildControls() {
    grp1 = named<QGroupBox>(control::grp1);
    lbl_IP = named<QLabel>(control::lbl_IP);
    edt_IP = named<QLineEdit>(control::edt_IP);
    edt_IP->setMaxLength(IPTextLength);
    lbl_IP->setBuddy(edt_IP);
    lbl_MAC = named<QLabel>(control::lbl_MAC);
    edt_MAC = named<QLineEdit>(control::edt_MAC);
    edt_MAC->setMaxLength(MACTextLength);
    lbl_MAC->setBuddy(edt_MAC);
    auto* targetGrid = new QGridLayout(grp1);
    targetGrid->addWidget(lbl_IP, 0, 0);
    targetGrid->addWidget(edt_IP, 0, 1);
    targetGrid->addWidget(lbl_MAC, 1, 0);
    targetGrid->addWidget(edt_MAC, 1, 1);

    grp2 = named<QGroupBox>(control::grp2);
    edt_BinFileName = named<QLineEdit>(control::edt_BinFileName);
    btn_Browse = named<QPushButton>(control::btn_Browse, QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout(grp2);
    fileRow->addWidget(edt_BinFileName, 1);
    fileRow->addWidget(btn_Browse);

    btn_Program = named<QPushButton>(control::btn_Program);
    btn_Exit = named<QPushButton>(control::btn_Exit);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(btn_Program);
    buttonRow->addWidget(btn_Exit);

    bvl1 = named<QFrame>(control::bvl1);
    bvl1->setFrameShape(QFrame::HLine);
    bvl1->setFrameShadow(QFrame::Sunken);
    lbl_Info = named<QLabel>(control::lbl_Info);
    lbl_Info->setWordWrap(true);
    pb1 = named<QProgressBar>(control::pb1);
    pb1->setRange(0, 100);
    pb1->setValue(0);
    pb1->setTextVisible(false);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(lbl_Info, 1);
    statusRow->addWidget(pb1);

    auto* form = new QVBoxLayout(this);
    form->addWidget(grp1);
    form->addWidget(grp2);
    form->addLayout(buttonRow);
    form->addStretch(1);
    form->addWidget(bvl1);
    form->addLayout(statusRow);
    form->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(FormWidth);
}

void Tfrm_Upgrade::setImageKey(const PC1Key& key) {
    exchange->setImageKey(key);
}

void Tfrm_Upgrade::setTimings(const UpgradeTimings& timings) {
    exchange->setTimings(timings);
}

void Tfrm_Upgrade::TakeSelection() {
    const QString ip = askOrEmpty(selection.SelectedIP);
    // Without a chosen IP both fields keep what was typed. With one, the MAC field is overwritten
    // too, even by an empty text, so an old MAC does not stay beside a new IP.
    if (ip.isEmpty())
        return;
    edt_IP->setText(ip);
    edt_MAC->setText(askOrEmpty(selection.SelectedMAC));
}

void Tfrm_Upgrade::btn_BrowseClick() {
    const QString current = edt_BinFileName->text();
    const QString directory = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const std::optional<QString> chosen = platform::desktop().openFileName(
        this, windowTitle(), directory, GetLangText(QStringLiteral("lang_Upgrade_Filter")));
    if (chosen)
        edt_BinFileName->setText(QFileInfo(*chosen).absoluteFilePath());
}

void Tfrm_Upgrade::btn_ProgramClick() {
    // The values fill the job by position. The texts go in unchecked: start judges them and
    // answers through report.
    exchange->start({edt_IP->text(), edt_MAC->text(), edt_BinFileName->text(),
                     askOrEmpty(selection.SelectedRecord), askOrEmpty(selection.DeviceRecords)});
}

void Tfrm_Upgrade::btn_ExitClick() {
    exchange->stop();
    accept();
}

void Tfrm_Upgrade::reject() {
    // Esc arrives here through QDialog. Returning without the base call leaves the dialog open
    // with the transfer going on.
    if (exchange->isRunning())
        return;
    exchange->stop();
    QDialog::reject();
}

void Tfrm_Upgrade::closeEvent(QCloseEvent* event) {
    if (exchange->isRunning()) {
        // A close event counts as accepted unless ignored, and the window would then be hidden in
        // mid-transfer.
        event->ignore();
        return;
    }
    exchange->stop();
    QDialog::closeEvent(event);
}

void Tfrm_Upgrade::showEvent(QShowEvent* event) {
    if (!exchange->isRunning()) {
        lbl_Info->clear();
        shownInfo.reset();
        shownBlocked.reset();
        lbl_Info->setToolTip(QString());
        pb1->setValue(0);
        // Said before the user presses Program: a copy without the low-port capability.
        if (const auto blocked = exchange->checkLowPorts())
            showBlockedPort(*blocked);
    }
    QDialog::showEvent(event);
}

void Tfrm_Upgrade::RetranslateInfo() {
    // Copies: report and showBlockedPort replace what they would point into.
    if (const auto shown = shownInfo)
        report(shown->first, shown->second);
    else if (const auto blocked = shownBlocked)
        showBlockedPort(*blocked);
}

// Which port, why, and what to do, in the status line (wrapped, so the dialog keeps its
// width), in the language shown.
void Tfrm_Upgrade::showBlockedPort(const UpgradeExchange::BlockedPort& blocked) {
    QString text = GetLangText(QStringLiteral("lang_Hint_UpPortBlocked"))
                       .arg(blocked.port)
                       .arg(blockedPortReason(blocked));
    if (blocked.permission())
        text += GetLangText(QStringLiteral("lang_Hint_UpPortNoRight"))
                    .arg(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    else
        text += GetLangText(QStringLiteral("lang_Hint_UpPortTaken"));
    lbl_Info->setText(text);
    shownInfo.reset(); // a language switch must not bring back an older message
    shownBlocked = blocked;
}

void Tfrm_Upgrade::report(UpgradeMessage message, const QString& detail) {
    if (message != UpgradeMessage::NoSameNetwork && message != UpgradeMessage::NoLocalAddress) {
        shownInfo.emplace(message, detail);
        shownBlocked.reset();
    }
    const QString text = GetLangText(QString::fromLatin1(UpgradeMessageKey(message)));
    switch (message) {
    case UpgradeMessage::NoSameNetwork:
    case UpgradeMessage::NoLocalAddress:
        platform::desktop().showMessage(this, windowTitle(), text);
        return;
    case UpgradeMessage::Progress:
        lbl_Info->setText(text + detail);
        lbl_Info->setToolTip(QString());
        return;
    case UpgradeMessage::ImageNotRegular:
    case UpgradeMessage::ImageUnreadable:
        lbl_Info->setText(text.arg(detail));
        lbl_Info->setToolTip(QString());
        return;
    case UpgradeMessage::Failed:
        // The status line keeps the short text; what failed goes to its tip and stderr.
        lbl_Info->setText(text);
        lbl_Info->setToolTip(detail);
        std::fprintf(stderr, "devcfg: firmware upgrade failed: %s\n", qPrintable(detail));
        return;
    default:
        lbl_Info->setText(text);
        lbl_Info->setToolTip(QString());
        return;
    }
}

void Tfrm_Upgrade::setRunning(bool running) {
    btn_Program->setEnabled(!running);
    // With Exit disabled, btn_ExitClick, which stops the exchange without asking isRunning, cannot
    // be clicked during a transfer.
    btn_Exit->setEnabled(!running);
}

} // namespace devcfg
