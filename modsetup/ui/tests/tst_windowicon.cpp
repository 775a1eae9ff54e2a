// The setup window carries modsetup's own icon, as main() sets it up.
#include "ProgramIcon.h"
#include "ScreenPlacement.h"
#include "WindowFixture.h"

#include <QTest>

class TestWindowIcon : public QObject {
    Q_OBJECT
private slots:
    void windowCarriesTheProgramIcon() {
        platform::useProgramIcon(QStringLiteral("modsetup"));
        WindowFixture fixture;
        modsetup::Form1& form = fixture.open();
        form.show();
        testfiles::verifyOwnProgramIcon(form, QStringLiteral("modsetup"),
                                        QStringLiteral(MODSETUP_DESKTOP_FOLDER));
    }
};

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
