// The About box of modsetup: title, version, description, contact and the maker's logo
// (logo.jpg beside the program; without it the box has no picture). A fixed dialog, not
// in the task bar, shown modeless and centred on the main window; its texts are applied
// each time it is shown, so they follow the language of that moment.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace modsetup {

class LangTable;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const LangTable& lang, QString logoFile, QWidget* mainWindow);

    void showCentred();

private:
    void applyTexts();
    void loadLogo();

    const LangTable& m_lang;
    QString m_logoFile;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblContact = nullptr;
    QLabel* ImageLogo = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace modsetup
