#include "ControlNames.h"
#include "frmAbout.h"

#include "CapturedStderr.h"
#include "FakeDesktop.h"
#include "Jpeg.h"
#include "untLang.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace control = devcfg::control;
using devcfg::PortControlName;

using devcfg::Tfrm_About;

namespace {

QImage filePicture() {
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 0));
    return image;
}

QSize pictureShown(Tfrm_About& about) {
    return about.findChild<QLabel*>(control::img_About)->pixmap().size();
}

QLabel* label(Tfrm_About& about, const char* name) {
    return about.findChild<QLabel*>(name);
}

} // namespace

class TestFrmAbout : public QObject {
    Q_OBJECT

public:
    // Before the application starts: the designed size holds with the Latin default font,
    // and fontconfig would pick a wider CJK one under a Chinese locale (LC_CTYPE).
    static void initMain() { qputenv("FC_LANG", "en"); }

private slots:
    // English unless a test chooses: a new user's language would follow the caller's locale.
    void init() { devcfg::SetIsChinese(false); }
    void hasItsControls();
    void showsTextsAndVersion();
    void builtInPictureIsDrawnHere();
    void aboutJpg_data();
    void aboutJpg();
    void websiteClickOpensTheShownAddress_data();
    void websiteClickOpensTheShownAddress();
    void onlyWebAddressesAreOpened();
    void okButtonCloses();
    void nothingOverlapsOrIsCut_data();
    void nothingOverlapsOrIsCut();
    void linkIsReachedByKeyboardInTheLinkColour();

private:
    // Stays empty, so forms built with it find no About.jpg and keep the built-in picture.
    QTemporaryDir m_dir;
};

void TestFrmAbout::hasItsControls() {
    Tfrm_About about(m_dir.path());
    QCOMPARE(about.objectName(), QString(control::frm_About));
    QCOMPARE(about.size(), QSize(473, 235));
    for (const char* name :
         {control::img_About, control::lbl_SoftName, control::lbl_About_version,
          control::lbl_version, control::lbl_Aboutl_Description, control::lbl_About_Contact,
          control::lbl_About_Website, control::lbl_About_Tel, control::lbl_About_Email})
        QVERIFY2(label(about, name), name);
    QVERIFY(about.findChild<QFrame*>(control::Bevel1));
    QVERIFY(about.findChild<QPushButton*>(control::btn_About_Yes));
}

void TestFrmAbout::showsTextsAndVersion() {
    devcfg::SetIsChinese(false);
    Tfrm_About about(m_dir.path());
    QCOMPARE(label(about, control::lbl_version)->text(), QString(" V1.4.2.0"));
    QCOMPARE(about.windowTitle(), devcfg::GetLangText("lang_About_Title"));
    QCOMPARE(label(about, control::lbl_About_version)->text(), QString("Version:"));
    QCOMPARE(about.findChild<QPushButton*>(control::btn_About_Yes)->text(), QString("OK"));
}

void TestFrmAbout::builtInPictureIsDrawnHere() {
    QCOMPARE(devcfg::BuiltInAboutPicture().size(), QSize(79, 80));
    Tfrm_About about(m_dir.path());
    QCOMPARE(pictureShown(about), QSize(79, 80));
}

void TestFrmAbout::aboutJpg_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("noticed");
    const QByteArray good = platform::encodeJpeg(filePicture(), 90);
    QByteArray huge = good;
    // FF C0 starts the frame header of a baseline JPEG. Two marker bytes, two length bytes and one
    // precision byte come before the height and width, hence the offset 5. Both become EA 60,
    // which is 60000, while the file's length stays the same. This relies on encodeJpeg writing a
    // baseline frame.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    huge.replace(frame + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));

    QTest::newRow("good") << true << good << QSize(120, 90) << false;
    // A missing file is the one case that shows the built-in picture without a notice on stderr.
    QTest::newRow("missing") << false << QByteArray() << QSize(79, 80) << false;
    QTest::newRow("truncated") << true << good.left(good.size() / 2) << QSize(79, 80) << true;
    QTest::newRow("not a picture") << true << QByteArray(5000, 'x') << QSize(79, 80) << true;
    QTest::newRow("60000 x 60000") << true << huge << QSize(79, 80) << true;
}

void TestFrmAbout::aboutJpg() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QSize, shown);
    QFETCH(bool, noticed);
    QTemporaryDir programDir;
    if (present) {
        QFile file(programDir.filePath("About.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    std::unique_ptr<Tfrm_About> about;
    const QByteArray notice =
        capturedStderr([&] { about = std::make_unique<Tfrm_About>(programDir.path()); });
    QCOMPARE(pictureShown(*about), shown);
    QCOMPARE(about->findChild<QLabel*>(control::img_About)->size(), shown);
    QCOMPARE(notice.contains("About.jpg not shown: "), noticed);
}

void TestFrmAbout::websiteClickOpensTheShownAddress_data() {
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

void TestFrmAbout::websiteClickOpensTheShownAddress() {
    QFETCH(bool, chinese);
    devcfg::SetIsChinese(chinese);
    platform::FakeDesktop desktop;
    Tfrm_About about(m_dir.path());
    QLabel* website = label(about, control::lbl_About_Website);
    QCOMPARE(website->text(), devcfg::GetLangText("lang_About_Website"));
    QTest::mouseClick(website, Qt::LeftButton);
    QCOMPARE(desktop.openedUrls, QList<QUrl>({QUrl::fromUserInput(website->text())}));
    devcfg::SetIsChinese(false);
}

void TestFrmAbout::onlyWebAddressesAreOpened() {
    platform::FakeDesktop desktop;
    Tfrm_About about(m_dir.path());
    QLabel* website = label(about, control::lbl_About_Website);
    for (const char* text : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""}) {
        website->setText(QLatin1String(text));
        about.lbl_About_WebsiteClick();
    }
    QVERIFY(desktop.openedUrls.isEmpty());
    website->setText("https://example.com/en/");
    about.lbl_About_WebsiteClick();
    QCOMPARE(desktop.openedUrls, QList<QUrl>({QUrl("https://example.com/en/")}));
}

void TestFrmAbout::okButtonCloses() {
    Tfrm_About about(m_dir.path());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.findChild<QPushButton*>(control::btn_About_Yes), Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestFrmAbout::nothingOverlapsOrIsCut_data() {
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("9 pt English") << 9 << false;
    QTest::newRow("9 pt Chinese") << 9 << true;
    // As 9 pt at 144 dpi.
    QTest::newRow("14 pt English") << 14 << false;
    QTest::newRow("18 pt Chinese") << 18 << true;
}

void TestFrmAbout::nothingOverlapsOrIsCut() {
    QFETCH(int, pointSize);
    QFETCH(bool, chinese);
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    devcfg::SetIsChinese(chinese);
    Tfrm_About about(m_dir.path());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QList<QWidget*> controls{about.findChild<QFrame*>(control::Bevel1),
                             about.findChild<QPushButton*>(control::btn_About_Yes)};
    for (const char* name :
         {control::img_About, control::lbl_SoftName, control::lbl_About_version,
          control::lbl_version, control::lbl_Aboutl_Description, control::lbl_About_Contact,
          control::lbl_About_Website, control::lbl_About_Tel, control::lbl_About_Email})
        controls.append(label(about, name));
    QList<QRect> places;
    for (QWidget* control : controls) {
        const QRect place(control->mapTo(&about, QPoint()), control->size());
        const QByteArray name = control->objectName().toLatin1();
        QVERIFY2(about.rect().contains(place), name);
        const auto* text = qobject_cast<QLabel*>(control);
        if (text && text->wordWrap())
            QVERIFY2(text->height() >= text->heightForWidth(text->width()), name);
        else if (text || qobject_cast<QPushButton*>(control))
            QVERIFY2(control->width() >= control->sizeHint().width() &&
                         control->height() >= control->sizeHint().height(),
                     name);
        for (const QRect& other : places)
            QVERIFY2(!place.intersects(other), name);
        places.append(place);
    }
    devcfg::SetIsChinese(false);
    QApplication::setFont(original);
}

void TestFrmAbout::linkIsReachedByKeyboardInTheLinkColour() {
    platform::FakeDesktop desktop;
    Tfrm_About about(m_dir.path());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QLabel* website = label(about, control::lbl_About_Website);
    QCOMPARE(website->foregroundRole(), QPalette::Link);
    QVERIFY(website->font().underline());
    about.activateWindow();
    website->setFocus(Qt::TabFocusReason);
    QVERIFY(website->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(website, Qt::Key_Return);
    QCOMPARE(desktop.openedUrls, QList<QUrl>({QUrl::fromUserInput(website->text())}));
}

// Widgets need a full application object, which QTEST_MAIN creates.
QTEST_MAIN(TestFrmAbout)
#include "tst_frmAbout.moc"
