// The server window carries tcptool's own icon, as main() sets it up.
#include "Form1.h"
#include "ProgramIcon.h"
#include "ScreenPlacement.h"

#include <QTest>

class TestWindowIcon : public QObject {
    Q_OBJECT
private slots:
    void windowCarriesTheProgramIcon() {
        platform::useProgramIcon(QStringLiteral("tcptool"));
        tcptool::Form1 form;
        form.show();
        testfiles::verifyOwnProgramIcon(form, QStringLiteral("tcptool"),
                                        QStringLiteral(TCPTOOL_DESKTOP_FOLDER));
    }
};

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
