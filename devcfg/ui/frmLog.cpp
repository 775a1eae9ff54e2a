/*
 * Builds the login dialog and copies the typed pair into the shared ToolSettings when OK is
 * clicked. The constructor creates the controls and fills them from the settings; ShowWithCaption
 * then shows the same dialog again and again, from the menu or after a refused password. The two
 * banner icons are queued while the controls are built and drawn on the first show.
 */
#include "frmLog.h"

#include "ControlNames.h"
#include "ScreenPlacement.h"
#include "TypingLimit.h"
#include "untIni.h"
#include "untLang.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace devcfg {
namespace {

constexpr int LoginTypingLimit = 5;
constexpr int BannerHeight = 89;
constexpr int IconSize = 24;

} // namespace

// Adds one row of icon, caption and edit to the banner grid. The icon label stays empty here: it
// is queued in bannerIcons with its icon number, and showEvent draws it. The typing limit does not
// shorten a longer text loaded from the settings.
QLineEdit* Tfrm_Log::AddLoginEdit(QWidget* banner, QGridLayout* grid, int row, const char* name,
                                  QStyle::StandardPixmap icon, const char* labelName) {
    auto* picture = new QLabel(banner);
    picture->setFixedSize(IconSize, IconSize);
    bannerIcons.emplace_back(picture, icon);
    auto* edit = new QLineEdit(banner);
    edit->setObjectName(QString::fromLatin1(name));
    LimitTyping(edit, LoginTypingLimit);
    edit->setToolTip(QStringLiteral("输入位数不能超过6字节"));
    auto* caption = new QLabel(banner);
    caption->setObjectName(QString::fromLatin1(labelName));
    caption->setBuddy(edit);
    grid->addWidget(picture, row, 0);
    grid->addWidget(caption, row, 1);
    grid->addWidget(edit, row, 2);
    return edit;
}

void Tfrm_Log::showEvent(QShowEvent* event) {
    for (const auto& [picture, icon] : bannerIcons)
        picture->setPixmap(style()->standardIcon(icon).pixmap(IconSize, IconSize));
    // Emptying the queue makes the loop above do nothing on later shows, so the icons are fetched
    // once per dialog.
    bannerIcons.clear();
    QDialog::showEvent(event);
}

Tfrm_Log::Tfrm_Log(ToolSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings(settings) {
    setObjectName(QString::fromLatin1(control::frm_Log));

    // The banner takes the colour of the edit boxes' background, light or dark as the
    // desktop's theme has it.
    auto* banner = new QWidget(this);
    banner->setObjectName(QString::fromLatin1(control::pnl_Banner));
    banner->setMinimumHeight(BannerHeight);
    banner->setBackgroundRole(QPalette::Base);
    banner->setAutoFillBackground(true);
    auto* grid = new QGridLayout(banner);
    grid->setContentsMargins(24, 8, 24, 8);
    edt_UsrName = AddLoginEdit(banner, grid, 0, control::edt_UsrName, QStyle::SP_DirHomeIcon,
                               control::lbl_UsrName);
    edt_Paswd = AddLoginEdit(banner, grid, 1, control::edt_Paswd, QStyle::SP_DialogApplyButton,
                             control::lbl_Paswd);
    edt_Paswd->setEchoMode(QLineEdit::Password);
    grid->setColumnStretch(2, 1);

    lbl_Reason = new QLabel(this);
    lbl_Reason->setObjectName(QString::fromLatin1(control::lbl_Reason));
    lbl_Reason->setWordWrap(true);
    lbl_Reason->setVisible(false);

    btn_OK = new QPushButton(this);
    btn_OK->setObjectName(QString::fromLatin1(control::btn_OK));
    btn_OK->setDefault(true);
    btn_Cancel = new QPushButton(this);
    btn_Cancel->setObjectName(QString::fromLatin1(control::btn_Cancel));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(banner);
    auto* reasonRow = new QHBoxLayout;
    reasonRow->setContentsMargins(12, 0, 12, 0);
    reasonRow->addWidget(lbl_Reason);
    layout->addLayout(reasonRow);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btn_OK, &QPushButton::clicked, this, &Tfrm_Log::btn_OKClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &Tfrm_Log::btn_CancelClick);

    // Both calls work on the dialog itself, so they come after its controls exist and carry their
    // object names.
    LoadLoginFields(settings, this);
    ApplyLogTexts(this);
    platform::placeOnScreen(this, QSize(322, 145));
}

void Tfrm_Log::ShowWithCaption(const QString& caption, bool modal, const QString& reason) {
    setWindowTitle(caption);
    lbl_Reason->setText(reason);
    lbl_Reason->setVisible(!reason.isEmpty());
    // Qt applies a changed modality only when a window is next shown, so it is set before show()
    // and left alone while the dialog is open.
    if (!isVisible()) {
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        show();
    }
    raise();
    activateWindow();
}

void Tfrm_Log::btn_OKClick() {
    // The settings are written before accept(), because accept() emits accepted at once and the
    // main window's slot for it resends the refused command with this pair.
    settings.UserName = edt_UsrName->text();
    settings.Password = edt_Paswd->text();
    accept();
}

void Tfrm_Log::btn_CancelClick() {
    reject();
}

} // namespace devcfg
