/*
 * Builds the About dialog in code and fills it from the language texts, the build's version and a
 * picture. The constructor creates the controls at fixed places with the built-in picture already
 * set, then FormCreate adds the texts and lets a picture file replace the built-in one. A failed
 * load therefore still leaves a picture on the form. Clicks on the web-site label arrive through
 * an event filter, which passes them to the handler that checks the address before the desktop
 * opens it.
 */
#include "frmAbout.h"

#include "AboutPicture.h"
#include "Desktop.h"
#include "Jpeg.h"
#include "QRVVersion.h"
#include "untLang.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <cstdio>

namespace devcfg {

QImage BuiltInAboutPicture() {
    // fromRawData wraps the compiled-in bytes without copying them, which works because the array
    // lives as long as the program.
    return platform::decodeJpeg(QByteArray::fromRawData(
        reinterpret_cast<const char*>(AboutPictureJpeg), AboutPictureJpegSize));
}

Tfrm_About::Tfrm_About(const QString& programDir, QWidget* parent)
    : QDialog(parent), m_programDir(programDir) {
    setObjectName(QStringLiteral("frm_About"));
    // CustomizeWindowHint drops the default title bar buttons, so the title and the close button
    // have to be named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(473, 235);

    img_About = addLabel("img_About", QRect(48, 38, 79, 80));
    img_About->setPixmap(QPixmap::fromImage(BuiltInAboutPicture()));
    lbl_SoftName = addLabel("lbl_SoftName", QRect(170, 31, 247, 13));
    lbl_About_version = addLabel("lbl_About_version", QRect(170, 51, 41, 13));
    lbl_version = addLabel("lbl_version", QRect(212, 51, 157, 13));
    lbl_Aboutl_Description = addLabel("lbl_Aboutl_Description", QRect(170, 71, 265, 73));
    lbl_Aboutl_Description->setWordWrap(true);
    lbl_Aboutl_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(25, 148, 409, 2);

    lbl_About_Contact = addLabel("lbl_About_Contact", QRect(39, 168, 73, 13));
    lbl_About_Website = addLabel("lbl_About_Website", QRect(106, 167, 169, 13));
    QFont linkFont = lbl_About_Website->font();
    linkFont.setUnderline(true);
    lbl_About_Website->setFont(linkFont);
    lbl_About_Website->setStyleSheet(QStringLiteral("color: blue"));
    lbl_About_Website->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so eventFilter watches its mouse events instead.
    lbl_About_Website->installEventFilter(this);
    lbl_About_Tel = addLabel("lbl_About_Tel", QRect(39, 182, 82, 13));
    lbl_About_Email = addLabel("lbl_About_Email", QRect(124, 182, 121, 13));

    btn_About_Yes = new QPushButton(this);
    btn_About_Yes->setObjectName(QStringLiteral("btn_About_Yes"));
    btn_About_Yes->setGeometry(307, 171, 111, 25);
    connect(btn_About_Yes, &QPushButton::clicked, this, &Tfrm_About::btn_About_YesClick);

    // Must come last: it writes to lbl_version and img_About, which have to exist by then.
    FormCreate();
}

// Fixed places as designed; a label is never lower than one line of the desktop's font.
QLabel* Tfrm_About::addLabel(const char* name, const QRect& geometry) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QRect place = geometry;
    // Only the height may grow: with a font line of 17 pixels, a label designed 13 high becomes
    // 17, at the same position and width.
    place.setHeight(qMax(geometry.height(), label->fontMetrics().height()));
    label->setGeometry(place);
    return label;
}

void Tfrm_About::FormCreate() {
    ApplyAboutTexts(this);
    lbl_version->setText(QStringLiteral(" V") + GetVersionText());
    loadPictureFile();
}

// Both early returns keep the built-in picture. A missing file is normal and stays silent; one
// that cannot be decoded is reported on stderr.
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
    // The label was sized for the 79 x 80 picture and would cut off a larger one. Nothing is
    // scaled: a picture 120 wide ends at x = 168, just left of the texts at 170.
    img_About->resize(picture.size());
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
    // A handled left click ends here; other events go on to QDialog.
    if (watched == lbl_About_Website && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lbl_About_WebsiteClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_About::showEvent(QShowEvent* event) {
    // Centres at each show, so a dialog moved earlier starts in the middle again. For this size
    // rect().center() is (236, 117). Without a screen the position is left alone.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace devcfg
