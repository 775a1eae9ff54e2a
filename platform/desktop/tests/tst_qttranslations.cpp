// Qt's own texts follow the program's language, also when it changes while windows are open.
#include "QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>

namespace {

// Asks the installed translators for a text in the context of Qt's standard buttons; with no
// translation it returns text unchanged.
QString qtText(const char* text) {
    return QCoreApplication::translate("QPlatformTheme", text);
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // A skip in initTestCase skips the test functions below as well.
        if (!QFile::exists(folder + "/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese translations are not installed (qt6-translations-l10n)");
    }
    // Runs after each test function, also a failed one, so Chinese texts do not carry over into
    // the next.
    void cleanup() { platform::useQtTranslations(false); }

    void switchesOpenDialogsButtons() {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QVERIFY(platform::useQtTranslations(true));
        QVERIFY(platform::qtTranslationsInUse());
        QCOMPARE(qtText("Cancel"), QStringLiteral("取消"));
        // An open button gets its new text through an event, so the check retries while events are
        // handled. startsWith allows for a shortcut letter after the word.
        QTRY_VERIFY(buttons.button(QDialogButtonBox::Cancel)->text().startsWith("取消"));
        QVERIFY(platform::useQtTranslations(true)); // twice: still one translator
        // One switch back has to undo both calls above; a second translator left installed would
        // keep the Chinese text.
        QVERIFY(platform::useQtTranslations(false));
        QVERIFY(!platform::qtTranslationsInUse());
        QCOMPARE(qtText("Cancel"), QStringLiteral("Cancel"));
        QTRY_COMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    }

    void missingTranslationsLeaveEnglish() {
        QVERIFY(!platform::useQtTranslations(true, QStringLiteral("/nonexistent")));
        QVERIFY(!platform::qtTranslationsInUse());
        QCOMPARE(qtText("Cancel"), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "tst_qttranslations.moc"
