#include "frmAbout.h"

#include "AboutPicture.h"
#include "ControlNames.h"
#include "Desktop.h"
#include "Jpeg.h"
#include "QRVVersion.h"
#include "ScreenPlacement.h"
#include "untLang.h"

#include <QDir>
#include <QFile>
#include <QFocusFrame>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace devcfg {
namespace {

// The box as designed; a larger font makes it as large as its texts need.
constexpr QSize DesignedSize(473, 235);

} // namespace

QImage BuiltInAboutPicture() {
    // fromRawData wraps the compiled-in bytes without copying them, which works because the array
    // lives as long as the program.
    return platform::decodeJpeg(QByteArray::fromRawData(
        reinterpret_cast<const char*>(AboutPictureJpeg), AboutPictureJpegSize));
}

Tfrm_About::Tfrm_About(const QString& programDir, QWidget* parent)
    : QDialog(parent), m_programDir(programDir) {
    setObjectName(QString::fromLatin1(control::frm_About));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    img_About = addLabel(control::img_About);
    const QPixmap builtIn = QPixmap::fromImage(BuiltInAboutPicture());
    img_About->setPixmap(builtIn);
    img_About->setFixedSize(builtIn.size());
    img_About->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_SoftName = addLabel(control::lbl_SoftName);
    lbl_About_version = addLabel(control::lbl_About_version);
    lbl_version = addLabel(control::lbl_version);
    lbl_Aboutl_Description = addLabel(control::lbl_Aboutl_Description);
    lbl_Aboutl_Description->setWordWrap(true);
    lbl_Aboutl_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QString::fromLatin1(control::Bevel1));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    lbl_About_Contact = addLabel(control::lbl_About_Contact);
    lbl_About_Website = addLabel(control::lbl_About_Website);
    makeLink(lbl_About_Website);
    lbl_About_Tel = addLabel(control::lbl_About_Tel);
    lbl_About_Email = addLabel(control::lbl_About_Email);
    lbl_About_Email->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btn_About_Yes = new QPushButton(this);
    btn_About_Yes->setObjectName(QString::fromLatin1(control::btn_About_Yes));
    btn_About_Yes->setDefault(true);
    connect(btn_About_Yes, &QPushButton::clicked, this, &Tfrm_About::btn_About_YesClick);

    layOut();
    FormCreate();
    platform::placeOnScreen(this, DesignedSize.expandedTo(sizeHint()));
}

// Picture beside name, version and description; under the rule the contact data beside
// the button. Each control takes the room its text needs at the desktop's font.
void Tfrm_About::layOut() {
    auto* version = new QHBoxLayout;
    version->setSpacing(0);
    version->addWidget(lbl_About_version);
    version->addWidget(lbl_version);
    version->addStretch();
    auto* texts = new QVBoxLayout;
    texts->addWidget(lbl_SoftName);
    texts->addLayout(version);
    texts->addWidget(lbl_Aboutl_Description, 1);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(23, 0, 0, 0);
    top->setSpacing(43);
    top->addWidget(img_About, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* contact = new QGridLayout;
    contact->addWidget(lbl_About_Contact, 0, 0);
    contact->addWidget(lbl_About_Website, 0, 1);
    contact->addWidget(lbl_About_Tel, 1, 0);
    contact->addWidget(lbl_About_Email, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(14, 0, 0, 0);
    bottom->addLayout(contact);
    bottom->addStretch();
    bottom->addWidget(btn_About_Yes, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 16, 25, 10);
    layout->addLayout(top, 1);
    layout->addWidget(Bevel1);
    layout->addLayout(bottom);
}

// A web address drawn in the palette's link colour, underlined, reached by Tab and opened
// by Return or Space as by a click.
void Tfrm_About::makeLink(QLabel* label) {
    QFont linkFont = label->font();
    linkFont.setUnderline(true);
    label->setFont(linkFont);
    label->setForegroundRole(QPalette::Link);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::StrongFocus);
    label->installEventFilter(this);
    auto* focusFrame = new QFocusFrame(this);
    focusFrame->setWidget(label);
}

QLabel* Tfrm_About::addLabel(const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void Tfrm_About::FormCreate() {
    ApplyAboutTexts(this);
    lbl_version->setText(QStringLiteral(" V") + GetVersionText());
    loadPictureFile();
}

void Tfrm_About::loadPictureFile() {
    const QString path = QDir(m_programDir).filePath(QStringLiteral("About.jpg"));
    if (!QFile::exists(path))
        return;
    QString error;
    const QImage picture = platform::loadJpegFile(path, &error);
    if (picture.isNull()) {
        std::fprintf(stderr, "devcfg: %s not shown: %s\n",
                     qPrintable(QDir::toNativeSeparators(path)), qPrintable(error));
        return;
    }
    img_About->setPixmap(QPixmap::fromImage(picture));
    img_About->setFixedSize(picture.size());
}

// Only web addresses are opened: the text comes from lang.txt, which anyone may edit, and
// must not become a way to open local files or programs.
void Tfrm_About::lbl_About_WebsiteClick() {
    const QUrl url = QUrl::fromUserInput(lbl_About_Website->text().trimmed());
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        platform::desktop().openUrl(url);
}

void Tfrm_About::btn_About_YesClick() {
    close();
}

bool Tfrm_About::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lbl_About_Website)
        return QDialog::eventFilter(watched, event);
    const bool clicked = event->type() == QEvent::MouseButtonRelease &&
                         static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool pressed = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
    if (!clicked && !pressed)
        return QDialog::eventFilter(watched, event);
    lbl_About_WebsiteClick();
    return true;
}

void Tfrm_About::showEvent(QShowEvent* event) {
    platform::placeOnScreen(this, size());
    QDialog::showEvent(event);
}

} // namespace devcfg
